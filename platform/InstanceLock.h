#pragma once

#include <QString>

#include <memory>

// The lock that keeps a second instance of a program off its site: a lock the
// kernel holds on the open lock file beside the site's INI file, taken
// without waiting and kept for the life of the process. The kernel lets go of
// it when the process dies, reaped or not, so only a live holder stops a
// start. The file's lines (process id, program, host name, machine id, boot
// id) only say who held it last: a clean end removes the file, and a file
// whose lock nobody holds was left behind by a run that did not end cleanly,
// whatever it says.
class InstanceLock
{
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The lock, or nullptr when it is not to be had: while a live instance
    // holds it (*leftBehind empty), or when nothing at the path can hold a
    // lock (*leftBehind says why). With the lock, *leftBehind says why a
    // file that was there did not hold it, and stays empty when there was
    // none.
    static std::unique_ptr<InstanceLock> take(const QString &fileName, QString *leftBehind);

private:
    InstanceLock(const QString &fileName, int descriptor);

    QString m_fileName;
    int m_descriptor;
};
