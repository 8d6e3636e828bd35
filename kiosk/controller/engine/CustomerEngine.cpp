/*
 * Builds the customer engine around the ports it is given and takes it down again. Construction
 * makes the event adapters, the answers object and four stopped timers, then registers three of
 * the adapters with their ports, so that reports flow from port to adapter to engine. The
 * destructor undoes these registrations before the adapters are freed. The print-start flag and
 * the ending of a deposit are passed straight on to the printer port and the deposit session.
 */
#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CardReaderEventAdapter.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/HostAgentEventAdapter.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/controller/engine/ReceiptPrinterEventAdapter.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/controller/engine/ScannerEventAdapter.h"

#include <QTimer>

CustomerEngine::CustomerEngine(SiteContext &site, const EnginePorts &ports, QObject *parent)
    : QObject(parent)
    , mAgent(&ports.agent)
    , m_site(site)
    , m_ports(ports)
    , m_scannerEvents(std::make_unique<ScannerEventAdapter>(*this))
    , m_cardReaderEvents(std::make_unique<CardReaderEventAdapter>(*this))
    , m_printerEvents(std::make_unique<ReceiptPrinterEventAdapter>(*this))
    , m_agentEvents(std::make_unique<HostAgentEventAdapter>(*this))
    , m_answers(std::make_unique<CustomerAnswers>(*this))
{
    createTimers();
    // The engine hears the card reader, the receipt printer in use and the
    // host agent from its making on; the scanner only while it has it up.
    m_ports.cardReader.listen(m_cardReaderEvents.get());
    m_ports.printer.listen(m_printerEvents.get());
    m_ports.agent.listen(m_agentEvents.get());
}

CustomerEngine::~CustomerEngine()
{
    // The ports are not owned here and may report later; each lets go of its adapter before the
    // members are destroyed, or a report would reach a freed adapter.
    m_ports.cardReader.listen(nullptr);
    m_ports.printer.listen(nullptr);
    m_ports.agent.listen(nullptr);
    releaseScanner();
}

// Every timer of the engine starts stopped; code starts it.
void CustomerEngine::createTimers()
{
    Timer2 = new QTimer(this);
    connect(Timer2, &QTimer::timeout, this, &CustomerEngine::Timer2_Timer);
    tmrKeepAlive = new QTimer(this);
    connect(tmrKeepAlive, &QTimer::timeout, this, &CustomerEngine::tmrKeepAlive_Timer);
    tmrCombine = new QTimer(this);
    connect(tmrCombine, &QTimer::timeout, this, &CustomerEngine::tmrCombine_Timer);
    tmrAccInfoFile = new QTimer(this);
    // One minute; the other three timers get no interval here, so the code that starts them must
    // give one.
    tmrAccInfoFile->setInterval(60000);
    connect(tmrAccInfoFile, &QTimer::timeout, this, &CustomerEngine::tmrAccInfoFile_Timer);
}

bool CustomerEngine::blnStartPrint() const
{
    return m_ports.printer.blnStartPrint();
}

void CustomerEngine::setBlnStartPrint(bool value)
{
    m_ports.printer.setBlnStartPrint(value);
}

void CustomerEngine::useAnswers(std::unique_ptr<CustomerAnswers> answers)
{
    // Frees the earlier answers object, so references taken from commands() or answers() before
    // this call no longer hold.
    m_answers = std::move(answers);
}

// What ends the deposit, for the engine's parts.
void CustomerEngine::CancelTransaction()
{
    m_session.CancelTransaction();
}

void CustomerEngine::ExitTransaction()
{
    m_session.ExitTransaction();
}
