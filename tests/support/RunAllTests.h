#pragma once

#include <QByteArray>
#include <gtest/gtest.h>

// The body of a test program's main: the offscreen platform unless one is
// set, the test mode, the application of the given kind, then every test.
template<typename Application>
int runAllTests(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    qputenv("ZARN_TEST", "1");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
