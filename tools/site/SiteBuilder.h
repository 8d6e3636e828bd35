#pragma once

#include <QString>

// Lays out a complete site folder: the INI file, every folder it names, a new
// database from the schema and the per-object settings folder.
class SiteBuilder
{
public:
    static bool init(const QString &folder, QString *error = nullptr);
    // Copies the customer screens that ship with the program into the folder.
    static bool installScreens(const QString &folder, QString *error = nullptr);
};
