// The scanner events that the cheque stage handles.

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/devices/scanner/frmScanner.h"

// Joins the scanner's signals to the cheque stage's handlers. It can be called again for the same
// scanner, because Qt::UniqueConnection makes a repeated connect fail instead of adding a second
// delivery. Without that flag a second call would run each handler twice per signal, and
// mScanner_FrontDithered, for one, would append the same picture to the receipt twice.
void CustomerEngine::bindChequeScannerEvents(frmScanner *scanner)
{
    // Qt::UniqueConnection needs member functions as slots, as here; it does not work with
    // lambdas.
    connect(scanner, &frmScanner::CodelineReady, this, &CustomerEngine::mScanner_CodelineReady, Qt::UniqueConnection);
    connect(scanner, &frmScanner::ESCROWREADY, this, &CustomerEngine::mScanner_ESCROWREADY, Qt::UniqueConnection);
    connect(scanner, &frmScanner::OnBoardImageReady, this, &CustomerEngine::mScanner_OnBoardImageReady,
            Qt::UniqueConnection);
    connect(scanner, &frmScanner::ImageReady, this, &CustomerEngine::mScanner_ImageReady, Qt::UniqueConnection);
    connect(scanner, &frmScanner::DOCDONE, this, &CustomerEngine::mScanner_DOCDONE, Qt::UniqueConnection);
    connect(scanner, &frmScanner::EndOfProcessing, this, &CustomerEngine::mScanner_EndOfProcessing, Qt::UniqueConnection);
    connect(scanner, &frmScanner::JammedFailure, this, &CustomerEngine::mScanner_JammedFailure, Qt::UniqueConnection);
    connect(scanner, &frmScanner::Failure, this, &CustomerEngine::mScanner_Failure, Qt::UniqueConnection);
    connect(scanner, &frmScanner::Jam, this, &CustomerEngine::mScanner_Jam, Qt::UniqueConnection);
    // Each cheque's dithered front image goes on the customer's receipt.
    connect(scanner, &frmScanner::FrontDithered, this, &CustomerEngine::mScanner_FrontDithered, Qt::UniqueConnection);
}
