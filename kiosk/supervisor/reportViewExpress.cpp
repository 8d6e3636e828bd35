/*
 * Prints the end-of-day reports as one set, as many copies as the operator asks for, and then
 * leads on to the reconcile totals. ReconciliationExpress() walks the expressCopy table, building
 * each report through a member pointer and handing the result to printIfBuilt(), which prints it
 * or logs that it was skipped. Building and printing must alternate, since the reports share one
 * report file.
 */
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ReportText.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace {

const QString ExpressTitle = QStringLiteral("Reconciliation Express");

// Pairs the method that builds a report with the code from which mainMenu::headingOf() gets the
// heading for the log.
struct ExpressReport
{
    bool (reportView::*build)();
    const char *code;
};

// One copy of the end-of-day set, in print order.
const ExpressReport expressCopy[] = {
    { &reportView::DisplayMachineTotals, "01" },
    { &reportView::DisplayTransactionDetails, "02" },
    { &reportView::DisplayCardChequeRetainedSummary, "03" },
    { &reportView::DisplayUnsentChequeDetails, "13" },
    { &reportView::DisplayHardwareFailureChequeDetails, "14" },
};

// Returns the button chosen; defaultButton is the one preselected in the box.
Prompter::Button askExpress(const QString &text, Prompter::Buttons buttons, Prompter::Button defaultButton)
{
    Prompter::Box box;
    box.title = ExpressTitle;
    box.text = text;
    box.icon = Prompter::Icon::Question;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return Prompter::instance().ask(box);
}

// A report that could not be built is not printed: the report file still
// holds the report before it, under another heading.
void printIfBuilt(reportView &viewer, bool built, const char *code)
{
    if (built) {
        viewer.LoadAndPrintReport();
        return;
    }
    frmLogger::instance().Warn(ExpressTitle + QStringLiteral(": ") + mainMenu::headingOf(QLatin1String(code))
                               + QStringLiteral(" could not be built and is not printed"));
}

} // namespace

// Returns false only when a std::exception was caught. Declining or cancelling closes the viewer
// and still counts as true.
bool reportView::ReconciliationExpress()
{
    BusyCursor busy(this);
    try {
        if (askExpress(QStringLiteral("Proceed Reconciliation Express printing?"), Prompter::Buttons::OkCancel,
                       Prompter::Ok)
            != Prompter::Ok) {
            close();
            return true;
        }
        const QString proceeding = QStringLiteral(" Reconciliation Express Printing Proceeding..");
        WriteJournal(TimedJournalPrefix(SP.strMachID, Clock::instance().now()) + proceeding);
        frmLogger::instance().Info(proceeding);

        // Each pass prints one full copy. One report that fails to build does not stop the others.
        for (;;) {
            for (const ExpressReport &report : expressCopy)
                printIfBuilt(*this, (this->*report.build)(), report.code);
            const Prompter::Button another =
                askExpress(QStringLiteral("Print another Reconciliation Express Printing copies?\r\n"
                                          "   Yes    - Print another copy\r\n"
                                          "   No     - Proceed to perform Reconcile\r\n"
                                          "   Cancel - Stop operation and return to Main Menu"),
                           Prompter::Buttons::YesNoCancel, Prompter::No);
            if (another == Prompter::Yes)
                continue;
            if (another == Prompter::No) {
                // Leaves the viewer open with the reconcile totals, unlike Cancel, which closes
                // it.
                printIfBuilt(*this, DisplayReconcileTotals(), "07");
                return true;
            }
            // Reached for Cancel, and for any answer other than Yes or No.
            close();
            return true;
        }
    } catch (const std::exception &e) {
        LogReportError(QStringLiteral("Reconciliation Express Printing"), QString::fromUtf8(e.what()));
        return false;
    }
}
