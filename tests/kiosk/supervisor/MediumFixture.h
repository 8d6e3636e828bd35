#pragma once

#include "tests/kiosk/reports/Golden.h"
#include "ViewerFixture.h"

#include "tests/support/FakeRemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The viewer with a removable medium that a folder stands for.
class MediumViewerTest : public ViewerTest
{
protected:
    // A ready, writable medium with the free space given.
    void insertMedium(qint64 freeBytes = qint64(1) << 30)
    {
        media.list = { { 1, medium.path(), true, freeBytes } };
    }
    QString onMedium(const QString &name) const { return QDir(medium.path()).filePath(name); }
    // Every file on it, hidden ones too.
    QStringList mediumFiles() const { return QDir(medium.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // A file of the size given, filled with one letter.
    static void writeFile(const QString &path, qint64 size = 10, char fill = 'x')
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(QByteArray(size, fill));
    }

    // The titles of the message boxes shown, in order.
    QStringList titles() const
    {
        QStringList shown;
        for (const Prompter::Box &box : prompter.boxes)
            shown << box.title;
        return shown;
    }

    FakeRemovableMedia media;
    QTemporaryDir medium;
};
