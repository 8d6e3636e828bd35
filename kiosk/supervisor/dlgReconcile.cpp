/*
 * Asks for the reconcile method and writes the answer straight into the caller's string. That
 * string must therefore outlive the dialog.
 */
#include "kiosk/supervisor/dlgReconcile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

dlgReconcile::dlgReconcile(QString &rccType, QWidget *parent) : QDialog(parent), m_rccType(rccType)
{
    setWindowTitle(QStringLiteral("Reconcile Method"));
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    cmdNormalRecon = new QPushButton(QStringLiteral("Yes"), this);
    cmdCutoffTimeRecon = new QPushButton(QStringLiteral("Cut-off Time"), this);
    cmdCancelRecon = new QPushButton(QStringLiteral("Cancel"), this);
    // The cut-off time reconcile is never offered.
    cmdCutoffTimeRecon->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNormalRecon);
    buttons->addWidget(cmdCutoffTimeRecon);
    buttons->addWidget(cmdCancelRecon);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    connect(cmdNormalRecon, &QPushButton::clicked, this, [this] { SetReconcileType(NormalReconcile); });
    connect(cmdCancelRecon, &QPushButton::clicked, this, [this] { SetReconcileType(CancelReconcile); });
}

// Both buttons end in accept(), so the dialog's result code does not tell Yes from Cancel; the
// caller has to read the mode. m_chosen separates a pressed button from a dialog closed otherwise,
// where the string still holds its earlier value.
void dlgReconcile::SetReconcileType(const QString &mode)
{
    m_rccType = mode;
    m_chosen = true;
    accept();
}
