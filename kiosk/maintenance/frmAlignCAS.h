#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Prints the alignment pattern on the receipt printer in use, so that a
// supervisor can check that the CAS forms sit right, and journals the
// outcome. Each test may be repeated; closing the window closes the printer,
// which the engine opens again at its next start.
class frmAlignCAS : public QWidget
{
    Q_OBJECT

public:
    // Longest wait for the serial printer to deliver the pattern.
    static constexpr int DeliveryLimitMs = 180000;

    explicit frmAlignCAS(QWidget *parent = nullptr);

    QLabel *lblHeading = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *cmdYes = nullptr;
    QPushButton *cmdNo = nullptr;
    QPlainTextEdit *txtStatus = nullptr;

    void cmdYes_Click();
    void cmdNo_Click();
    // Tests shorten the wait for the serial printer.
    void setDeliveryLimit(int ms) { m_deliveryLimitMs = ms; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Prints pattern `pattern`; true when the printer took it (and the serial
    // one delivered it).
    bool TestPrint(int pattern);
    void setStatus(const QStringList &lines);

    int m_deliveryLimitMs = DeliveryLimitMs;
};
