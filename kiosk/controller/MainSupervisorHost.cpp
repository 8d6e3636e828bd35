#include "kiosk/controller/MainSupervisorHost.h"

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

void MainSupervisorHost::SendTimeout(int state)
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
    return m_engine.mAgent;
}

void MainSupervisorHost::ResetChequeProcess()
{
    JoxUploadControl control;
    control.ResetChequeProcess();
    if (frmAgent *agent = m_engine.mAgent) {
        agent->UploadsFailing = false;
        agent->FailedCheques = 0;
        agent->FailedDeposits = 0;
    }
}

bool MainSupervisorHost::showOtherFunctions(mainMenu &menu)
{
    frmSystemConfig::showForMenu(menu, *this);
    return true;
}

void MainSupervisorHost::reloadAdvertisements()
{
    frmShowAdv &player = frmShowAdv::instance();
    player.ScrnSeq(0);
    player.SelAdScreen();
}

QString MainSupervisorHost::firstSupervisorNumber() const
{
    const QString &first = m_engine.SCFirstSeq;
    if (first == CustomerEngine::NoSupervisorCard)
        return QString();
    // The card's number, without its expiry: one supervisor whatever the card's date.
    return first.left(gSettings.CNumber);
}

void MainSupervisorHost::holdCardReader(bool held)
{
    m_engine.CardReaderHeld = held;
}

void MainSupervisorHost::restartUploader()
{
    frmAgent *agent = m_engine.mAgent;
    // The uploader outlives an engine stop (the supervisor's functions run
    // with the engine stopped): a running one is restarted whatever the
    // engine does; one that is not running reads the id when it starts.
    if (!agent || agent->UploaderHalted)
        return;
    agent->StopUploader();
    agent->JoxStartup();
}

void MainSupervisorHost::closeHostAgent()
{
    if (frmAgent *agent = m_engine.mAgent)
        agent->DeviceClose();
}

void MainSupervisorHost::openHostAgent()
{
    if (frmAgent *agent = m_engine.mAgent)
        agent->init();
}

ReportMenu *MainSupervisorHost::loadedReportMenu()
{
    return mainMenu::current();
}
