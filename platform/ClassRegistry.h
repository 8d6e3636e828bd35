#pragma once

#include <QString>
#include <QStringList>

// Creates the classes of our shared libraries by class id. The class ids are
// the binding contract: each maps to a library file and the C factory it
// exports, so a library can be swapped without relinking the programs.
class ClassRegistry
{
public:
    struct Entry
    {
        QString classId;
        QString library;  // base name, e.g. "tallisk"
        QString factory;  // exported extern "C" function returning the object
        // A plug-in of the tests and the demo, never part of a site's
        // programs: it is loaded only from the folder TestPlugInFolderVariable
        // names, so a copy dropped beside a site's programs is never run.
        bool testPlugIn = false;
    };

    static constexpr const char *TestPlugInFolderVariable = "ZARN_TEST_PLUGIN_DIR";

    static const Entry *find(const QString &classId);

    // The base names of the libraries the product's programs load, the ones
    // a site's program version carries beside them.
    static QStringList productLibraries();

    // Returns the new object, or nullptr when the class id is unknown, the
    // library cannot be loaded or has no such factory. The caller owns it and
    // must know the interface it asked for.
    static void *create(const QString &classId, QString *error = nullptr);

    template<typename Interface>
    static Interface *createAs(const QString &classId, QString *error = nullptr)
    {
        return static_cast<Interface *>(create(classId, error));
    }
};
