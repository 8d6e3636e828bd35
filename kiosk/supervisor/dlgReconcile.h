#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks the supervisor how to reconcile: "Yes" (normal) or "Cancel".
class dlgReconcile : public QDialog
{
    Q_OBJECT

public:
    static inline const QString NormalReconcile = QStringLiteral("NormalReconcile");
    static inline const QString CancelReconcile = QStringLiteral("CancelReconcile");
    static inline const QString CutOffTimeReconcile = QStringLiteral("CutOffTimeReconcile");

    // rccType receives the chosen mode; closing the dialog otherwise leaves it.
    explicit dlgReconcile(QString &rccType, QWidget *parent = nullptr);

    // Whether one of the buttons chose the mode.
    bool chosen() const { return m_chosen; }

    QLabel *Label1 = nullptr;
    QPushButton *cmdNormalRecon = nullptr;
    QPushButton *cmdCutoffTimeRecon = nullptr;
    QPushButton *cmdCancelRecon = nullptr;

private:
    void SetReconcileType(const QString &mode);

    QString &m_rccType;
    bool m_chosen = false;
};
