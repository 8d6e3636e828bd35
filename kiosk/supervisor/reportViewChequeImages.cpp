/*
 * Finds cheque images by the operator's search text and pages through the results.
 * SearchChqImgEnterText() turns text and mode into criteria, fills List1 with the matching rows
 * and shows the first. showNextChequeImage() and showPreviousChequeImage() then move intImageIndex
 * through List1, and showChequeImage() draws the entry it points at. List1 and intImageIndex are
 * the shared state, so paging does nothing until a search has filled the list. Problems with one
 * image go to lblImgDesc, while search failures and the ends of the list are told in a message.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ChequeImagePath.h"
#include "kiosk/reports/ChequeImageSearch.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace {

// Added to the description when an image cannot be shown: the entry stays in List1, so the
// operator can still page past it.
const QString ScrollHint = QStringLiteral("\r\nPlease scroll further for next cheque image.");
const QString ViewImagesTitle = QStringLiteral("View Cheque Images");

// The fields of a list entry: front, rear, transaction reference, date, account.
enum ChequeImageField { FrontField, RearField, ReferenceField, DateField, AccountField };

} // namespace

void reportView::SearchChqImgEnterText(const QString &text, int mode)
{
    {
        BusyCursor busy { fraButtons, fraKeyPad };
        try {
            const ChequeImageSearch::Criteria criteria = ChequeImageSearch::criteria(
                text, mode, Clock::instance().now(), SP.intKeepPeriod);
            // Refused criteria carry their own message, and no query is run for them.
            if (criteria.refused) {
                showMessage(criteria.refusal.title, criteria.refusal.text, criteria.refusal.icon);
            } else {
                // The machine id comes before the parameters of the criteria; this order has to
                // agree with the query text.
                QVariantList params { SP.strMachID };
                params += criteria.params;
                QStringList found;
                // The lambda holds criteria by reference, so it may be used only during this call.
                const bool anyFound = FillListFromSql(ChequeImageSearch::query(criteria.condition), params,
                    &found, [&criteria](const Recordset &row) { return ChequeImageSearch::keeps(criteria, row); });
                List1->clear();
                List1->addItems(found);
                if (anyFound) {
                    // Set before the call, because showChequeImage() reads the entry at this
                    // index.
                    intImageIndex = 0;
                    showChequeImage(false);
                } else {
                    ImgEdit1->clear();
                    showMessage(QStringLiteral("Search Criteria"),
                        QStringLiteral("No record found.\r\nPlease retry."),
                        Prompter::Icon::Information);
                    lblImgDesc->clear();
                }
            }
        } catch (const std::exception &e) {
            List1->clear();
            ImgEdit1->clear();
            showMessage(QStringLiteral("Search Cheque Images"),
                QStringLiteral("Searching cheque images failed.\r\nError Description: ")
                    + QString::fromUtf8(e.what())
                    + QStringLiteral(
                        "\r\nPlease consult with your System Administrator for further action."),
                Prompter::Icon::Exclamation);
            logException(e, QStringLiteral("SearchChqImgEnterText"));
        }
    }
    // Runs after the inner block has destroyed busy, and on each outcome: images found, none
    // found, criteria refused or a std::exception caught.
    focusSearchBox();
}

// Splits the entry at '|': "f|r|ref|date|acc" gives "f" for the front and "r" for the rear. A
// missing field reads as an empty string, because QStringList::value() allows an index out of
// range.
void reportView::showChequeImage(bool rear)
{
    const QListWidgetItem *entry = List1->item(intImageIndex);
    if (!entry)
        return;
    const QStringList fields = entry->text().split(QLatin1Char('|'));
    const QString path = fields.value(rear ? RearField : FrontField);
    // Cleared before the checks, so that an early return does not leave the previous image beside
    // the new description.
    ImgEdit1->clear();

    const std::optional<QString> resolved = ChequeImagePath::inside(gSettings.ChqImgPath, path);
    // An empty path is not treated as lying outside the folder; it falls through to the "not
    // found" text below.
    if (!path.isEmpty() && !resolved) {
        frmLogger::instance().Error(QStringLiteral("Cheque image ") + path
            + QStringLiteral(" lies outside the cheque image folder; it is not shown."));
        lblImgDesc->setText(QStringLiteral("Image file: ") + path
            + QStringLiteral(" is outside the cheque image folder.") + ScrollHint);
        return;
    }
    const QString file = !resolved ? QString()
        : rear                     ? ChequeImagePath::rearFile(*resolved)
                                   : *resolved;
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        lblImgDesc->setText(
            QStringLiteral("Image file: ") + path + QStringLiteral(" not found.") + ScrollHint);
        return;
    }
    QString error;
    if (!ImgEdit1->setFile(file, &error)) {
        frmLogger::instance().Error(
            QStringLiteral("Cheque image ") + file + QStringLiteral(" cannot be shown: ") + error);
        lblImgDesc->setText(QStringLiteral("Image file: ") + path
            + QStringLiteral(" cannot be shown.") + ScrollHint);
        return;
    }
    lblImgDesc->setText(QStringLiteral("Deposit Account No: ") + fields.value(AccountField)
        + QString(5, QLatin1Char(' ')) + QStringLiteral("Transaction Reference No: ")
        + fields.value(ReferenceField) + QStringLiteral("\r\nTransaction Date: ")
        + fields.value(DateField));
}

void reportView::showNextChequeImage()
{
    if (List1->count() == 0)
        return;
    // A new entry opens on its front side, whichever side was on show before.
    ++intImageIndex;
    if (intImageIndex < List1->count()) {
        showChequeImage(false);
        return;
    }
    // Steps back onto the last entry: with 3 entries the index goes from 2 to 3 and returns to 2.
    // The image on show is not redrawn.
    intImageIndex = List1->count() - 1;
    showMessage(ViewImagesTitle, QStringLiteral("You have reached the ending point of scrolling."),
        Prompter::Icon::Information);
}

void reportView::showPreviousChequeImage()
{
    if (List1->count() == 0)
        return;
    --intImageIndex;
    if (intImageIndex >= 0) {
        showChequeImage(false);
        return;
    }
    // Undoes the step to -1, so the index stays valid for the next key.
    intImageIndex = 0;
    showMessage(ViewImagesTitle,
        QStringLiteral("You have reached the starting point of scrolling."),
        Prompter::Icon::Information);
}
