#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock that keeps a second instance of a program off its site: a lock
// file beside the site's INI file, naming the process that holds it. Only a
// live process of this machine holds the lock. A lock file that names no
// process (empty or cut short, as a power cut right after a start leaves
// it), a process that is gone, a process of another machine or one from
// before the machine last started was left behind by a run that did not end
// cleanly: it is taken over.
class InstanceLock
{
public:
    // The lock, or nullptr while a live process of this machine holds it.
    // *leftBehind says why a lock file that was there did not hold the lock;
    // it stays empty when there was none.
    static std::unique_ptr<QLockFile> take(const QString &fileName, QString *leftBehind);

    // Why the lock file does not hold the lock for a live process of this
    // machine; empty when it does (or when there is no file).
    static QString leftoverReason(const QString &fileName);
};
