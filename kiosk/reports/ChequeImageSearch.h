#pragma once

#include "kiosk/foundation/Database.h"
#include "platform/Prompter.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

// The cheque image search: which deposited cheques of this machine an item
// keyed in a search mode (ViewerSearchMode, time to transaction reference)
// finds, or the message that refuses the keyed text.
namespace ChequeImageSearch {

struct Refusal
{
    QString title;
    QString text;
    Prompter::Icon icon = Prompter::Icon::None;
};

struct Criteria
{
    // A condition on the deposit (TH) and cheque (TD) rows, its values bound.
    QString condition;
    QVariantList params;
    // A card number keyed whole. Deposits keep it masked, so the condition
    // finds every card that shares its first 6 and last 4 digits; only the
    // rows whose sealed number opens to it are the card's.
    QString card;
    // Set when the keyed text was refused; the condition is then empty.
    bool refused = false;
    Refusal refusal;
};

// The keyed text, trimmed, for the mode. A time is taken back keepPeriod
// days at most, and never after now.
Criteria criteria(const QString &keyed, int mode, const QDateTime &now, int keepPeriod);

// The search: front, rear, sorter group, transaction number, time and account
// (as stored) of each cheque of the machine's deposits that meet the
// condition, then the deposit's sealed number, in the order of the deposits'
// times and the cheques' sequence. Binds the machine id, then the condition's
// values.
QString query(const QString &condition);

// Whether a row of the query belongs to what was keyed: for a card, its
// sealed number opens to the card's; every row for any other search. A
// sealed number the site's card key does not open is logged and left out.
bool keeps(const Criteria &criteria, const Recordset &row);

}
