#pragma once

#include <QString>

// What the host agent reports to the engine, under the procedures' names:
// the card host's answers, the image host's parameter files and link test,
// the image uploads and the uploader's stop.
class HostAgentEvents
{
public:
    virtual ~HostAgentEvents() = default;

    virtual void mAgent_RADready(bool sta) = 0;
    virtual void mAgent_OEX2037(bool sta) = 0;
    virtual void mAgent_CQDReady(bool sta, const QString &rej_code) = 0;
    virtual void mAgent_CQCready(bool sta, const QString &rej_code) = 0;
    virtual void mAgent_CLTready(bool sta) = 0;
    virtual void mAgent_Paramready(const QString &errcd) = 0;
    virtual void mAgent_ImageCD(const QString &errcd) = 0;
    virtual void mAgent_UploaderEvt(const QString &errcd) = 0;
    virtual void mAgent_LinkTest(const QString &errcd) = 0;
};
