#include "platform/SiteFolder.h"
#include "tools/site/SiteBuilder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    keepNewFilesToOwner();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("init")) {
        err << "usage: zarn-site init DIR\n";
        return 2;
    }
    QString error;
    if (!SiteBuilder::init(arguments.at(2), &error)) {
        err << "zarn-site: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "site ready in " << arguments.at(2) << '\n';
    return 0;
}
