/*
 * Runs one supervisor function per window, from loading to closing. The constructor builds the
 * controls and Form_Load copies the menu's function code, clears the last visit's files and
 * arranges the controls for that code. For report codes a short timer then runs the matching
 * builder, which leaves its text in the menu's OutputFile; that file is loaded into the text view
 * and, for most codes, printed. The keypad codes start no timer and wait for input instead.
 * Closing lets go of the host agent and the printer and, except for O09, brings the menu back.
 */
#include "kiosk/supervisor/reportView.h"

#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/JournalOfDate.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/supervisor/SupervisorHost.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Prompter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Codes whose report the start-up timer builds, and those it then prints.
const QStringList timedCodes { "01", "02", "03", "04", "05", "06", "07", "09", "10", "13", "14" };
// 09 is timed but not listed here, so its report is shown and goes to paper only when Print is
// pressed. 06 is missing because the timer is finished with it before it gets to printing.
const QStringList printedCodes { "01", "02", "03", "04", "05", "07", "10", "13", "14" };
// For these codes the timer does nothing after the builder returns. Of the four, 06 alone is also
// in timedCodes, so it is the one that gets this far; its builder sees to its own display and
// printing.
const QStringList unloadedCodes { "12", "11", "08", "06" };

using ViewerBuilder = bool (reportView::*)();

// The report builder of each function code the viewer can run.
const QMap<QString, ViewerBuilder> &viewerBuilders()
{
    // Built on the first call and kept for the life of the program. A new report code needs an
    // entry here and one in timedCodes, otherwise the timer never starts for it.
    static const QMap<QString, ViewerBuilder> builders {
        { QStringLiteral("01"), &reportView::DisplayMachineTotals },
        { QStringLiteral("02"), &reportView::DisplayTransactionDetails },
        { QStringLiteral("03"), &reportView::DisplayCardChequeRetainedSummary },
        { QStringLiteral("04"), &reportView::DisplayCardRetainedTxSummary },
        { QStringLiteral("05"), &reportView::DisplayChequeRetainedTxSummary },
        { QStringLiteral("06"), &reportView::ReconciliationExpress },
        { QStringLiteral("07"), &reportView::DisplayReconcileTotals },
        { QStringLiteral("09"), &reportView::DisplayChequeCassetteStatus },
        { QStringLiteral("10"), &reportView::DisplayErrorStatistics },
        { QStringLiteral("13"), &reportView::DisplayUnsentChequeDetails },
        { QStringLiteral("14"), &reportView::DisplayHardwareFailureChequeDetails },
    };
    return builders;
}

// A viewer keeps the text box and paging controls at these heights, in pixels.
constexpr int FileViewHeight = 413;        // 6200 twips
// Both heights are the twips divided by 15 and rounded: 6200 / 15 = 413.3 gives 413, and 5500 / 15
// = 366.7 gives 367.
constexpr int JournalFileViewHeight = 367; // 5500 twips

} // namespace

// The controls have to exist before Form_Load, which writes to them and shows the window. Because
// the widget deletes itself on closing, it must be created with new, and whoever keeps a pointer
// to it needs one that notices the deletion, as the menu's QPointer does.
reportView::reportView(mainMenu &menu, QWidget *parent) : QWidget(parent), m_menu(menu)
{
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    Form_Load();
}

// Covers a viewer that is destroyed without a close event. After a normal close the connection
// list is already empty and this does nothing.
reportView::~reportView()
{
    releaseAgent();
}

// Answers for both kinds of function: those with a builder run by the timer, and those that wait
// for keys. A code in neither set cannot be run here.
bool reportView::hasFunction(const QString &code)
{
    // The journal, the cheque images, the management-information files and
    // the log backup are worked on the keypad.
    static const QStringList keypadCodes { "11", "12", "08", "O09" };
    return viewerBuilders().contains(code) || keypadCodes.contains(code);
}

void reportView::createControls()
{
    Label1 = new QLabel(this);
    QFont headingFont = Label1->font();
    headingFont.setBold(true);
    Label1->setFont(headingFont);

    fraPreview = new QGroupBox(QStringLiteral("Preview:"), this);
    FileView = new QPlainTextEdit(fraPreview);
    FileView->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, and with the fixed-pitch font below the
    // columns of a report stay aligned.
    FileView->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    FileView->setFont(fixed);
    lblTextSearch = new QLabel(QStringLiteral("Free Text Search:"), fraPreview);
    txtSearch = new QLineEdit(fraPreview);
    lblImgDesc = new QLabel(fraPreview);
    ImgEdit1 = new ChequeImageView(fraPreview);
    // The search box stands at the right edge of its prompt, whose length
    // changes with the search mode.
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lblTextSearch);
    searchRow->addWidget(txtSearch);
    searchRow->addStretch();
    auto *previewLayout = new QVBoxLayout(fraPreview);
    previewLayout->addWidget(FileView);
    previewLayout->addLayout(searchRow);
    previewLayout->addWidget(lblImgDesc);
    previewLayout->addWidget(ImgEdit1, 1);

    fraButtons = new QGroupBox(this);
    cmdPrint = new QPushButton(QStringLiteral("Print"), fraButtons);
    cmdClose = new QPushButton(QStringLiteral("Close"), fraButtons);
    cmdUpNext = new QPushButton(QStringLiteral("Page Up"), fraButtons);
    cmdDownPrev = new QPushButton(QStringLiteral("Page Down"), fraButtons);
    cmdBackup = new QPushButton(QStringLiteral("Backup"), fraButtons);
    // Hidden from the start, since the button changes its meaning with the function: Form_Load
    // turns it into Reset for 06 and 07.
    cmdBackup->hide();
    auto *buttonLayout = new QHBoxLayout(fraButtons);
    for (QPushButton *button : { cmdUpNext, cmdDownPrev, cmdBackup, cmdPrint, cmdClose })
        buttonLayout->addWidget(button);

    List1 = new QListWidget(this);
    List1->hide();

    fraSubForm = new QGroupBox(this);
    fraSearchDate = new QGroupBox(QStringLiteral("Search Date:"), fraSubForm);
    txtDate = new QLineEdit(fraSearchDate);
    (new QVBoxLayout(fraSearchDate))->addWidget(txtDate);
    lblMsg = new QLabel(fraSubForm);
    lblInstruction = new QLabel(fraSubForm);
    auto *subLayout = new QVBoxLayout(fraSubForm);
    subLayout->addWidget(fraSearchDate);
    subLayout->addWidget(lblInstruction);
    subLayout->addWidget(lblMsg);

    // Has to come before the layout below, which adds fraKeyPad; that pointer is null until the
    // keypad is made.
    createKeypad();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(fraPreview, 1);
    layout->addWidget(List1);
    layout->addWidget(fraSubForm);
    layout->addWidget(fraKeyPad);
    layout->addWidget(fraButtons);

    // Single shot, so a builder runs once per loaded viewer, even when it takes longer than the
    // timer's interval.
    tmrWaiting.setSingleShot(true);
    connect(&tmrWaiting, &QTimer::timeout, this, &reportView::tmrWaiting_Timer);
    connect(cmdPrint, &QPushButton::clicked, this, &reportView::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &reportView::cmdClose_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &reportView::cmdBackup_Click);
    connect(cmdUpNext, &QPushButton::clicked, this, &reportView::cmdUpNext_Click);
    connect(cmdDownPrev, &QPushButton::clicked, this, &reportView::cmdDownPrev_Click);
}

void reportView::setHeading(const QString &heading)
{
    Label1->setText(heading);
    setWindowTitle(heading);
}

void reportView::Form_Load()
{
    // A copy, so the viewer keeps its own function even if the menu's choice changes while it is
    // open. Every later branch on the function uses this copy.
    m_choice = m_menu.mm_Choice;
    // Keys 16 and 17 stand for a cheque's front and rear, so they start without a caption. The
    // keypad must hold at least 18 keys by now, as at() does not accept an index outside the list.
    cmdNumPad.at(16)->setText(QString());
    cmdNumPad.at(17)->setText(QString());
    FileView->clear();
    FileView->setMinimumHeight(FileViewHeight);
    fraKeyPad->hide();
    ShowFraSubForm(false, false, false, false, false);
    folders.reset();

    // A file of the last visit is never shown for this one; the journals of
    // a date shown before go too, so that they do not pile up.
    if (!m_menu.OutputFile.isEmpty() && QFile::exists(m_menu.OutputFile))
        QFile::remove(m_menu.OutputFile);
    JournalOfDate::removeFiles(gSettings.ReportPath);

    if (m_choice == QLatin1String("06") || m_choice == QLatin1String("07")) {
        // Connected before the timer can start the builder, so an answer of the agent that comes
        // during the run finds its slot.
        bindAgent();
        cmdBackup->setText(QStringLiteral("Reset"));
        cmdBackup->show();
        // Offered once the reconcile totals it resets have been built.
        cmdBackup->setEnabled(false);
        cmdUpNext->show();
        cmdDownPrev->show();
        fraKeyPad->hide();
    } else if (m_choice == QLatin1String("11")) {
        arrangeJournalOfDate();
        FileView->setMinimumHeight(JournalFileViewHeight);
    } else if (m_choice == QLatin1String("12")) {
        arrangeChequeImages();
    } else if (m_choice == QLatin1String("08")) {
        arrangeMIReport();
    } else if (m_choice == QLatin1String("O09")) {
        arrangeLogBackup();
    }

    show();
    // Going through the timer hands control back to the event loop first. The window can be
    // painted and the code that created the viewer can finish, for instance by setting the
    // heading, before a long builder holds up the thread.
    if (timedCodes.contains(m_choice))
        tmrWaiting.start(100);
}

// The first flag switches the frame, the others the controls inside it. A control set visible in a
// hidden frame stays unseen until the frame itself is shown.
void reportView::ShowFraPreview(bool a, bool b, bool c, bool d, bool e, bool f)
{
    fraPreview->setVisible(a);
    FileView->setVisible(b);
    lblTextSearch->setVisible(c);
    txtSearch->setVisible(d);
    lblImgDesc->setVisible(e);
    ImgEdit1->setVisible(f);
}

// Sets visibility alone. Whether a button can be pressed is a separate state, as with Reset, which
// is visible but disabled until its totals are built.
void reportView::ShowFraButtons(bool a, bool b, bool c, bool d, bool e, bool f)
{
    fraButtons->setVisible(a);
    cmdUpNext->setVisible(b);
    cmdDownPrev->setVisible(c);
    cmdBackup->setVisible(d);
    cmdPrint->setVisible(e);
    cmdClose->setVisible(f);
}

// txtDate sits inside fraSearchDate, which sits inside fraSubForm, so the date box is seen only
// when a, b and c are all true.
void reportView::ShowFraSubForm(bool a, bool b, bool c, bool d, bool e)
{
    fraSubForm->setVisible(a);
    txtDate->setVisible(b);
    fraSearchDate->setVisible(c);
    lblInstruction->setVisible(d);
    lblMsg->setVisible(e);
}

// Traced by code: 01 is built, loaded and printed; 09 is built and loaded; 06 is built and leaves
// at the unloadedCodes check, whether or not its builder succeeded.
void reportView::tmrWaiting_Timer()
{
    tmrWaiting.stop();
    // For a code without an entry value() gives a null member pointer, which the check below
    // catches before the call.
    const ViewerBuilder builder = viewerBuilders().value(m_choice);
    if (!builder) {
        frmLogger::instance().Warn(QStringLiteral("No report for function ") + m_choice);
        return;
    }
    const bool built = (this->*builder)();
    if (unloadedCodes.contains(m_choice))
        return;
    if (!built) {
        // No report file goes to the printer, whose refusal of a missing
        // file would read as a printer fault.
        reportNotBuilt();
        return;
    }
    loadReportFile();
    if (printedCodes.contains(m_choice))
        cmdPrint_Click();
}

// Uses the text of Label1 to begin its first sentence, so the heading must be set before a builder
// can fail. The same three lines go to the text view and the message, joined with the line break
// each of them takes.
void reportView::reportNotBuilt()
{
    const QStringList lines { Label1->text() + QStringLiteral(" could not be built from the database."),
                              QStringLiteral("Nothing has been printed."),
                              QStringLiteral("Please consult with the system administrator for further action.") };
    FileView->setPlainText(lines.join(QLatin1Char('\n')));
    showMessage(QStringLiteral("Report Not Built"), lines.join(QStringLiteral("\r\n")), Prompter::Icon::Exclamation);
}

void reportView::loadReportFile()
{
    // A report that failed left no file: the text box stays empty.
    loadTextFile(m_menu.OutputFile);
}

// The old text is cleared first, so a file that cannot be opened leaves an empty view rather than
// the previous report.
bool reportView::loadTextFile(const QString &path)
{
    FileView->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text;
    // Each line loses its whole run of trailing CR and LF and gets a single line feed, so
    // "A\r\r\n" becomes "A\n", and a last line without a break gains one. Cutting at the line feed
    // byte never splits a UTF-8 character.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    FileView->setPlainText(text);
    // False here means that reading broke off part way; the lines read up to then are still shown.
    return file.error() == QFileDevice::NoError;
}

// The timer's loading and printing steps, without its checks on the function code.
void reportView::LoadAndPrintReport()
{
    loadReportFile();
    cmdPrint_Click();
}

QString reportView::saveJournalSlice()
{
    // From 600 characters before the cursor, or before the found text, to the
    // end, into the report file: the journal file of the date stays whole for
    // its backup.
    const QString text = FileView->toPlainText();
    // A found text is selected, so selectionStart is its first character; without a selection it
    // is the cursor. Position 5000 starts the slice at 4400, while position 250 would give -350
    // and is raised to 0, which takes the whole text.
    const int start = qMax(0, FileView->textCursor().selectionStart() - 600);
    const QString path = m_menu.OutputFile;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QString slice = text.mid(start);
    // Done after the cut, because cursor positions count a line break as one character; widening
    // the breaks earlier would shift the start.
    slice.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    file.write(slice.toUtf8());
    return path;
}

// Prints the report file as it stands, except for function 11, where the part of the journal
// around the cursor is first written to that file.
void reportView::cmdPrint_Click()
{
    BusyCursor busy(this);
    ReceiptPrinter &printer = ReceiptPrinters::instance().inUse();
    printer.flush();

    QString path = m_menu.OutputFile;
    if (m_choice == QLatin1String("11")) {
        if (!FileView->toPlainText().trimmed().isEmpty())
            path = saveJournalSlice();
        else
            path.clear();
        if (path.isEmpty()) {
            showMessage(QStringLiteral("Print Journal"), QStringLiteral("There is nothing to be printed.\r\nPlease try again."),
                        Prompter::Icon::Information);
            return;
        }
    }

    // Waits only for a job the printer accepted, for at most PrintWaitLimitMs, which is 300000 ms
    // or five minutes. The message below depends on printFile alone, not on how the wait ends.
    const bool printed = printer.printFile(path);
    if (printed)
        printer.waitForDelivery(PrintWaitLimitMs);
    if (!printed) {
        showMessage(QStringLiteral("Print Log File"),
                    QStringLiteral("Log File is not successfully printed.\r\n"
                                   "Please check whether the printer is working or \r\n"
                                   "the CAS thermal paper roll is still available."),
                    Prompter::Icon::Exclamation);
    }
}

void reportView::cmdClose_Click()
{
    close();
}

// Sends the text view the key press itself, so the buttons move by the same page as the keyboard
// does. sendEvent delivers at once and takes no ownership, so the event can live on the stack; a
// posted one could not.
void reportView::pageReport(Qt::Key key)
{
    FileView->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(FileView, &press);
    FileView->setFocus();
}

// In the cheque image search the two buttons walk the found cheques instead.
void reportView::cmdUpNext_Click()
{
    if (m_choice == QLatin1String("12"))
        showNextChequeImage();
    else
        pageReport(Qt::Key_PageUp);
}

void reportView::cmdDownPrev_Click()
{
    if (m_choice == QLatin1String("12"))
        showPreviousChequeImage();
    else
        pageReport(Qt::Key_PageDown);
}

// The flag makes the clean-up run once, even if close() is called again before the window is
// deleted. The agent is released first, so that no late answer reaches a viewer that is on its way
// out.
void reportView::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        releaseAgent();
        ReceiptPrinter &printer = ReceiptPrinters::instance().inUse();
        if (printer.working())
            printer.close();
        // The log backup was started from the maintenance window, which stays in front.
        if (m_choice != QLatin1String("O09"))
            m_menu.show();
    }
    QWidget::closeEvent(event);
}

// Without an agent the viewer still works, but m_agent stays null and no answers arrive. The
// connections are kept so that releaseAgent can undo exactly these and no others.
void reportView::bindAgent()
{
    frmAgent *agent = m_menu.host().agent();
    if (!agent)
        return;
    m_agent = agent;
    m_agentConnections << connect(agent, &frmAgent::CQSready, this, &reportView::fAgent_CQSready);
    m_agentConnections << connect(agent, &frmAgent::Paramready, this, &reportView::fAgent_Paramready);
}

// May be called repeatedly: the close event and the destructor both do so. as_const keeps the loop
// from detaching the shared list, and clearing it turns a second call into an empty loop.
void reportView::releaseAgent()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_agentConnections))
        disconnect(connection);
    m_agentConnections.clear();
    m_agent = nullptr;
}
