// Test programs run with a QApplication on the offscreen platform, so widget
// tests need no display and every test sees the same Qt set-up.

#include "platform/error.h"
#include "platform/sql/embedded_engine.h"
#include "support/firebird_fixture.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A process runs the embedded engine for one directory, settled before
    // Firebird's first use: the throwaway databases' one, also when a test
    // reaches a server first.
    try {
        redeem::sql::useEmbeddedEngineFor(redeem::testsupport::embeddedTestDirectory() +
                                          QStringLiteral("/any.fdb"));
    } catch (const redeem::Error &error) {
        std::fprintf(stderr, "The embedded engine cannot be used: %s\n", qPrintable(error.message()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
