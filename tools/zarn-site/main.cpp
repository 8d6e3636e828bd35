#include "platform/SiteFolder.h"
#include "tools/site/SiteBuilder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    keepNewFilesToOwner();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QTextStream err(stderr);
    // The demo's and the tests' sites only: whoever holds the site could sign
    // packages with the test key's private half.
    const bool testSigningKey = arguments.removeAll(QStringLiteral("--test-signing-key")) > 0;
    if (arguments.size() < 3 || arguments.size() > 4 || arguments.at(1) != QLatin1String("init")) {
        err << "usage: zarn-site init [--test-signing-key] DIR [PROGRAM_DIR]\n";
        return 2;
    }
    // The site's first program version is made of the programs built beside
    // this tool unless another folder is given.
    const QString programs
        = arguments.size() == 4 ? arguments.at(3) : QCoreApplication::applicationDirPath();
    QString error;
    if (!SiteBuilder::init(arguments.at(2), &error, programs,
            testSigningKey ? SiteBuilder::SigningKey::Test : SiteBuilder::SigningKey::BanksOwn)) {
        err << "zarn-site: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "site ready in " << arguments.at(2) << '\n';
    return 0;
}
