// What check-database and upgrade-database do with the counter table: a
// counter behind the stored numbers of its date, and several rows of a date.

#include "admin_command_test.h"
#include "platform/data/field_value.h"
#include "platform/sql/connection.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/suite_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace redeem;

namespace {

// Only "-" becomes NULL. An empty text stays an empty text, a difference the merge tests depend
// on.
QVariant cell(const QString &text)
{
    return text == u"-" ? QVariant() : QVariant(text);
}

// The suite's database with counter rows "date|LAST_ID|SITE_MEMO" ("-" for
// NULL) and stored documents, and the output of the last command run on it.
class CounterCommand : public test::AdminCommandTest {
  protected:
    // The fixture, and its database with it, is made anew for each test, so counter rows do not
    // carry over from one test to the next.
    void SetUp() override { testsupport::createSuiteTables(db.params()); }

    void addCounterRows(const QStringList &rows)
    {
        sql::Connection connection(db.params());
        for (const QString &row : rows) {
            // Splitting keeps empty parts, so "2026/12/17|4|" still has three values, the last an
            // empty SITE_MEMO. The row text puts LAST_ID second, whereas the statement names it
            // last.
            const QStringList values = row.split(u'|');
            connection.execute(QStringLiteral("INSERT INTO TEMP_REDEEMID (BILL_DATE, SITE_MEMO, LAST_ID) "
                                              "VALUES (:BILL_DATE, :SITE_MEMO, :LAST_ID)"),
                               {{"BILL_DATE", cell(values[0])},
                                {"SITE_MEMO", cell(values[2])},
                                {"LAST_ID", values[1] == u"-" ? QVariant() : QVariant(values[1].toInt())}});
        }
    }

    // Adds documents by number alone, since the sequence checks read nothing else that these tests
    // set.
    void store(const QStringList &numbers)
    {
        sql::Connection connection(db.params());
        for (const QString &number : numbers)
            connection.execute(
                QStringLiteral("INSERT INTO REDEEM_MASTER (MASTERBILLID) VALUES (:MASTERBILLID)"),
                {{"MASTERBILLID", number}});
    }

    // Every counter row by its key (hex), as "date|LAST_ID|SITE_MEMO".
    QMap<QString, QString> counterRowsByKey() const
    {
        // RDB$DB_KEY is eight raw bytes, while uuid_to_char takes sixteen, so the query joins the
        // key to itself. Without its hyphens the result is 32 hex digits, of which the first 16
        // are the key, in the form the upgrade's DELETE statements show. Keying by it keeps rows
        // apart that are alike in every column.
        sql::Connection connection(db.params());
        QMap<QString, QString> rows;
        for (const QList<QVariant> &row :
             connection
                 .query(QStringLiteral(
                     "select uuid_to_char(cast(RDB$DB_KEY as char(8) character set octets) || "
                     "cast(RDB$DB_KEY as char(8) character set octets)), BILL_DATE, LAST_ID, SITE_MEMO "
                     "from TEMP_REDEEMID"))
                 .rows) {
            QStringList cells;
            // Starts at 1 because column 0 is the key.
            for (qsizetype i = 1; i < row.size(); ++i)
                cells << (row[i].isNull() ? QStringLiteral("-") : data::heldText(row[i]));
            rows.insert(data::heldText(row[0]).remove(u'-').left(16), cells.join(u'|'));
        }
        return rows;
    }

    // The map is in key order, which says nothing about dates. Sorting the texts puts them in date
    // order, since each begins with a date of fixed width.
    QStringList counterRows() const
    {
        QStringList rows = counterRowsByKey().values();
        rows.sort();
        return rows;
    }

    QString database() const { return db.params().database; }

    testsupport::ThrowawayDatabase db;
};

// The findings of --json whose kind is `kind`, as "column|found|needed".
QStringList findingsOfKind(const QString &json, const QString &kind)
{
    // Keeps the order of the JSON array. Output that is not JSON gives an empty list, not an error
    // of its own.
    QStringList found;
    for (const QJsonValue &value :
         QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("findings")).toArray()) {
        const QJsonObject finding = value.toObject();
        if (finding.value(QStringLiteral("kind")).toString() != kind)
            continue;
        // Holds for every finding of the wanted kind, so callers also check that the upgrade can
        // mend what was reported.
        EXPECT_TRUE(finding.value(QStringLiteral("mended_by_upgrade")).toBool());
        found << QStringList{finding.value(QStringLiteral("column")).toString(),
                             finding.value(QStringLiteral("found")).toString(),
                             finding.value(QStringLiteral("needed")).toString()}
                     .join(u'|');
    }
    return found;
}

TEST_F(CounterCommand, CountersBehindTheStoredNumbersAreReportedAndRaised)
{
    // An empty behind means that the check must not report this date.
    struct Case {
        const char *name;
        QStringList counterRows;
        QStringList stored;
        // "LAST_ID|highest stored" when reported, the counter after the upgrade.
        QString behind;
        QString after;
    };
    // The sequence is what follows the eight digits of the date, compared as a number:
    // 2026113010000 gives 10000, above the 9999 of 202611309999, although it sorts lower as text.
    // LAST_ID is the next number to hand out, so 3 is behind when 3 is stored but not when the
    // highest is 2. For a date with several rows the highest LAST_ID counts: 5 against a stored 9
    // is behind, and the one row left after the upgrade holds 10.
    const Case cases[] = {
        {"set back below a five-digit sequence, which a four-digit one does not hide",
         {"2026/11/30|1|m"},
         {"202611300001", "202611309999", "2026113010000"},
         "1|10000",
         "2026/11/30|10001|m"},
        {"at the highest stored number",
         {"2026/12/01|3|m"},
         {"202612010002", "202612010003"},
         "3|3",
         "2026/12/01|4|m"},
        {"without a number", {"2026/12/02|-|m"}, {"202612020001"}, "NULL|1", "2026/12/02|2|m"},
        {"just past the highest stored number",
         {"2026/12/03|3|m"},
         {"202612030001", "202612030002"},
         {},
         "2026/12/03|3|m"},
        {"stored numbers whose sequence is not all digits do not count",
         {"2026/12/04|2|m"},
         {"202612040001", "20261204xxxx", "202612040009-1", "2026120400 9", "20261204"},
         {},
         "2026/12/04|2|m"},
        {"the numbers of another date do not count",
         {"2026/12/05|2|m"},
         {"202612060050"},
         {},
         "2026/12/05|2|m"},
        {"several rows, the highest of them behind",
         {"2026/12/07|3|m", "2026/12/07|5|m"},
         {"202612070009"},
         "5|9",
         "2026/12/07|10|m"},
    };
    QStringList behind;
    QStringList after;
    // All cases go into one database before any command runs, each with its own date so that they
    // do not mix. They are listed by rising date, which makes the collected rows match the sorted
    // ones read back later.
    for (const Case &c : cases) {
        addCounterRows(c.counterRows);
        store(c.stored);
        if (!c.behind.isEmpty()) {
            const QStringList numbers = c.behind.split(u'|');
            // The needed value is one past the highest stored number: "1|10000" becomes
            // "2026/11/30|LAST_ID 1|LAST_ID 10001".
            behind << QStringLiteral("%1|LAST_ID %2|LAST_ID %3")
                          .arg(c.counterRows.first().left(10), numbers[0])
                          .arg(numbers[1].toLongLong() + 1);
        }
        after << c.after;
    }
    // A date with stored documents whose counter row was deleted: numbering
    // makes its row past them.
    store({"202612080001", "202612080002"});

    // check-database exits with 1 when it has findings and with 0 when it has none, as after the
    // upgrade below.
    ASSERT_EQ(run({"check-database", database(), "--json"}), 1) << err.toStdString();
    EXPECT_EQ(findingsOfKind(out, QStringLiteral("counter-behind")), behind) << out.toStdString();

    // The text names the date, the counter and the highest stored number.
    ASSERT_EQ(run({"check-database", database()}), 1) << err.toStdString();
    for (const QString &line :
         {QStringLiteral("TEMP_REDEEMID: the counter of 2026/11/30 is behind its stored "
                         "documents: its LAST_ID is 1, but REDEEM_MASTER holds numbers "
                         "of that date up to the sequence 10000, so a new document of "
                         "that date would take a stored number (redeem-admin "
                         "upgrade-database raises it to 10001)"),
          QStringLiteral("the counter of 2026/12/02 is behind its stored documents: its "
                         "LAST_ID is NULL")})
        EXPECT_TRUE(out.contains(line)) << out.toStdString();
    // The dates that are in order must not be named, nor the one that has documents but no counter
    // row.
    for (const char *date : {"2026/12/03", "2026/12/04", "2026/12/05", "2026/12/08"})
        EXPECT_FALSE(out.contains(QStringLiteral("counter of %1").arg(QString::fromLatin1(date))))
            << out.toStdString();

    ASSERT_EQ(run({"upgrade-database", database()}), 0) << err.toStdString();
    // Each raise names the date, the counter and the highest stored number.
    const QString raise =
        QStringLiteral("UPDATE TEMP_REDEEMID SET LAST_ID = ? WHERE BILL_DATE = ? AND (LAST_ID "
                       "< ? OR LAST_ID IS NULL);  -- ? = %1, '%2', %1\n"
                       "  -- raises the counter of %2 from LAST_ID %3: REDEEM_MASTER holds "
                       "numbers of that date up to the sequence %4\n");
    // The new value fills both places of %1: it is what LAST_ID is set to and the bound below
    // which a row is raised. Only three dates are spelled out here.
    for (const QString &statement :
         {raise.arg("10001", "2026/11/30", "1", "10000"), raise.arg("2", "2026/12/02", "NULL", "1"),
          raise.arg("10", "2026/12/07", "5", "9")})
        EXPECT_TRUE(out.contains(statement)) << out.toStdString();
    // One UPDATE for each reported date, four in all. This covers 2026/12/01, and it fails if a
    // counter that was in order is raised as well.
    EXPECT_EQ(out.count(QStringLiteral("UPDATE TEMP_REDEEMID")), behind.size()) << out.toStdString();
    EXPECT_EQ(counterRows(), after);

    // The upgrade must leave nothing to find, and running it a second time must change nothing.
    ASSERT_EQ(run({"check-database", database()}), 0) << out.toStdString();
    ASSERT_EQ(run({"upgrade-database", database()}), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("nothing to do: "))) << out.toStdString();
}

// Each delete names its row by key and shows it: the dry run shows what
// goes and changes nothing, and the upgrade deletes exactly those rows. Of
// rows alike in every column one stays; the suite's column stays with it.
TEST_F(CounterCommand, TheRowsAMergeDeletesAreShownAndExactlyThoseGo)
{
    // Four rows share the 17th, where the one with 9 stays and three go. Two rows alike share the
    // 18th, where one goes. The 19th has a single row and is left alone, so four rows go and three
    // stay.
    addCounterRows({"2026/12/17|4|kept", "2026/12/17|4|kept", "2026/12/17|-|kept", "2026/12/17|9|kept",
                    "2026/12/18|2|-", "2026/12/18|2|-", "2026/12/19|5|alone"});
    const QMap<QString, QString> before = counterRowsByKey();

    // Matches a statement together with the comment line below it, so a DELETE that does not show
    // its row is not counted. The groups are the key, BILL_DATE, SITE_MEMO and LAST_ID, in that
    // order.
    static const QRegularExpression deleted(
        QStringLiteral(
            "^DELETE FROM TEMP_REDEEMID WHERE RDB\\$DB_KEY = \\?;  -- \\? = x'([0-9A-F]{16})'\\n"
            "  -- deletes the row BILL_DATE = '([^']*)', SITE_MEMO = (NULL|'[^']*'), LAST_ID = (\\S+)$"),
        QRegularExpression::MultilineOption);
    // Rebuilds the rows from the output in the form of counterRowsByKey, so that the two maps can
    // be compared directly. The last two groups change places for this, NULL becomes "-" and the
    // quotes are dropped.
    const auto deletedRows = [&] {
        QMap<QString, QString> rows;
        for (QRegularExpressionMatchIterator it = deleted.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const auto held = [](QString value) {
                return value == u"NULL" ? QStringLiteral("-") : value.remove(u'\'');
            };
            rows.insert(
                match.captured(1),
                QStringList{match.captured(2), held(match.captured(4)), held(match.captured(3))}.join(u'|'));
        }
        return rows;
    };

    ASSERT_EQ(run({"upgrade-database", database(), "--dry-run"}), 0) << err.toStdString();
    const QMap<QString, QString> shown = deletedRows();
    EXPECT_EQ(shown.size(), 4) << out.toStdString();
    // Comparing by key also notices a row that was deleted and put back with the same values.
    EXPECT_EQ(counterRowsByKey(), before);

    ASSERT_EQ(run({"upgrade-database", database()}), 0) << err.toStdString();
    // The real run must name the same keys as the dry run, not merely as many rows.
    EXPECT_EQ(deletedRows(), shown) << out.toStdString();
    // What should remain is worked out from the state before and the rows the dry run showed, and
    // then compared with the table by key and content.
    QMap<QString, QString> left = before;
    for (auto row = shown.cbegin(); row != shown.cend(); ++row) {
        // The key shown is the row shown.
        EXPECT_EQ(before.value(row.key()), row.value()) << row.key().toStdString();
        left.remove(row.key());
    }
    EXPECT_EQ(counterRowsByKey(), left);
    EXPECT_EQ(counterRows(), (QStringList{"2026/12/17|9|kept", "2026/12/18|2|-", "2026/12/19|5|alone"}));
}

// Rows of a date that differ in more than LAST_ID are the administrator's to
// choose among: the whole upgrade is refused, in a dry run too, with the
// rows listed, and nothing changes, not even the dates it could merge.
TEST_F(CounterCommand, RowsThatDifferInASuiteColumnAreListedAndNothingChanges)
{
    struct Case {
        const char *name;
        QStringList rows;
        QStringList listed;
    };
    // In the second case LAST_ID is 4 in both rows, so only SITE_MEMO sets them apart: NULL and an
    // empty text count as different values.
    const Case cases[] = {
        {"other texts",
         {"2026/12/17|3|a", "2026/12/17|7|b"},
         {"    BILL_DATE = '2026/12/17', SITE_MEMO = 'a', LAST_ID = 3",
          "    BILL_DATE = '2026/12/17', SITE_MEMO = 'b', LAST_ID = 7"}},
        {"an empty text and NULL",
         {"2026/12/17|4|-", "2026/12/17|4|"},
         {"    BILL_DATE = '2026/12/17', SITE_MEMO = NULL, LAST_ID = 4",
          "    BILL_DATE = '2026/12/17', SITE_MEMO = '', LAST_ID = 4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same date and the same database, so the rows of the previous case
        // have to go first.
        sql::Connection(db.params()).execute(QStringLiteral("DELETE FROM TEMP_REDEEMID"));
        // Rows that agree, and a counter behind: mended were it not for the others.
        addCounterRows(c.rows + QStringList{"2026/12/18|4|x", "2026/12/18|4|x", "2026/12/19|1|y"});
        // The counter of the 19th is at 1 with 5 stored, which the upgrade would otherwise raise.
        store({"202612190005"});
        const QStringList before = counterRows();

        // The dry run comes first, while the table is untouched. The empty text stands for a run
        // without the option.
        for (const char *dryRun : {"--dry-run", ""}) {
            SCOPED_TRACE(dryRun);
            QStringList arguments{"upgrade-database", database()};
            if (*dryRun)
                arguments << QString::fromLatin1(dryRun);
            ASSERT_EQ(run(arguments), 1) << out.toStdString();
            // A refused upgrade prints no statements at all, not even those for the dates it could
            // have mended.
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
            // The heading, the date, its two rows and at least one closing line. Stopping here
            // also keeps lines[0] from being read from an empty list.
            ASSERT_GE(lines.size(), 5) << err.toStdString();
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("redeem-admin: ") + database() +
                                            QStringLiteral(": TEMP_REDEEMID holds counter rows of "
                                                           "one date that differ in more than LAST_ID")))
                << err.toStdString();
            EXPECT_EQ(lines.mid(1, 3), QStringList{"  2026/12/17:"} + c.listed) << err.toStdString();
            // The two rows of the 18th agree, so they need no choice and must not be listed.
            EXPECT_FALSE(err.contains(QStringLiteral("2026/12/18"))) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("Nothing was changed."))) << err.toStdString();
            EXPECT_EQ(counterRows(), before);
        }
        ASSERT_EQ(run({"check-database", database(), "--json"}), 1) << err.toStdString();
        // Two dates have several rows here, yet the missing key is one finding for the table, not
        // one for each date.
        EXPECT_EQ(findingsOfKind(out, QStringLiteral("missing-unique-key")).size(), 1) << out.toStdString();
    }
}

} // namespace
