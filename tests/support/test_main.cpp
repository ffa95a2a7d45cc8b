// Test entry: an application object on the offscreen platform, so timers, the
// event loop and (in window tests) widgets work without a display. Model tests
// build it with VX_TEST_CORE_ONLY and link QtCore alone.
#include <gtest/gtest.h>
#ifdef VX_TEST_CORE_ONLY
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
