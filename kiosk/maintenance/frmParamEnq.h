#pragma once

#include <QWidget>

class OnScreenKeypad;
class QLineEdit;
class QPushButton;

// The parameter enquiry: branch, machine id, program version and its date,
// as SYSTEM_PARAM holds them when the window opens; nothing can be changed.
class frmParamEnq : public QWidget
{
    Q_OBJECT

public:
    explicit frmParamEnq(QWidget *parent = nullptr);

    QLineEdit *txtEnquiry[4] = {};
    QPushButton *cmdClose = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;

    void cmdClose_Click();

private:
    void Form_Load();
};
