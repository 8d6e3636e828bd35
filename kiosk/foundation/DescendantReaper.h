#pragma once

#include <QSet>

#include <sys/types.h>

// While it lives, the program adopts the orphans of every process it starts
// (it is their child subreaper): a descendant that leaves its parent's
// process group or session (setsid, setpgrp) and loses its parent is still
// the program's to end, where it would otherwise go on running under init.
// The program's children from before are left alone.
class DescendantReaper
{
public:
    DescendantReaper();
    ~DescendantReaper();
    DescendantReaper(const DescendantReaper &) = delete;
    DescendantReaper &operator=(const DescendantReaper &) = delete;

    // Kills (SIGKILL) every process that became the program's child since the
    // start, with all of its descendants, and reaps those children, until
    // none is left or limitMs passed; true when none is left. Call it once
    // the children the program started itself since are ended and reaped
    // (QProcess reaps its own), so that only adopted ones remain.
    bool endAdopted(int limitMs = 5000);

private:
    QSet<pid_t> m_childrenBefore;
    bool m_wasSubreaper = false;
};
