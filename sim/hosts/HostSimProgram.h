#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>

class HostSimServer;

// The command line shared by tesk-sim and jox-sim:
//   --port N        listen on 127.0.0.1:N (default: the program's own port; 0 takes a free one)
//   --certs DIR     the certificate folder (its sim/ sub-folder holds the host's files)
//   --home SITE     the site folder: --certs SITE/Certs
//   --scenario FILE a JSON file; the program reads its "tesk" or "jox" object
// The program prints the address it listens on and runs until SIGINT or SIGTERM.
int runHostSimProgram(int argc, char **argv, const char *programName, const char *scenarioKey,
                      quint16 defaultPort,
                      const std::function<std::unique_ptr<HostSimServer>(const QJsonObject &)> &makeServer);
