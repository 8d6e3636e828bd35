// One contract for every receipt printer model the kiosk can be given: each
// model of the model list, created the way the program creates it (the
// model's printer, taken into use by the one owner), prints the same
// receipt and reports the same events on its own kind of device.
#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "kiosk/devices/printing/EscPos.h"
#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/printing/UsbDeviceFixture.h"
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// What the printer's device says from now on.
enum class Condition { Ready, NearPaperEnd, PaperEnd, Fault };

// How a print can fail to come out while the printer's status at the
// release reads well: the printer refuses it, takes it and fails it, takes
// it and never prints it, or stops (paused, cover open) as it prints.
enum class PrintFault { None, Refused, Failed, NeverPrinted, StoppedWhilePrinting };

// A picture as it came out: the picture it was made from, its size and
// place on the paper and the paper's width, in the printer's dots.
struct PrintedPicture
{
    QSize source;
    QSize onPaper;
    int x = 0;
    int paperWidth = 0;
};

// What came out of the printer: its text, its pictures and its cuts.
struct Paper
{
    QString text;
    QList<PrintedPicture> pictures;
    int cuts = 0;
    // Nothing was printed after the last cut.
    bool endsInCut = false;
};

// A model's printer on test doubles of its device, installed where the
// model list finds the program's printer of that model.
class ModelRig
{
public:
    virtual ~ModelRig() = default;
    virtual ReceiptPrinter &printer() = 0;
    virtual void setCondition(Condition condition) = 0;
    // How the next print goes, on the printer's own kind of device.
    virtual void setPrintFault(PrintFault fault) = 0;
    // Prints the printer was given up on that could still come out later.
    virtual int leftToPrint() const { return 0; }
    // Lets the printer's timers run as far as the printer goes by itself.
    virtual void run() = 0;
    // The customer takes what the printer holds out.
    virtual void takeTicket() = 0;
    virtual Paper paper() const = 0;
};

// The serial printers (forms and plain paper) on a fake engine, presenting
// their tickets.
template <class Form>
class SerialRig : public ModelRig
{
public:
    // The serial printer's roll: 80 mm at 8 dots a millimetre.
    static constexpr int PaperWidthDots = 640;

    SerialRig()
    {
        RegistrySettings::SaveSetting(Form::AppName, Form::StartUpSection, QStringLiteral("Eject"), QStringLiteral("0"));
        auto fake = std::make_unique<FakePrinterEngine>();
        m_engine = fake.get();
        m_printer = std::make_unique<Form>(std::move(fake));
        Form::setInstance(m_printer.get());
    }
    ~SerialRig() override { Form::setInstance(nullptr); }

    ReceiptPrinter &printer() override { return *m_printer; }
    void setCondition(Condition condition) override
    {
        static const std::map<Condition, qint32> words {
            { Condition::Ready, 0 },
            { Condition::NearPaperEnd, qint32(PrinterEngine::NearPaperEnd) },
            { Condition::PaperEnd, qint32(PrinterEngine::PaperEnd) },
            { Condition::Fault, qint32(PrinterEngine::UnrecoverableError) },
        };
        m_engine->status = words.at(condition);
    }
    void setPrintFault(PrintFault fault) override
    {
        switch (fault) {
        case PrintFault::None:
            m_engine->sendResults.clear();
            break;
        case PrintFault::Refused:
            m_engine->sendResults = QList<int>(50, PrinterEngine::WriteFailed);
            break;
        case PrintFault::Failed:
            m_engine->sendResults = QList<int>(50, PrinterEngine::NotResponding);
            break;
        case PrintFault::NeverPrinted:
            m_engine->status = PrinterEngine::NoAnswer;
            break;
        case PrintFault::StoppedWhilePrinting:
            m_engine->status = qint32(PrinterEngine::CoverOpen);
            break;
        }
    }
    void run() override
    {
        // The presenter's empty state first, then the queue one entry a tick.
        m_printer->tmrPrinter_Timer();
        for (int i = 0; i < 1000 && m_printer->QueueCount() > 0 && m_printer->tickRunning(); ++i)
            m_printer->tmrPrinter_Timer();
    }
    void takeTicket() override
    {
        const qint32 word = m_engine->status;
        m_engine->status = word | qint32(PrinterEngine::TicketInPresenter);
        m_printer->tmrPrinter_Timer();
        m_printer->tmrPrinter_Timer();
        m_engine->status = word;
        m_printer->tmrPrinter_Timer();
    }
    Paper paper() const override
    {
        Paper paper;
        qsizetype lastCut = -1;
        const QList<QByteArray> &sent = m_engine->sent;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const QByteArray &bytes = sent[i];
            if (bytes.startsWith("IMG:")) {
                const QImage image(QString::fromUtf8(bytes.mid(4)));
                // What the engine sends for the picture decides its size on
                // the paper; no justification is sent, so it starts at the
                // left edge of the print head.
                paper.pictures << PrintedPicture { image.size(),
                    rasterSize(EscPos::rasterImage(image)), 0, EscPos::MaxRasterWidth };
                continue;
            }
            if (bytes.contains(Form::CutEjectCommand) || bytes.contains(Form::CutPresentCommand)) {
                ++paper.cuts;
                lastCut = i;
            }
            paper.text += QString::fromLatin1(bytes);
        }
        paper.endsInCut = lastCut >= 0;
        for (qsizetype i = lastCut + 1; lastCut >= 0 && i < sent.size(); ++i) {
            const QByteArray &bytes = sent[i];
            const bool printed = bytes.startsWith("IMG:")
                || std::any_of(bytes.begin(), bytes.end(), [](char c) { return QChar::fromLatin1(c).isLetterOrNumber(); });
            paper.endsInCut = paper.endsInCut && !printed;
        }
        return paper;
    }

private:
    // The size a picture's GS v 0 raster bands print at, in dots.
    static QSize rasterSize(const QByteArray &raster)
    {
        int width = 0;
        int height = 0;
        for (qsizetype at = 0; at + 8 <= raster.size();) {
            if (!raster.mid(at).startsWith(QByteArray("\x1D\x76\x30", 3)))
                break;
            const int bytesPerRow = quint8(raster[at + 4]) | quint8(raster[at + 5]) << 8;
            const int rows = quint8(raster[at + 6]) | quint8(raster[at + 7]) << 8;
            width = bytesPerRow * 8;
            height += rows;
            at += 8 + qsizetype(bytesPerRow) * rows;
        }
        return QSize(width, height);
    }

    FakePrinterEngine *m_engine = nullptr;
    std::unique_ptr<Form> m_printer;
};

// What the USB printers put on paper: one print job a document, which the
// printer's driver cuts at its end.
Paper paperOf(const QList<PrintedDocument> &documents)
{
    Paper paper;
    for (const PrintedDocument &document : documents) {
        for (const PrintedPage &page : document.pages) {
            for (const PrintItem &item : page.items) {
                if (item.kind == PrintItem::Kind::Picture)
                    paper.pictures << PrintedPicture { item.image.size(), item.size, item.position.x(),
                                                       page.sizePixels.width() };
                else
                    paper.text += item.text + QLatin1Char('\n');
            }
        }
    }
    paper.cuts = int(documents.size());
    paper.endsInCut = !documents.isEmpty();
    return paper;
}

// The printer object each USB printer draws its pages on, made to write PDF
// files; the notch printer reads its status at once after each form.
PrinterObject &pagesOf(frmUserPrinterUSB &)
{
    return PrinterObject::instance();
}
PrinterObject &pagesOf(frmUserPrinterUSB_NOTCH &device)
{
    device.setStatusWait(0);
    return device.printer().device();
}

// The USB printers on a fake print queue and a scripted status monitor.
template <class Device>
class UsbRig : public ModelRig
{
public:
    UsbRig(FakePrintQueue &queue, ScriptedUsbStatus &status, FakeClock &clock,
        const QString &pdfFolder)
        : m_queue(queue)
        , m_status(status)
        , m_clock(clock)
        , m_device(&queue, &status)
    {
        Device::setInstance(&m_device);
        m_device.setSpoolerWaitPause(0);
        PrinterObject &pages = pagesOf(m_device);
        pages.setPdfFolder(pdfFolder);
        QObject::connect(&pages, &PrinterObject::documentEnded, &m_receiver,
                         [this](const PrintedDocument &document) { m_documents.append(document); });
    }
    ~UsbRig() override { Device::setInstance(nullptr); }

    ReceiptPrinter &printer() override { return m_device; }
    void setCondition(Condition condition) override
    {
        static const std::map<Condition, long> words {
            { Condition::Ready, UsbStatus::StatusNormal },
            { Condition::NearPaperEnd, UsbStatus::StatusNearPaperEnd },
            { Condition::PaperEnd, UsbStatus::StatusPaperEnd },
            { Condition::Fault, UsbStatus::StatusCritical },
        };
        m_status.reads.clear();
        m_status.lastRead = ScriptedUsbStatus::status(words.at(condition));
    }
    void setPrintFault(PrintFault fault) override
    {
        using J = PrintQueue::JobState;
        m_queue.refusingJobs.clear();
        m_queue.newJobState = J::Completed;
        m_queue.onJobState = nullptr;
        const QString queueName = pagesOf(m_device).DeviceName();
        switch (fault) {
        case PrintFault::None:
            break;
        case PrintFault::Refused:
            m_queue.refusingJobs << queueName;
            break;
        case PrintFault::Failed:
            m_queue.newJobState = J::Aborted;
            break;
        case PrintFault::NeverPrinted:
            // Each question to the queue takes a while.
            m_queue.newJobState = J::Pending;
            m_queue.onJobState = [this](int) { m_clock.advanceSecs(5); };
            break;
        case PrintFault::StoppedWhilePrinting:
            // The queue stops (its printer paused, or its cover opened) once
            // the job is in it: CUPS then reports the queue so.
            m_queue.newJobState = J::Pending;
            m_queue.onJobState = [this](int) {
                const UsbStatus::Reply stopped
                    = CupsUsbStatus::statusFor(CupsUsbStatus::StoppedState,
                        { QStringLiteral("paused"), QStringLiteral("cover-open-error") });
                m_status.reads.clear();
                m_status.lastRead = stopped;
            };
            break;
        }
    }
    int leftToPrint() const override
    {
        int left = 0;
        for (const PrintQueue::JobState state : m_queue.jobStates) {
            if (state != PrintQueue::JobState::Completed && state != PrintQueue::JobState::Cancelled
                && state != PrintQueue::JobState::Aborted)
                ++left;
        }
        return left;
    }
    void run() override { m_device.tmrUserPrinterUSB_Timer(); }
    void takeTicket() override { }
    Paper paper() const override { return paperOf(m_documents); }

private:
    FakePrintQueue &m_queue;
    ScriptedUsbStatus &m_status;
    FakeClock &m_clock;
    Device m_device;
    QObject m_receiver;
    QList<PrintedDocument> m_documents;
};

std::vector<QString> modelChoices()
{
    std::vector<QString> choices;
    for (const ReceiptPrinterModel &model : receiptPrinterModels())
        choices.push_back(model.choice);
    return choices;
}

class ReceiptPrinterContractTest : public UsbDeviceFixture, public ::testing::WithParamInterface<QString>
{
protected:
    static inline const QString LivePrinterQueue = QStringLiteral("Custom VKP80 (200dpi)");
    static inline const QString NotchQueue = QStringLiteral("Zarn_Notch");

    void SetUp() override
    {
        UsbDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegistrySettings::setRoot(site.path() + QStringLiteral("config"));
        queue.printers = { LivePrinterQueue, NotchQueue };
        queue.paperLists[LivePrinterQueue] = { { 11, QStringLiteral("Roll Paper 80 x 3276 mm"), 800, 32760 },
                                              { 12, QStringLiteral("Paper 80 x 120 mm"), 800, 1200 } };
        PrinterObject::instance().reset();

        rig = makeRig(GetParam());
        ASSERT_TRUE(rig) << "no rig for the model \"" << GetParam().toStdString()
                         << "\": every model of the list keeps this contract";
        ReceiptPrinters &printers = ReceiptPrinters::instance();
        printers.choose(GetParam());
        ASSERT_EQ(printers.choice(), GetParam());
        ASSERT_EQ(&printers.inUse(), &rig->printer()) << "the model list creates the printer in use";
        printers.setPrintRelease(&release);
        const auto hear = [this](const char *name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&printers, &ReceiptPrinters::Failure, &receiver, hear("Failure"));
        QObject::connect(&printers, &ReceiptPrinters::NearPaperEnd, &receiver, hear("NearPaperEnd"));
        QObject::connect(&printers, &ReceiptPrinters::PaperEnd, &receiver, hear("PaperEnd"));
        QObject::connect(&printers, &ReceiptPrinters::ReceiptDelivered, &receiver, hear("ReceiptDelivered"));
        QObject::connect(&printers, &ReceiptPrinters::TicketTaken, &receiver, hear("TicketTaken"));
    }

    void TearDown() override
    {
        ReceiptPrinters::instance().setPrintRelease(nullptr);
        rig.reset();
        PrinterObject::instance().reset();
        UsbDeviceFixture::TearDown();
    }

    std::unique_ptr<ModelRig> makeRig(const QString &choice)
    {
        const QString pdf = site.path() + QStringLiteral("pdf");
        const std::map<QString, std::function<std::unique_ptr<ModelRig>()>> rigs {
            { QStringLiteral("USB Printer"),
                [&] {
                    RegistrySettings::SaveSetting(frmUserPrinterUSB::AppName,
                        frmUserPrinterUSB::StartUpSection, frmUserPrinterUSB::PrinterNameKey,
                        LivePrinterQueue);
                    return std::make_unique<UsbRig<frmUserPrinterUSB>>(queue, status, clock, pdf);
                } },
            { QStringLiteral("Serial Printer"),
                [] { return std::make_unique<SerialRig<frmUserPrinter>>(); } },
            { QStringLiteral("USB Notch Printer"),
                [&] {
                    RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName,
                        frmUserPrinterUSB_NOTCH::StartUpSection,
                        frmUserPrinterUSB_NOTCH::PrinterNameKey, NotchQueue);
                    return std::make_unique<UsbRig<frmUserPrinterUSB_NOTCH>>(
                        queue, status, clock, pdf);
                } },
            { QStringLiteral("Serial Plain Paper Printer"),
                [] { return std::make_unique<SerialRig<frmUserPrinterOri>>(); } },
        };
        const auto found = rigs.find(choice);
        return found == rigs.end() ? nullptr : found->second();
    }

    // A cheque picture as the scanner dithers it for the model: as wide as
    // the model's pictures, and of a height no other picture has.
    QString chequePicture(int number, int width) const
    {
        const QString name = gSettings.TempPicPath + QStringLiteral("SIM%1.front.bmp").arg(number, 6, 10, QLatin1Char('0'));
        QImage image(width, ChequeHeight, QImage::Format_Mono);
        image.fill(1);
        QPainter painter(&image);
        painter.drawText(QRect(0, 0, width, ChequeHeight), Qt::AlignCenter, QStringLiteral("Cheque %1").arg(number));
        painter.end();
        EXPECT_TRUE(image.save(name, "BMP"));
        return name;
    }

    // An accepted card deposit of two cheques, with their pictures.
    Receipt depositReceipt()
    {
        Receipt receipt;
        receipt.head = ReceiptHead { QStringLiteral("4921 8759 5975 0987"), QStringLiteral("SAVINGS ACCOUNT"),
                                     QStringLiteral("0812345678"), QStringLiteral("MIV001"), clock.now() };
        receipt.started = clock.now().addSecs(-120);
        receipt.holderName = QStringLiteral("SOMCHAI JAIDEE");
        receipt.customerRef = QStringLiteral("0812345678");
        receipt.chequeCount = 2;
        receipt.totalCents = 1234550;
        receipt.status = QStringLiteral("Accepted");
        const int width = rig->printer().pictureWidth();
        receipt.pictures = { chequePicture(1, width), chequePicture(2, width) };
        receipt.cut = 2;
        return receipt;
    }

    // Opens the model's printer on a good device, hands it the receipt and
    // gives the print release with the device in the condition and the
    // print going as the fault says.
    void printIn(Condition condition, PrintFault fault = PrintFault::None)
    {
        ReceiptPrinter &printer = rig->printer();
        rig->setPrintFault(PrintFault::None);
        rig->setCondition(Condition::Ready);
        ASSERT_TRUE(printer.open(false));
        rig->run();
        events.clear();
        printer.printReceipt(depositReceipt());
        rig->run();
        ASSERT_EQ(events, QStringList {}) << "nothing happens before the print release";
        rig->setCondition(condition);
        rig->setPrintFault(fault);
        release.setBlnStartPrint(true);
        rig->run();
    }

    static constexpr int ChequeHeight = 287;

    std::unique_ptr<ModelRig> rig;
    PrintRelease release;
    QStringList events;
};

TEST_P(ReceiptPrinterContractTest, TheReceiptComesOutWholeAndIsDeliveredOnce)
{
    printIn(Condition::Ready);
    const Paper paper = rig->paper();
    // The head: the account masked, the customer's reference, the date; the
    // total.
    EXPECT_TRUE(paper.text.contains(QStringLiteral("4921 87** **** 0987"))) << paper.text.toStdString();
    EXPECT_FALSE(paper.text.contains(QStringLiteral("8759 5975")));
    EXPECT_FALSE(paper.text.contains(QStringLiteral("4921875959750987")));
    EXPECT_TRUE(paper.text.contains(QStringLiteral("0812345678")));
    EXPECT_TRUE(paper.text.contains(QStringLiteral("05Mar2024")));
    EXPECT_TRUE(paper.text.contains(QStringLiteral("12,345.50")));

    // The two cheques, each whole on the paper at the model's picture width.
    const int width = rig->printer().pictureWidth();
    QList<PrintedPicture> cheques;
    for (const PrintedPicture &picture : paper.pictures) {
        if (picture.source == QSize(width, ChequeHeight))
            cheques << picture;
    }
    ASSERT_EQ(cheques.size(), 2);
    for (const PrintedPicture &cheque : std::as_const(cheques)) {
        // As wide as the model prints its pictures, within what the paper
        // can take.
        EXPECT_NEAR(cheque.onPaper.width(), std::min(width, cheque.paperWidth), 1);
        EXPECT_GT(cheque.onPaper.height(), 0);
        EXPECT_GE(cheque.x, 0);
        EXPECT_LE(cheque.x + cheque.onPaper.width(), cheque.paperWidth);
    }

    // One piece of paper, cut at its end.
    EXPECT_EQ(paper.cuts, 1);
    EXPECT_TRUE(paper.endsInCut);

    EXPECT_EQ(events, QStringList { QStringLiteral("ReceiptDelivered") });
    EXPECT_TRUE(rig->printer().working());

    // Only a printer with a presenter knows that its ticket was taken.
    rig->takeTicket();
    EXPECT_EQ(events.contains(QStringLiteral("TicketTaken")), rig->printer().hasPresenter());
}

TEST_P(ReceiptPrinterContractTest, ADeviceConditionIsReportedAndOnlyAGoodOneDelivers)
{
    struct Case
    {
        Condition condition;
        const char *event;
        bool delivered;
    };
    const Case cases[] = {
        { Condition::NearPaperEnd, "NearPaperEnd", true },
        { Condition::PaperEnd, "PaperEnd", false },
        { Condition::Fault, "Failure", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        printIn(c.condition);
        EXPECT_TRUE(events.contains(QString::fromLatin1(c.event))) << events.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(events.count(QStringLiteral("ReceiptDelivered")), c.delivered ? 1 : 0);
        EXPECT_EQ(rig->printer().working(), c.delivered);
        rig->printer().close();
        rig->printer().flush();
        release.setBlnStartPrint(false);
    }
}

TEST_P(ReceiptPrinterContractTest, APrintThatDoesNotComeOutIsAFailureAndNeverComesOutLater)
{
    struct Case
    {
        const char *name;
        PrintFault fault;
    };
    const Case cases[] = {
        { "refused by the printer", PrintFault::Refused },
        { "failed by the printer", PrintFault::Failed },
        { "never printed", PrintFault::NeverPrinted },
        { "printer stopped while printing", PrintFault::StoppedWhilePrinting },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printIn(Condition::Ready, c.fault);
        EXPECT_EQ(events.count(QStringLiteral("ReceiptDelivered")), 0)
            << events.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(events.count(QStringLiteral("Failure")), 1)
            << logTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rig->leftToPrint(), 0);
        rig->printer().close();
        rig->printer().flush();
        release.setBlnStartPrint(false);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ReceiptPrinterContractTest, ::testing::ValuesIn(modelChoices()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             QString name = info.param;
                             return name.remove(QLatin1Char(' ')).toStdString();
                         });

} // namespace
