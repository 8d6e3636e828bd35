#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/foundation/frmLogger.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

CustomerEngine *g_engine = nullptr;

// Where no window is: nothing is shown and the operator's first choices
// hold (on line, screen shown).
class DetachedScreen : public CustomerScreen
{
public:
    CustomerMovie *movie() override { return nullptr; }
    void init() override { }
    void showOnDisplay() override { }
    void hideFromDisplay() override { }
    void ClearScnVar() override { }
    void ShowImage(const QString &) override { }
    void ScnLangSwitch(qint32) override { }
    qint32 currentLanguage() const override { return 0; }
    void setTypedNumber(const QString &) override { }
    void setTypedRealAmount(const QString &) override { }
    void SelAdScreen() override { }
    void showAdvertisements() override { }
    void unloadAdvertisements() override { }
};

class DetachedHost : public EngineHost
{
public:
    bool hostOnlineChosen() const override { return true; }
    bool customerScreenChosen() const override { return true; }
    void stepBackForCustomerScreen() override { }
    void setBusy(bool) override { }
    void showSupervisorMenu() override { }
    void endProgram() override { QCoreApplication::exit(0); }
};

} // namespace

CustomerEngine::CustomerEngine(QObject *parent) : QObject(parent)
{
    createTimers();
    m_ownAgent = std::make_unique<frmAgent>();
    mAgent = m_ownAgent.get();
    subscribeEventSources();
    g_engine = this;
}

CustomerEngine::~CustomerEngine()
{
    // The program-wide printers outlive the engine: they must not keep its
    // print release.
    ReceiptPrinters::instance().setPrintRelease(nullptr);
    ReceiptPrinters::instance().disconnect(this);
    releaseScanner();
    if (g_engine == this)
        g_engine = nullptr;
}

CustomerEngine *CustomerEngine::instance()
{
    return g_engine;
}

void CustomerEngine::setScreen(CustomerScreen *screen)
{
    m_screen = screen;
}

void CustomerEngine::setHost(EngineHost *host)
{
    m_host = host;
}

CustomerScreen &CustomerEngine::screen() const
{
    static DetachedScreen detached;
    return m_screen ? *m_screen : detached;
}

EngineHost &CustomerEngine::host() const
{
    static DetachedHost detached;
    return m_host ? *m_host : detached;
}

// Every timer of the engine starts stopped; code starts it.
void CustomerEngine::createTimers()
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &CustomerEngine::Timer1_Timer);
    Timer2 = new QTimer(this);
    connect(Timer2, &QTimer::timeout, this, &CustomerEngine::Timer2_Timer);
    tmrKeepAlive = new QTimer(this);
    connect(tmrKeepAlive, &QTimer::timeout, this, &CustomerEngine::tmrKeepAlive_Timer);
    tmrCombine = new QTimer(this);
    connect(tmrCombine, &QTimer::timeout, this, &CustomerEngine::tmrCombine_Timer);
    tmrAccInfoFile = new QTimer(this);
    tmrAccInfoFile->setInterval(60000);
    connect(tmrAccInfoFile, &QTimer::timeout, this, &CustomerEngine::tmrAccInfoFile_Timer);
}

// The engine hears the card reader, the receipt printer in use and the host
// agent from its making on; the scanner only while the engine has it up.
void CustomerEngine::subscribeEventSources()
{
    frmCardReader &reader = frmCardReader::instance();
    const auto unlessHeld = [this](auto handler) {
        return [this, handler](const auto &...arguments) {
            if (!CardReaderHeld)
                (this->*handler)(arguments...);
        };
    };
    connect(&reader, &frmCardReader::CardInPosition, this, unlessHeld(&CustomerEngine::mCardReader_CardInPosition));
    connect(&reader, &frmCardReader::CardTaken, this, unlessHeld(&CustomerEngine::mCardReader_CardTaken));
    connect(&reader, &frmCardReader::CardCapture, this, unlessHeld(&CustomerEngine::mCardReader_CardCapture));
    connect(&reader, &frmCardReader::CardFailure, this, unlessHeld(&CustomerEngine::mCardReader_CardFailure));
    connect(&reader, &frmCardReader::CardJam, this, unlessHeld(&CustomerEngine::mCardReader_CardJam));
    connect(&reader, &frmCardReader::CardJamIn, this, unlessHeld(&CustomerEngine::mCardReader_CardJamIn));
    connect(&reader, &frmCardReader::CardJamOut, this, unlessHeld(&CustomerEngine::mCardReader_CardJamOut));

    bindReceiptPrinter();

    setAgent(nullptr);
}

void CustomerEngine::setAgent(frmAgent *agent)
{
    if (mAgent)
        mAgent->disconnect(this);
    mAgent = agent ? agent : m_ownAgent.get();
    connect(mAgent, &frmAgent::RADready, this, &CustomerEngine::mAgent_RADready);
    connect(mAgent, &frmAgent::OEX2037, this, &CustomerEngine::mAgent_OEX2037);
    connect(mAgent, &frmAgent::CQDready, this, &CustomerEngine::mAgent_CQDReady);
    connect(mAgent, &frmAgent::CQCready, this, &CustomerEngine::mAgent_CQCready);
    connect(mAgent, &frmAgent::CLTready, this, &CustomerEngine::mAgent_CLTready);
    connect(mAgent, &frmAgent::Paramready, this, &CustomerEngine::mAgent_Paramready);
    connect(mAgent, &frmAgent::ImageCD, this, &CustomerEngine::mAgent_ImageCD);
    connect(mAgent, &frmAgent::UploaderEvt, this, &CustomerEngine::mAgent_UploaderEvt);
    connect(mAgent, &frmAgent::LinkTest, this, &CustomerEngine::mAgent_LinkTest);
}
