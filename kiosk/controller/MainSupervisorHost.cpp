#include "kiosk/controller/MainSupervisorHost.h"

#include "kiosk/controller/frmMain.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "kiosk/maintenance/frmSystemConfig.h"

bool MainSupervisorHost::EngineIsRunning() const
{
    return m_window.EngineIsRunning;
}

void MainSupervisorHost::StopEngine()
{
    m_window.StopEngine();
}

void MainSupervisorHost::ReStartEngine()
{
    m_window.ReStartEngine();
}

void MainSupervisorHost::SendTimeout(int state)
{
    m_window.SendTimeout(state);
}

bool MainSupervisorHost::checkPassCutOff()
{
    return m_window.checkPassCutOff();
}

QString MainSupervisorHost::transBusinessDate() const
{
    return m_window.deposit().tr.strbussdate;
}

frmAgent *MainSupervisorHost::agent()
{
    return m_window.mAgent;
}

void MainSupervisorHost::ResetChequeProcess()
{
    JoxUploadControl control;
    control.ResetChequeProcess();
    if (frmAgent *agent = m_window.mAgent) {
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
    const QString &first = m_window.SCFirstSeq;
    if (first == frmMain::NoSupervisorCard)
        return QString();
    // The card's number, without its expiry: one supervisor whatever the card's date.
    return first.left(gSettings.CNumber);
}

void MainSupervisorHost::holdCardReader(bool held)
{
    m_window.CardReaderHeld = held;
}

void MainSupervisorHost::restartUploader()
{
    frmAgent *agent = m_window.mAgent;
    // A stopped engine starts the uploader when it starts.
    if (!agent || !m_window.EngineIsRunning || agent->UploaderHalted)
        return;
    agent->StopUploader();
    agent->JoxStartup();
}

void MainSupervisorHost::closeHostAgent()
{
    if (frmAgent *agent = m_window.mAgent)
        agent->DeviceClose();
}

void MainSupervisorHost::openHostAgent()
{
    if (frmAgent *agent = m_window.mAgent)
        agent->init();
}
