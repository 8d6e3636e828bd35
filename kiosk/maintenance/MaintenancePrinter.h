#pragma once

#include <QString>

class QObject;

// Every receipt printer call of the supervisor's device windows, on the
// printer in use (serial or USB by the printer choice).
namespace MaintenancePrinter {

bool usbInUse();
bool AlignCAS(int whichToPrint);
bool TestCASPrinter(const QString &text, const QString &picture);
// Waits, yielding to the event loop, until the printer has delivered what
// it was released to print, at most limitMs; a delivery that does not come
// takes the print release back. True when delivered (a USB printer's job has
// left its queue and the printer answers well).
bool awaitDelivery(int limitMs);
// Closes the printer in use when it is working; the engine opens it again.
void closeIfWorking();
// While context lives, a failure or paper end of the printer in use closes it.
void closeOnFault(QObject *context);

} // namespace MaintenancePrinter
