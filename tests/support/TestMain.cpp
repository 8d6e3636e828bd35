/*
 * Runs the tests under a QApplication, so that they may create widgets.
 */
#include "tests/support/RunAllTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return runAllTests<QApplication>(argc, argv);
}
