// redeem-admin log: the diagnostic log's entries for a person or a script,
// all or those since a time.

#include "admin_command_test.h"
#include "hostfiles/diagnostic_log.h"
#include "support/bounded_process.h"
#include "support/scoped_variable.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

using namespace redeem;
using hostfiles::DiagnosticEntry;
using hostfiles::DiagnosticLog;

namespace {

// A refused save of document `document` at `time` on a clock eight hours
// ahead of UTC.
DiagnosticEntry refusedSave(const QString &document, const QDate &date, const QTime &time)
{
    DiagnosticEntry entry;
    // A fixed offset of 8 * 3600 = 28800 seconds, so the entry is written with +08:00 whatever the
    // process's own time zone is.
    entry.time = QDateTime(date, time, QTimeZone(8 * 3600));
    entry.user = QStringLiteral("A001");
    entry.window = QStringLiteral("FormRedeem");
    entry.operation = QStringLiteral("儲存F8");
    entry.document = document;
    entry.told = QStringLiteral("交易失敗..!");
    entry.diagnosis.text = QStringLiteral("no permission for UPDATE access to TABLE CHKBOOK");
    entry.diagnosis.codes = {335544352};
    entry.diagnosis.sqlState = QStringLiteral("28000");
    entry.diagnosis.sqlCode = -551;
    return entry;
}

// The day D2, D3 and D4 fall on; D1 is from the evening before.
const QDate day(2026, 12, 18);

class LogCommand : public test::AdminCommandTest {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Local time eight hours ahead of UTC, so that a time read as UTC
        // instead would pick other entries.
        ::tzset();
    }

    QString logPath() const { return dir.filePath(QStringLiteral("Redeem.log")); }

    // Four entries, in the order they were written.
    QList<DiagnosticEntry> writeFour() const
    {
        // In UTC these are 15:30 and 23:30 on the 17th, then 00:30 and 09:00 on the 18th. D2 thus
        // has a different date in UTC than in local time, which the tests of --since depend on.
        const QList<DiagnosticEntry> entries = {
            refusedSave(QStringLiteral("D1"), day.addDays(-1), QTime(23, 30)),
            refusedSave(QStringLiteral("D2"), day, QTime(7, 30)),
            refusedSave(QStringLiteral("D3"), day, QTime(8, 30)),
            refusedSave(QStringLiteral("D4"), day, QTime(17, 0)),
        };
        // Each entry goes through a new DiagnosticLog on the same path, so the later ones must be
        // appended to what is already there.
        for (const DiagnosticEntry &entry : entries)
            DiagnosticLog(logPath()).write(entry);
        return entries;
    }

    // POSIX counts the offset westwards, so the minus sign means ahead of UTC: TPE-8 is UTC+8.
    test::ScopedVariable zone{"TZ", "TPE-8"};
    QTemporaryDir dir;
};

// A line that isn't a JSON object gives an empty name instead of being skipped, so stray output
// makes the comparison fail.
QStringList documentsOfJsonLines(const QString &output)
{
    QStringList documents;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
        documents
            << QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("document")).toString();
    return documents;
}

TEST_F(LogCommand, PrintsEveryEntryForAPersonWithAnEmptyLineBetween)
{
    const QList<DiagnosticEntry> entries = writeFour();
    ASSERT_EQ(run({"log", "--file", logPath()}), 0) << err.toStdString();
    QStringList texts;
    for (const DiagnosticEntry &entry : entries)
        texts << entry.toText();
    // Two newlines between entries make the empty line; the last entry ends with a single one.
    EXPECT_EQ(out, texts.join(QStringLiteral("\n\n")) + u'\n');
    EXPECT_TRUE(out.startsWith(QStringLiteral("2026-12-17T23:30:00+08:00  user A001  window FormRedeem  "
                                              "operation 儲存F8  document D1\ntold: 交易失敗..!\n"
                                              "no permission for UPDATE access to TABLE CHKBOOK\n")))
        << out.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST_F(LogCommand, PrintsOneJsonObjectALineForScripts)
{
    const QList<DiagnosticEntry> entries = writeFour();
    ASSERT_EQ(run({"log", "--json", "--file", logPath()}), 0) << err.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), entries.size());
    // Compared by position, so the order of the entries is checked along with their content.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(QJsonDocument::fromJson(lines[i].toUtf8()).object(), entries[i].toJson()) << i;
    EXPECT_TRUE(out.endsWith(u'\n'));
}

TEST_F(LogCommand, SinceKeepsTheEntriesFromADateOrATimeOnInLocalTimeUnlessAnOffsetIsGiven)
{
    writeFour();
    // A bare date starts at local midnight and keeps D2 at 07:30; midnight UTC would be 08:00 here
    // and drop it. 08:00Z is 16:00 local, which leaves only D4 at 17:00. 00:00:00+00:00 is 08:00
    // local and drops D2. The bound itself is included: D3 was written at exactly 08:30.
    const struct {
        const char *since;
        QStringList documents;
    } cases[] = {
        {"2026-12-18", {"D2", "D3", "D4"}},
        {"2026-12-18T08:00", {"D3", "D4"}},
        {"2026-12-18T07:30:00", {"D2", "D3", "D4"}},
        {"2026-12-18T08:00Z", {"D4"}},
        {"2026-12-18T00:00:00+00:00", {"D3", "D4"}},
        {"2026-12-18T08:30:00.000+08:00", {"D3", "D4"}},
        {"2026-12-19", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.since);
        ASSERT_EQ(run({"log", "--json", "--since", c.since, "--file", logPath()}), 0) << err.toStdString();
        EXPECT_EQ(documentsOfJsonLines(out), c.documents);
    }
}

TEST_F(LogCommand, NoEntriesIsSaidOnTheErrorStreamAndIsNoFailure)
{
    // Nothing has been written yet, so the log file doesn't exist; that counts as having no
    // entries.
    ASSERT_EQ(run({"log", "--file", logPath()}), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.startsWith(QStringLiteral("No entries in %1").arg(logPath()))) << err.toStdString();

    // Now the file has entries, but none late enough. The message shows the date as it was
    // understood, local midnight with its offset.
    writeFour();
    ASSERT_EQ(run({"log", "--since", "2027-01-01", "--file", logPath()}), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("since 2027-01-01T00:00:00+08:00"))) << err.toStdString();
}

TEST_F(LogCommand, AWrongCommandLineIsAUsageError)
{
    const QStringList cases[] = {
        {"log", "--since", "yesterday"},
        {"log", "--since", "2026-13-01"},
        {"log", "--since", "18/12/2026"},
        {"log", "--since"},
        {"log", "--verbose"},
        {"log", "Redeem.log"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // --file is appended to each case, so after the bare --since comes another option, which
        // is no time either.
        EXPECT_EQ(run(arguments + QStringList{"--file", logPath()}), 2);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.startsWith(QStringLiteral("redeem-admin: log: "))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("usage: redeem-admin"))) << err.toStdString();
    }
}

TEST_F(LogCommand, ReadsTheLogBesideTheInstalledProgramByDefault)
{
    // redeem-admin is installed in the host directory; a copy of it in a
    // directory of its own finds the log there.
    const QString admin = dir.filePath(QStringLiteral("redeem-admin"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/redeem-admin"), admin));
    writeFour();
    // No --file is given, so the program must find the log by its own location. The time carries
    // an offset, which keeps the result independent of the child's time zone.
    const test::ProcessOutcome outcome =
        test::runBounded(admin, {"log", "--json", "--since", "2026-12-18T08:00+08:00"},
                         QProcessEnvironment::systemEnvironment());
    // The exit code and output mean something only if the process ended by itself, so this is
    // asserted first.
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(documentsOfJsonLines(outcome.output), QStringList({"D3", "D4"}));
}

} // namespace
