// The scanner events that the cheque stage handles.

#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/scanner/frmScanner.h"

// Connects the scanner's document, image, end and fault signals to the main window's handlers.
// Each connection is unique, so binding the same scanner again does not make a handler run twice
// for one event.
void frmMain::bindChequeScannerEvents(frmScanner *scanner)
{
    // Qt can recognise a duplicate only for member function pointers, so a handler added here must
    // be a method of the window and not a lambda. The scanner must not be null.
    connect(scanner, &frmScanner::CodelineReady, this, &frmMain::mScanner_CodelineReady, Qt::UniqueConnection);
    connect(scanner, &frmScanner::ESCROWREADY, this, &frmMain::mScanner_ESCROWREADY, Qt::UniqueConnection);
    connect(scanner, &frmScanner::OnBoardImageReady, this, &frmMain::mScanner_OnBoardImageReady,
            Qt::UniqueConnection);
    connect(scanner, &frmScanner::ImageReady, this, &frmMain::mScanner_ImageReady, Qt::UniqueConnection);
    connect(scanner, &frmScanner::DOCDONE, this, &frmMain::mScanner_DOCDONE, Qt::UniqueConnection);
    connect(scanner, &frmScanner::EndOfProcessing, this, &frmMain::mScanner_EndOfProcessing, Qt::UniqueConnection);
    connect(scanner, &frmScanner::JammedFailure, this, &frmMain::mScanner_JammedFailure, Qt::UniqueConnection);
    connect(scanner, &frmScanner::Failure, this, &frmMain::mScanner_Failure, Qt::UniqueConnection);
    connect(scanner, &frmScanner::Jam, this, &frmMain::mScanner_Jam, Qt::UniqueConnection);
    // Each cheque's dithered front image goes on the customer's receipt.
    connect(scanner, &frmScanner::FrontDithered, this, &frmMain::mScanner_FrontDithered, Qt::UniqueConnection);
}
