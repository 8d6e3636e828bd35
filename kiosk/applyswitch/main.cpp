// zarn-apply-switch: run before the kiosk starts (data/systemd), it applies
// the program version switch or loading that the kiosk recorded before its
// restart. Exit status 0 when nothing was pending or the switch was applied,
// 1 when the switch was refused (nothing changed), 2 when it failed.
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "platform/SiteFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString site = siteFolderFromArguments(app.arguments());
    const SwitchApplier::Result result = SwitchApplier::applyForSite(site);
    QTextStream(stderr) << "zarn-apply-switch: " << result.message << '\n';
    switch (result.outcome) {
    case SwitchApplier::Outcome::NothingPending:
    case SwitchApplier::Outcome::Ready:
    case SwitchApplier::Outcome::Applied:
        return 0;
    case SwitchApplier::Outcome::Refused:
        return 1;
    case SwitchApplier::Outcome::Failed:
        return 2;
    }
    return 2;
}
