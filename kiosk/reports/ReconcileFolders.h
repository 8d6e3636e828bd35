#pragma once

#include <QString>

// The cheque-mark files of the day for the Vell cheque archive: moved at the
// reconciliation from the temporary reconcile folder into the cheque-mark
// folder. The two flags let a repeated attempt skip what already succeeded.
class ReconcileFolders
{
public:
    // Whether the folder is now free of subfolders (created when missing).
    // Files directly in it stay. A failure is logged and shown.
    static bool ClearFolder(const QString &path, const QString &name);

    // The whole step; false when it stopped and the reconciliation must not go on.
    bool run(const QString &chequeMarkPath, const QString &tempReconPath);

    void reset() { blnChqMarkCopied = blnTempReconCleared = false; }

    bool blnChqMarkCopied = false;
    bool blnTempReconCleared = false;
};
