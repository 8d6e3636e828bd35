#pragma once

#include "kiosk/controller/CustomerMovie.h"
#include "sim/customer/CustomerScenario.h"

#include <QHash>
#include <QStringList>

// A customer standing at the screen: it watches which frame label the kiosk
// shows and answers from its scenario, as a person would, a moment later
// (after the kiosk has finished showing the screen).
class ScriptedCustomer : public CustomerMovie
{
    Q_OBJECT

public:
    explicit ScriptedCustomer(CustomerScenario scenario, QObject *parent = nullptr);

    QWidget *widget() override { return nullptr; }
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

private:
    void answer(const QString &label);

    CustomerScenario m_scenario;
    QString m_file;
    QString m_label;
    QHash<QString, QString> m_variables;
    QStringList m_labelsShown;
    QStringList m_moviesLoaded;
    QStringList m_commandsSent;
};
