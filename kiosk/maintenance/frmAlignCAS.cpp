/*
 * Prints an alignment pattern on request and tells the outcome in the status box and the journal.
 * cmdYes_Click() drives a round: it journals the attempt, has TestPrint() print and wait for
 * delivery, reports the result and relabels the buttons. The relabelled buttons keep their
 * handlers, so "Test again" runs the same round and "Close" still closes.
 */
#include "kiosk/maintenance/frmAlignCAS.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/maintenance/MaintenancePrinter.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int AlignmentPattern = 2;
const QString AlignmentAction = QStringLiteral("PERFORM CAS ALIGNMENT");

} // namespace

frmAlignCAS::frmAlignCAS(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("CAS Alignment"));
    lblHeading = new QLabel(QStringLiteral("CAS Alignment"), this);
    lblMsg = new QLabel(QStringLiteral("Perform CAS Alignment?"), this);
    cmdYes = new QPushButton(QStringLiteral("Yes"), this);
    cmdNo = new QPushButton(QStringLiteral("No"), this);
    txtStatus = new QPlainTextEdit(this);
    txtStatus->setReadOnly(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lblMsg);
    layout->addLayout(buttons);
    layout->addWidget(txtStatus);

    connect(cmdYes, &QPushButton::clicked, this, &frmAlignCAS::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmAlignCAS::cmdNo_Click);
}

// Replaces the whole text, so the line that TestPrint() appended while printing gives way to the
// outcome.
void frmAlignCAS::setStatus(const QStringList &lines)
{
    txtStatus->setPlainText(lines.join(QLatin1Char('\n')));
}

void frmAlignCAS::cmdYes_Click()
{
    // Journaled before the printing, so an attempt is on record even if no outcome follows.
    WriteJournal(AlignmentAction);
    if (TestPrint(AlignmentPattern)) {
        setStatus({ AlignmentAction, QString(), QStringLiteral("CAS printed"),
                    QStringLiteral("Please check the alignment") });
        WriteJournal(QStringLiteral("CAS PRINTING/ALIGNMENT SUCCESSFUL"));
    } else {
        setStatus({ AlignmentAction, QString(), QStringLiteral("CAS printing/alignment not successful"),
                    QStringLiteral("Please check receipt printer or replenish CAS") });
        WriteJournal(QStringLiteral("CAS PRINTING/ALIGNMENT NOT SUCCESSFUL"));
    }
    // Reached after success and failure alike, so the test can be repeated in both cases, for
    // instance once the CAS is replenished.
    lblMsg->setText(QStringLiteral("To Test Print again?"));
    cmdYes->setText(QStringLiteral("Test again"));
    cmdNo->setText(QStringLiteral("Close"));
}

bool frmAlignCAS::TestPrint(int pattern)
{
    // Lives until the method is left, so it covers the printing and the wait, and ends on each
    // return and after an exception.
    BusyCursor busy(this);
    try {
        txtStatus->appendPlainText(QStringLiteral("Printing asterisks on CAS Alignment..."));
        // A pattern that the printer does not take ends the test at once, without the wait for
        // delivery.
        if (!MaintenancePrinter::AlignCAS(pattern))
            return false;
        // The serial printer prints from its queue; the USB one's job leaves
        // its print queue.
        return MaintenancePrinter::awaitDelivery(m_deliveryLimitMs);
    } catch (const std::exception &e) {
        // Logged and turned into false, so cmdYes_Click() has one failure branch for errors, a
        // refused pattern and a missing delivery.
        logException(e, QStringLiteral("TestPrint"));
        return false;
    }
}

void frmAlignCAS::cmdNo_Click()
{
    close();
}

void frmAlignCAS::closeEvent(QCloseEvent *event)
{
    // Done here and not in cmdNo_Click(), so that closing the window from its title bar closes the
    // printer too.
    MaintenancePrinter::closeIfWorking();
    QWidget::closeEvent(event);
}
