/*
 * Turns a class id into a live object: create() finds the table entry, tries the library file in
 * each search folder in turn, and calls the first factory that resolves. Entries marked as test
 * plug-ins take a narrower path, with one folder and no fallback to the system loader's own
 * search.
 */
#include "platform/ClassRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <array>

namespace {
const std::array<ClassRegistry::Entry, 4> entries = { {
    { QStringLiteral("{C176262B-0440-4DC9-A63D-469D62F47BEB}"), QStringLiteral("tallisk"),
      QStringLiteral("Tallisk_CreateReadWriteINI") },
    { QStringLiteral("{A6F6DF91-186C-40E7-95DB-4FBAC2B9416D}"), QStringLiteral("corvane"),
      QStringLiteral("Corvane_CreateCorvaneCtl") },
    { QStringLiteral("{576BC58E-EA5E-4857-9F97-FB53C3332E86}"), QStringLiteral("duskel"),
      QStringLiteral("Duskel_CreateDuskelCtl") },
    { QStringLiteral("{F6C59AB5-F541-413C-82E5-211DE4A586FB}"), QStringLiteral("zarnscripted"),
      QStringLiteral("ZarnScripted_CreateScriptedPeople"), true },
} };

QStringList searchFolders(const ClassRegistry::Entry &entry)
{
    // An unset or empty variable gives no folder at all, which create() reports as an error
    // instead of searching elsewhere.
    if (entry.testPlugIn) {
        const QString folder = qEnvironmentVariable(ClassRegistry::TestPlugInFolderVariable);
        return folder.isEmpty() ? QStringList() : QStringList { folder };
    }
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("ZARN_LIB_DIR");
    if (!fromEnvironment.isEmpty())
        folders << fromEnvironment;
    // applicationDirPath() needs an application object, so a caller running before one exists
    // searches without this folder.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    return folders;
}

using Factory = void *(*)();
} // namespace

const ClassRegistry::Entry *ClassRegistry::find(const QString &classId)
{
    for (const Entry &entry : entries) {
        if (entry.classId.compare(classId, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QStringList ClassRegistry::productLibraries()
{
    QStringList libraries;
    for (const Entry &entry : entries) {
        if (!entry.testPlugIn)
            libraries << entry.library;
    }
    return libraries;
}

void *ClassRegistry::create(const QString &classId, QString *error)
{
    const Entry *entry = find(classId);
    if (!entry) {
        if (error)
            *error = QStringLiteral("Class not registered: ") + classId;
        return nullptr;
    }
    QStringList candidates;
    for (const QString &folder : searchFolders(*entry))
        candidates << QDir(folder).filePath(QStringLiteral("lib") + entry->library + QStringLiteral(".so"));
    if (entry->testPlugIn && candidates.isEmpty()) {
        if (error)
            *error = QStringLiteral("lib") + entry->library + QStringLiteral(".so is a test plug-in, loaded only from the folder ")
                + QLatin1String(TestPlugInFolderVariable) + QStringLiteral(" names");
        return nullptr;
    }
    // A name without a folder leaves the search to the system's loader. For tallisk with
    // ZARN_LIB_DIR=/opt/z the order is /opt/z/libtallisk.so, the program's own folder, then plain
    // libtallisk.
    if (!entry->testPlugIn)
        candidates << QStringLiteral("lib") + entry->library;

    QString lastError;
    for (const QString &candidate : candidates) {
        QLibrary library(candidate);
        // The library stays loaded for the program's life: objects it made
        // may outlive any one caller.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // resolve() loads the library if needed. A file that fails to load or lacks the factory
        // only moves the loop on to the next candidate; if they all fail, the caller gets the last
        // failure alone.
        auto factory = reinterpret_cast<Factory>(library.resolve(entry->factory.toLatin1().constData()));
        if (factory)
            return factory();
        lastError = library.errorString();
    }
    if (error)
        *error = lastError;
    return nullptr;
}
