// The module shows a host exactly one entry: every layer inside it stays
// hidden, so that hosts and other modules cannot bind to them by accident.

#include "support/bounded_process.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace redeem::test {
namespace {

TEST(ModuleExports, ShowFormIsTheOnlyDefinedDynamicSymbol)
{
    const QString module = QCoreApplication::applicationDirPath() + QStringLiteral("/libRedeem.so");
    const ProcessOutcome nm =
        runBounded(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), module},
                   QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(nm.finished);
    ASSERT_EQ(nm.exitCode, 0) << nm.errors.toStdString();
    QStringList symbols;
    for (const QString &line : nm.output.split(u'\n', Qt::SkipEmptyParts))
        symbols << line.split(u' ', Qt::SkipEmptyParts).last();
    EXPECT_EQ(symbols, QStringList({"ShowForm"})) << nm.output.toStdString();
}

} // namespace
} // namespace redeem::test
