#pragma once

#include "kiosk/foundation/Database.h"
#include "sim/hosts/JoxSim.h"
#include "sim/hosts/TeskSim.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The whole kiosk on simulators, as a branch would run it: a new site, the
// Tesk and Jox hosts over TLS (in this process, so that their requests can
// be read), the card reader, scanner and receipt printer simulators and
// ZarnKiosk /RUN (programs of their own) with a scripted customer at its
// screen. The end-to-end tests and the system benchmarks stand on it.
//
// Every start step returns false with a reason; the destructor stops every
// program it started, the uploader the kiosk started included.
class KioskRig
{
public:
    // The card of the rig's customer: card number 588888123456782012 (issuer
    // prefix 588888), 3 PIN tries left, discretionary data "0000012345",
    // account 123-456782-012, which the site's account table holds.
    static const char *const CustomerTracks;
    static const char *const CustomerAccount;
    static const char *const CustomerCardNumber;
    // A supervisor card: number 580461 of the site's [SUPERVISOR] list,
    // expiry December 2029.
    static const char *const SupervisorTracks;

    // binFolder: where the programs are (the test program's own folder when
    // empty).
    explicit KioskRig(const QString &binFolder = QString());
    ~KioskRig();
    KioskRig(const KioskRig &) = delete;
    KioskRig &operator=(const KioskRig &) = delete;

    // A new site in a temporary folder: the customer's account, parameter
    // files for Jox, the kiosk's log in events.log, and the wait for more
    // cheques after a batch shortened to moreChequesSeconds.
    bool createSite(QString *error, int moreChequesSeconds = 2);
    // A credit card of the bank in the site's account table, as a card file
    // import leaves it: under its number's keyed hash (the site's card key).
    bool addCreditCard(const QString &number, const QString &holder, QString *error);
    // The site's folder (with a slash at the end), known before the site is
    // created in it.
    QString site() const { return m_site; }
    // With ZARN_RIG_KEEP set the site outlives the rig, with what the hosts
    // received (hosts/ beside the site) and this name (kept-name.txt).
    void setKeptName(const QString &name);
    QString receiptsFolder() const { return m_site + QStringLiteral("Receipts/"); }

    // The hosts, in this process; their ports go into the site's INI file.
    bool startHosts(const TeskScenario &tesk, const JoxScenario &jox, QString *error);
    TeskSim &tesk() { return m_tesk; }
    JoxSim &jox() { return m_jox; }

    // The device simulators, each from its scenario text (the formats of
    // scanner-sim, cardreader-sim and printer-sim).
    bool startScanner(const QByteArray &scenarioJson, QString *error);
    bool startCardReader(const QByteArray &scenario, QString *error);
    bool startPrinter(const QByteArray &scenarioJson, QString *error);
    // What the card reader simulator has told so far ("kiosk sent capture",
    // "card left"...).
    QString cardReaderOutput();
    // What the scanner simulator has told so far (each command, each batch's
    // end with the kiosk's turns).
    QString scannerOutput();

    // ZarnKiosk /RUN with the customer of this scenario (the format of
    // CustomerScenario) answering after answerDelayMs.
    bool startKiosk(const QByteArray &customerJson, QString *error, int answerDelayMs = 0);
    // A supervisor at the supervisor windows of the kiosk started next (the
    // format of SupervisorScenario); what it presses is in the kiosk's
    // output ("supervisor: presses ...", supervisorPresses()).
    bool setSupervisorScenario(const QByteArray &json, QString *error);
    QStringList supervisorPresses();
    // Switches added to the kiosk's command line at its next start, e.g.
    // "/OFFLINE" for a kiosk that works without its hosts.
    void setKioskSwitches(const QStringList &switches) { m_kioskSwitches = switches; }
    // A place in the kiosk started next where it is killed as by a power cut
    // (sim/scripted/PowerCut.h: "place" or "place@n"); empty for none.
    void setKillPoint(const QString &place) { m_killPoint = place; }
    // Ends the kiosk as its Exit menu does (SIGTERM); true when it ended.
    bool stopKiosk();
    // Kills the kiosk at once, as a power cut would.
    void killKiosk();
    bool kioskRunning() const;
    qint64 kioskPid() const;

    // The numbers this rig drew or was given by the system as it went: the
    // hosts' and the scanner's ports, the process ids of the programs it
    // started. They land in the site's files and logs.
    QStringList drawnNumbers() const { return m_drawnNumbers; }

    // The uploader the kiosk started (from its instance lock), 0 when none runs.
    qint64 uploaderPid() const;
    void killUploader();
    // Starts the uploader as the kiosk does ("zarnUpload --home SITE /run"),
    // for a test that ended the kiosk's own.
    bool startUploader(QString *error);

    // Stops the scanner simulator, so that startScanner can start it again
    // with a new scenario.
    void stopScanner();

    // The kiosk's output so far (standard output and error).
    QString kioskOutput();
    // The kiosk's output from this byte offset on, for a reader that keeps
    // its place in a long run.
    QByteArray kioskOutputFrom(qsizetype offset);
    // The screens the customer was shown, in order (frame labels).
    QStringList screensShown();
    // The kiosk's log file.
    QString kioskLog() const;
    // The kiosk started next logs to this file instead (one outside the
    // site, for a site whose disk is made full).
    bool logKioskTo(const QString &fileName, QString *error);
    // Today's journal, all parts.
    QString journal() const;
    // The text beside each receipt the printer simulator drew, in order.
    QStringList receiptTexts() const;
    QStringList receiptImages() const;

    // The site's database, opened on first use (a connection of its own).
    Database &database();
    // The first field of the first row, or an invalid value.
    QVariant value(const QString &sql, const QVariantList &params = {});

    // Keeps this process's event loop (and so the hosts) running meanwhile.
    static bool waitUntil(const std::function<bool()> &condition, int limitMs);

private:
    bool startDevice(QProcess &process, const QString &name, const QStringList &arguments,
                     const QString &readyText, QString *readyLine, QString *error);
    bool setIni(const QString &section, const QString &key, const QString &value, QString *error);
    QString program(const QString &name) const;
    void keepHostTraffic();
    void stopProcess(QProcess &process);

    QString m_binFolder;
    QTemporaryDir m_folder;
    QString m_site;
    TeskSim m_tesk;
    JoxSim m_jox;
    QProcess m_scanner;
    QProcess m_cardReader;
    QProcess m_printer;
    QProcess m_kiosk;
    QString m_supervisorScenario;
    QProcess m_uploader;
    QByteArray m_kioskOutput;
    QByteArray m_cardReaderOutput;
    QByteArray m_scannerOutput;
    QStringList m_kioskSwitches;
    QString m_killPoint;
    QString m_kioskLog;
    QStringList m_drawnNumbers;
    std::unique_ptr<Database> m_database;
};
