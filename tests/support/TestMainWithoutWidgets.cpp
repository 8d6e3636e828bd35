#include "tests/support/RunAllTests.h"

#include <QGuiApplication>

// The main of a test program whose code must run without widgets: there is
// no widget application, so that any widget made aborts the program.
int main(int argc, char **argv)
{
    return runAllTests<QGuiApplication>(argc, argv);
}
