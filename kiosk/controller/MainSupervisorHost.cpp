#include "kiosk/controller/MainSupervisorHost.h"

#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/supervisor/mainMenu.h"

bool MainSupervisorHost::EngineIsRunning() const
{
    return m_engine.EngineIsRunning;
}

void MainSupervisorHost::StopEngine()
{
    m_engine.StopEngine();
}

void MainSupervisorHost::ReStartEngine()
{
    m_engine.ReStartEngine();
}

void MainSupervisorHost::SendTimeout(CustomerState state)
{
    m_engine.SendTimeout(state);
}

bool MainSupervisorHost::checkPassCutOff()
{
    return m_engine.checkPassCutOff();
}

QString MainSupervisorHost::transBusinessDate() const
{
    return m_engine.deposit().tr.strbussdate;
}

frmAgent *MainSupervisorHost::agent()
{
    return &m_agent;
}

void MainSupervisorHost::ResetChequeProcess()
{
    JoxUploadControl control;
    control.ResetChequeProcess();
    m_agent.UploadsFailing = false;
    m_agent.FailedCheques = 0;
    m_agent.FailedDeposits = 0;
}

bool MainSupervisorHost::showOtherFunctions(mainMenu &menu)
{
    frmSystemConfig::showForMenu(menu, *this);
    return true;
}

void MainSupervisorHost::reloadAdvertisements()
{
    frmShowAdv &player = m_customerScreen.adverts();
    player.ScrnSeq(0);
    player.SelAdScreen();
}

QString MainSupervisorHost::firstSupervisorNumber() const
{
    const QString &first = m_engine.SCFirstSeq;
    if (first == CustomerEngine::NoSupervisorCard)
        return QString();
    // The card's number, without its expiry: one supervisor whatever the card's date.
    return first.left(m_engine.site().settings.CNumber);
}

void MainSupervisorHost::holdCardReader(bool held)
{
    m_engine.CardReaderHeld = held;
}

void MainSupervisorHost::restartUploader()
{
    // The uploader outlives an engine stop (the supervisor's functions run
    // with the engine stopped): a running one is restarted whatever the
    // engine does; one that is not running reads the id when it starts.
    if (m_agent.UploaderHalted)
        return;
    m_agent.StopUploader();
    m_agent.JoxStartup();
}

void MainSupervisorHost::closeHostAgent()
{
    m_agent.DeviceClose();
}

void MainSupervisorHost::openHostAgent()
{
    m_agent.init();
}

ReportMenu *MainSupervisorHost::loadedReportMenu()
{
    return mainMenu::current();
}
