#pragma once

class CardReaderPort;
class ChequeScanner;
class CustomerScreen;
class EngineHost;
class HostAgentPort;
class MultiTiff;
class ReceiptPrinterPort;

// Everything the engine drives, given at its making: the devices, the host
// agent, the deposits' image batches, the customer's screen and the program
// around it.
struct EnginePorts
{
    ChequeScanner &scanner;
    CardReaderPort &cardReader;
    ReceiptPrinterPort &printer;
    HostAgentPort &agent;
    MultiTiff &images;
    CustomerScreen &screen;
    EngineHost &host;
};
