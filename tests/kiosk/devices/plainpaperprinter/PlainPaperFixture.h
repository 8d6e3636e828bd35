#pragma once

#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

#include <QFile>
#include <QFileInfo>

// The plain-paper printer on a fake engine of its own, beside the fixture's
// settings, logs, deposit and print release; its pictures are in the image
// folder.
class PlainPaperFixture : public PrinterFixture
{
protected:
    void SetUp() override
    {
        PrinterFixture::SetUp();
        auto fake = std::make_unique<FakePrinterEngine>();
        plainEngine = fake.get();
        plain = std::make_unique<frmUserPrinterOri>(std::move(fake));
        plain->setPrintRelease(&release);
        // What the main window does when a receipt has been delivered.
        QObject::connect(plain.get(), &SerialReceiptPrinter::ReceiptDelivered, plain.get(), [this] {
            release.setBlnStartPrint(false);
            plain->FlushQ();
        });
        tr.strtm = QStringLiteral("2026-03-05 14:03:09");
        for (const QString &name : { frmUserPrinterOri::EnglishHeadPicture, frmUserPrinterOri::ChineseHeadPicture,
                                     frmUserPrinterOri::RulePicture, frmUserPrinterOri::EnglishTailPicture,
                                     frmUserPrinterOri::ChineseTailPicture, frmUserPrinterOri::AlignmentPicture,
                                     QStringLiteral("blurcom.bmp") })
            writeFile(gSettings.ImgPath + name, QByteArray(100, 'P'));
    }
    void TearDown() override
    {
        plain.reset();
        PrinterFixture::TearDown();
    }

    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString chequeImage(int n)
    {
        const QString name = dir.filePath(QStringLiteral("CHQ%1F.bmp").arg(n));
        writeFile(name, QByteArray(5000, char('0' + n)));
        return name;
    }

    // Opens the plain-paper printer, so the next tick sends.
    void openPlain(int eject = 1)
    {
        RegistrySettings::SaveSetting(frmUserPrinterOri::AppName, frmUserPrinterOri::StartUpSection,
                                      QStringLiteral("Eject"), QString::number(eject));
        ASSERT_TRUE(plain->init(false));
        plain->tmrPrinter_Timer();
        ASSERT_EQ(plain->PresenterState(), 0);
        plain->FlushQ();
        plainEngine->sent.clear();
    }

    // The head of the deposit's receipt in the language.
    void head(int language = 1, bool repeat = false, const QString &holder = QStringLiteral("SOMCHAI JAIDEE"))
    {
        plain->PrintHead(DepositReceiptOf(deposit, { QStringLiteral(" 123-456789-012 "), holder, QString(),
                                                     QStringLiteral("07"), {} },
                                          language, withPictures),
                         repeat);
    }

    // Sends the queue with the release set, until the holder has flushed it.
    void printAll(int limit = 500)
    {
        release.setBlnStartPrint(true);
        for (int i = 0; i < limit && plain->QueueCount() > 0 && plain->tickRunning(); ++i)
            plain->tmrPrinter_Timer();
    }

    // One line per queued entry of a queue from a slot on: data as text (or
    // "IMG name"), cut mark, kind and field code.
    static QStringList items(const QList<PrintQueueEntry> &queue, int from, int to)
    {
        QStringList lines;
        for (int slot = from; slot < to; ++slot) {
            const PrintQueueEntry &e = queue.at(slot);
            const QString data = e.isImage() ? QStringLiteral("IMG ") + QFileInfo(QFile::decodeName(e.Data)).fileName()
                                             : QString::fromLatin1(e.Data);
            lines << QStringLiteral("%1|%2 %3 %4").arg(data).arg(e.CutMark).arg(e.Kind).arg(e.FieldCode);
        }
        return lines;
    }
    QStringList englishItems(int from = 0) const { return items(plain->EnglishQueue(), from, plain->WriteSlot()); }
    QStringList chineseItems(int from = 0) const { return items(plain->ChineseQueue(), from, plain->WriteSlot()); }

    bool withPictures = true;
    FakePrinterEngine *plainEngine = nullptr;
    std::unique_ptr<frmUserPrinterOri> plain;
};
