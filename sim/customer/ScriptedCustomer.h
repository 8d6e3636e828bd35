#pragma once

#include "kiosk/controller/engine/CustomerMovie.h"
#include "sim/customer/CustomerScenario.h"

#include <QHash>
#include <QStringList>

// A customer standing at the screen: it watches which frame label the kiosk
// shows and answers from its scenario, as a person would, a moment later
// (after the kiosk has finished showing the screen).
//
// With a screen to look at (the demo in a window), the customer stands in
// front of a real movie: every label and variable goes on to it as well, so
// the screens can be watched while the script answers them.
class ScriptedCustomer : public CustomerMovie
{
    Q_OBJECT

public:
    explicit ScriptedCustomer(CustomerScenario scenario, QObject *parent = nullptr);

    // The movie shown behind the customer (taken over), or none.
    void setShownMovie(CustomerMovie *movie);
    // How long the customer looks at a screen before answering (0: at once,
    // after the kiosk has finished showing it).
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    // Tells on standard error what the customer sees and does (the demo).
    void setNarrating(bool on) { m_narrating = on; }
    // Whether the lists below are kept (the default). Inside the kiosk's
    // own process nobody reads them, and over a long run of deposits they
    // would grow the kiosk's memory.
    void setKeepingHistory(bool on) { m_keepingHistory = on; }

    // The customer the kiosk uses in place of the screen's movie when the
    // environment names a scenario file (ZARN_CUSTOMER_SCENARIO; the answer
    // delay in ZARN_CUSTOMER_DELAY_MS). nullptr without one; nullptr and a
    // reason when the file is no scenario.
    static ScriptedCustomer *fromEnvironment(QString *error);

    QWidget *widget() override;
    bool LoadMovie(const QString &fileName) override;
    QString movieFile() const override { return m_file; }
    void TGotoLabel(const QString &target, const QString &label) override;
    QString currentLabel() const override { return m_label; }
    void SetVariable(const QString &name, const QString &value) override;
    QString GetVariable(const QString &name) const override;

    // Every label shown, in order, and every movie loaded.
    const QStringList &labelsShown() const { return m_labelsShown; }
    const QStringList &moviesLoaded() const { return m_moviesLoaded; }
    // Every command sent, as "command args".
    const QStringList &commandsSent() const { return m_commandsSent; }
    // Every file touched, in order.
    const QStringList &filesTouched() const { return m_touched; }

private:
    void answer(const QString &label);
    // Writes the file until its file system takes no more.
    void fillDisk(const QString &fileName);

    CustomerScenario m_scenario;
    CustomerMovie *m_shown = nullptr;
    int m_answerDelayMs = 0;
    bool m_narrating = false;
    bool m_keepingHistory = true;
    QString m_file;
    QString m_label;
    QHash<QString, QString> m_variables;
    QStringList m_labelsShown;
    QStringList m_moviesLoaded;
    QStringList m_commandsSent;
    QStringList m_touched;
};
