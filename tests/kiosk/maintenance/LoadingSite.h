#pragma once

#include "MaintenanceSite.h"
#include "PackageMaker.h"
#include "kiosk/maintenance/frmLoadMiv.h"
#include "kiosk/maintenance/frmPrgLoad.h"
#include "tools/certs/TestPackageSigning.h"
#include "tests/support/FakePowerControl.h"
#include "tests/support/FakeRemovableMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// The maintenance site with the machine's drives and its power faked, a CD
// that a test can put a package on, and the site's package signing key to
// sign packages with.
class LoadingSite : public MaintenanceSite
{
protected:
    static constexpr const char *Key = "A1B2C3D4E5";

    void TearDown() override
    {
        delete SupervisorWindow<frmLoadMiv>::current();
        delete SupervisorWindow<frmPrgLoad>::current();
        MaintenanceSite::TearDown();
    }

    QString privateKey() const
    {
        return TestPackageSigning::privateKeyPath(site.path() + QStringLiteral("Certs"));
    }

    // A package signed with the site's key.
    void putPackage(const QString &path, const QByteArray &payload,
        const QString &key = QString::fromLatin1(Key))
    {
        ASSERT_TRUE(
            PackageMaker::writeSigned(path, PackageMaker::package(key, payload), privateKey()));
    }

    // A ready CD drive holding the folder cd.
    void insertCd()
    {
        ASSERT_TRUE(cd.isValid());
        media.list = { { 4, cd.path(), true, 0 } };
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Prompter::Box &box : prompter.boxes)
            texts << box.text;
        return texts;
    }

    // What a folder holds, file by file.
    static QMap<QString, QByteArray> filesIn(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(folder).filePath(name));
            files.insert(
                name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
        return files;
    }

    // Windows that closed themselves are gone.
    static void deleteClosedWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // While it lives, the loading windows make their working folders in a
    // folder of the test's own, where a test can see them.
    class WorkFolders
    {
    public:
        WorkFolders()
            : m_saved(qgetenv("TMPDIR"))
            , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
        {
            qputenv("TMPDIR", QFile::encodeName(m_parent.path()));
        }
        ~WorkFolders()
        {
            if (m_wasSet)
                qputenv("TMPDIR", m_saved);
            else
                qunsetenv("TMPDIR");
        }
        // Only the owner may enter the folder, and the owner fully.
        static bool privateToOwner(const QString &folder)
        {
            const QFileDevice::Permissions owner
                = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                | QFileDevice::ExeOther;
            return (QFile::permissions(folder) & (owner | others)) == owner;
        }
        QStringList paths() const
        {
            QStringList found;
            const QDir parent(m_parent.path());
            for (const QString &name : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                found << parent.filePath(name);
            return found;
        }

    private:
        QTemporaryDir m_parent;
        QByteArray m_saved;
        bool m_wasSet;
    };

    FakeRemovableMedia media;
    FakePowerControl power;
    QTemporaryDir cd;
};
