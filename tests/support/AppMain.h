#pragma once
// QTEST_MAIN on the program's own application object (shell/Startup.h), so that events reach
// the windows through its last-resort catch, as in the program: a test whose handler lets an
// exception out stops there, naming it (fx::initTestCase).
#include "shell/Startup.h"

#include <QTest>

#define VARNOCK_TEST_MAIN(TestObject)                                                                                            \
    int main(int argc, char **argv)                                                                                              \
    {                                                                                                                            \
        VarnockApplication app(argc, argv);                                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                                 \
        TestObject tc;                                                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                               \
        return QTest::qExec(&tc, argc, argv);                                                                                    \
    }
