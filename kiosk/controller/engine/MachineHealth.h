#pragma once

// Whether the scanner can take cheques (bScannerOK), and whether a machine
// fault waits to take the kiosk out of service when the customer's visit
// ends (bMachineFault). The engine owns the one copy; its deposit session
// and its device and host event adapters ask it and tell it.
class MachineHealth
{
public:
    bool bScannerOK() const { return m_scannerOK; }
    void setScannerOK(bool ok) { m_scannerOK = ok; }

    bool bMachineFault() const { return m_machineFault; }
    void setMachineFault(bool fault) { m_machineFault = fault; }

    // The scanner cannot take cheques, and the kiosk goes out of service.
    void faultScanner()
    {
        m_scannerOK = false;
        m_machineFault = true;
    }

private:
    bool m_scannerOK = true;
    bool m_machineFault = false;
};
