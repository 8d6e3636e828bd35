#pragma once

#include "kiosk/devices/barcode/frmBarCode.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/barcode/BarCodeSim.h"
#include "tests/support/LogRecorder.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Settings of their own, a simulated barcode reader on a pseudo-terminal
// standing in for COM5, and the reader device with its codes written down.
class BarCodeFixture : public ::testing::Test
{
protected:
    static constexpr int Limit = 5000;

    void SetUp() override
    {
        oldRoot = RegistrySettings::root();
        RegistrySettings::setRoot(settingsDir.path());
        ASSERT_TRUE(sim.open()) << sim.errorString().toStdString();
        ComPorts::setDevice(5, sim.devicePath());
        reader = std::make_unique<frmBarCode>();
        QObject::connect(reader.get(), &frmBarCode::BarCodeReady,
            [this](const QString &code) { codes << code; });
    }

    void TearDown() override
    {
        reader.reset();
        RegistrySettings::setRoot(oldRoot);
    }

    bool waitForCodes(int count)
    {
        return waitUntil([&] { return codes.size() >= count; }, Limit);
    }
    bool waitForCommands(BarCodeSim::Command command, int count)
    {
        return waitUntil([&] { return sim.count(command) >= count; }, Limit);
    }
    // Waits until the label the reader is sending has gone out, then sends a
    // code of its own and waits for it: whatever the reader reports about the
    // label it has reported by then.
    bool readToEnd()
    {
        if (!waitUntil([&] { return sim.labelsWaiting() == 0 && sim.idle(); }, Limit)
            || !sim.send(EndCode + "\r\n"))
            return false;
        return waitUntil(
            [&] { return !codes.isEmpty() && codes.last() == QLatin1String(EndCode); }, Limit);
    }

    // Whether a log line of the level ('E', 'W' or '-') is the text.
    bool logged(char level, const QString &text) const
    {
        for (const QString &line : log.lines)
            if (line.startsWith(QLatin1Char(level)) && line.endsWith(QLatin1Char(':') + text))
                return true;
        return false;
    }

    static inline const QByteArray EndCode = QByteArrayLiteral("END");

    QTemporaryDir settingsDir;
    QString oldRoot;
    BarCodeSim sim;
    LogRecorder log;
    std::unique_ptr<frmBarCode> reader;
    QStringList codes;
};
