#pragma once

// The print release of the receipt printers: the main window sets it when a
// receipt is to be printed and clears it when the receipt has been delivered;
// the printers send only while it is set, and set it themselves for the
// printouts of their own.
class PrintRelease
{
public:
    bool blnStartPrint() const { return m_startPrint; }
    void setBlnStartPrint(bool value) { m_startPrint = value; }

private:
    bool m_startPrint = false;
};
