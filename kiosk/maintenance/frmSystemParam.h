#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

class OnScreenKeypad;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The system parameters editor: the machine's clock, the switches of
// SYSTEM_PARAM it shows, and the scanner's time-outs 100C and 100D of
// SYSTEM_TIMER. The kiosk takes the switches and time-outs at its next load
// of the tables, the clock at once.
class frmSystemParam : public QWidget
{
    Q_OBJECT

public:
    explicit frmSystemParam(QWidget *parent = nullptr);

    // The MACH_ID read at load; "" when the table has no row.
    QString machID;

    QLineEdit *txtDate[3] = {};
    QLineEdit *txtTime[3] = {};
    QCheckBox *chkReenterAmt = nullptr;
    QCheckBox *chkPrintChqImage = nullptr;
    QCheckBox *chkHKICLEndorseLine = nullptr;
    QCheckBox *chkBankEndorseLine = nullptr;
    QCheckBox *chkFrontCrossing = nullptr;
    QCheckBox *chkSplitDeposit = nullptr;
    QLineEdit *txtFields[2] = {};
    QTimer *tmrDate = nullptr;
    QTimer *tmrTime = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdNext = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;

    void cmdNumPad_Click(int Index);
    void cmdUpdate_Click();
    void cmdClose_Click();
    void cmdNext_Click() { }
    void tmrDate_Timer();
    void tmrTime_Timer();

private:
    void createControls();
    void Form_Load();
    void fieldFocused(QLineEdit *field);
    void txtFields_Change(int Index);
    bool ValidateDateTime();
    // The date and time the clock is set to: the date the window shows, and
    // the time typed, or the clock's own when none was typed.
    QDateTime typedDateTime(bool timeTyped) const;
    void writeParameters();

    // The date and time that passed the checks.
    QDateTime m_newDateTime;
    // What the refresh last put into the date and time fields: a field that
    // still holds it was not typed in.
    QString m_shownDate[3];
    QString m_shownTime[3];
};
