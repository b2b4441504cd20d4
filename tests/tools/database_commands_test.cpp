/*
 * Runs check-database and upgrade-database on throwaway databases and compares exit code, output,
 * counter rows and indexes with fixed expectations. Exit code 0 means the database serves or the
 * upgrade or dry run went through, 1 means findings or a failure, and 2 a wrong command line. A
 * typical test adds counter rows, runs a command, which leaves its output in out and err, and then
 * reads the tables back over a fresh connection. counterRowsBefore, counterRowsAfter and
 * upgradeStatements describe one scenario together, so a change to one usually needs the others
 * changed too.
 */
#include "admin_command_test.h"
#include "cashing/database_needs.h"
#include "platform/data/field_value.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/suite_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace redeem;

namespace {

// The counter rows every upgrade test starts from, "date|LAST_ID|SITE_MEMO"
// with "-" for NULL: 2026/12/17 has three rows of different numbers, one of
// them NULL, that agree in the suite's column; 2026/12/18 two alike;
// 2026/12/19 two without a number or a memo; 2026/12/20 one; and two rows
// without a date, which are no date's counter.
const QStringList counterRowsBefore{
    "-|1|undated",    "-|2|undated",    "2026/12/17|-|a", "2026/12/17|3|a", "2026/12/17|7|a",
    "2026/12/18|4|x", "2026/12/18|4|x", "2026/12/19|-|-", "2026/12/19|-|-", "2026/12/20|9|z",
};

// Each date keeps one row holding its highest number; the rows of other
// dates and those without a date stay as they were.
const QStringList counterRowsAfter{
    "-|1|undated", "-|2|undated", "2026/12/17|7|a", "2026/12/18|4|x", "2026/12/19|-|-", "2026/12/20|9|z",
};

// What the upgrade runs on the suite's database with those rows, each row
// it deletes named by its key (written here as x'KEY') and shown below it.
const QStringList upgradeStatements{
    "DELETE FROM TEMP_REDEEMID WHERE RDB$DB_KEY = ?;  -- ? = x'KEY'",
    "  -- deletes the row BILL_DATE = '2026/12/17', SITE_MEMO = 'a', LAST_ID = NULL",
    "DELETE FROM TEMP_REDEEMID WHERE RDB$DB_KEY = ?;  -- ? = x'KEY'",
    "  -- deletes the row BILL_DATE = '2026/12/17', SITE_MEMO = 'a', LAST_ID = 3",
    "DELETE FROM TEMP_REDEEMID WHERE RDB$DB_KEY = ?;  -- ? = x'KEY'",
    "  -- deletes the row BILL_DATE = '2026/12/18', SITE_MEMO = 'x', LAST_ID = 4",
    "DELETE FROM TEMP_REDEEMID WHERE RDB$DB_KEY = ?;  -- ? = x'KEY'",
    "  -- deletes the row BILL_DATE = '2026/12/19', SITE_MEMO = NULL, LAST_ID = NULL",
    "CREATE INDEX IX_REDEEM_SUB_CHK ON REDEEM_SUB (CHK_ID);",
    "CREATE UNIQUE INDEX UQ_TEMP_REDEEMID_DATE ON TEMP_REDEEMID (BILL_DATE);",
};

// The lines with each row key written as x'KEY'.
QStringList withoutKeys(QStringList lines)
{
    // A row key is eight bytes, printed as sixteen hex digits. Its value depends on where the
    // database stored the row, so the fixed list in upgradeStatements can only be compared once
    // the keys are masked.
    static const QRegularExpression key(QStringLiteral("x'[0-9A-F]{16}'"));
    for (QString &line : lines)
        line.replace(key, QStringLiteral("x'KEY'"));
    return lines;
}

// Fills TEMP_REDEEMID from counterRowsBefore. It takes connection parameters rather than the
// fixture, so that tests with a database of their own can use it too.
void addCounterRowsTo(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    for (const QString &row : counterRowsBefore) {
        // The text has the number in the middle while the statement has it last: "2026/12/17|-|a"
        // gives BILL_DATE '2026/12/17', SITE_MEMO 'a' and LAST_ID NULL.
        const QStringList values = row.split(u'|');
        const auto value = [](const QString &text) { return text == u"-" ? QVariant() : QVariant(text); };
        connection.execute(QStringLiteral("INSERT INTO TEMP_REDEEMID (BILL_DATE, SITE_MEMO, LAST_ID) "
                                          "VALUES (:BILL_DATE, :SITE_MEMO, :LAST_ID)"),
                           {{"BILL_DATE", value(values[0])},
                            {"SITE_MEMO", value(values[2])},
                            {"LAST_ID", values[1] == u"-" ? QVariant() : QVariant(values[1].toInt())}});
    }
}

// Reads the counter rows back in the form of counterRowsBefore. The sort order is the order of
// those lists, undated rows first and a NULL number before 3 and 7, so that whole lists can be
// compared; new expected rows must be put in that order.
QStringList counterRowsOf(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    QStringList rows;
    for (const QList<QVariant> &row :
         connection
             .query(QStringLiteral("select BILL_DATE, LAST_ID, SITE_MEMO from TEMP_REDEEMID "
                                   "order by BILL_DATE nulls first, LAST_ID nulls first, SITE_MEMO"))
             .rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("-") : data::heldText(value));
        rows << cells.join(u'|');
    }
    return rows;
}

// The indexes of the names the module owns that the database has, as the
// system tables hold them: "NAME on TABLE(COLUMN)", " unique" after a key.
QStringList ownedIndexesOf(const sql::ConnectionParams &params)
{
    // The lookup goes by index name alone and not by table, so a foreign index that has taken one
    // of the names is listed with the table it is really on. The join gives one line per indexed
    // column, which is one line per index as long as the indexes have a single column.
    sql::Connection connection(params);
    QStringList indexes;
    for (const QList<QVariant> &row :
         connection
             .query(QStringLiteral("select trim(I.RDB$INDEX_NAME), trim(I.RDB$RELATION_NAME), "
                                   "trim(S.RDB$FIELD_NAME), coalesce(I.RDB$UNIQUE_FLAG, 0) "
                                   "from RDB$INDICES I join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = "
                                   "I.RDB$INDEX_NAME where I.RDB$INDEX_NAME in (:CHEQUE, :COUNTER) "
                                   "order by 1"),
                    {{"CHEQUE", cashing::chequeIndex().name}, {"COUNTER", cashing::counterKey().name}})
             .rows)
        indexes << QStringLiteral("%1 on %2(%3)%4")
                       .arg(data::heldText(row[0]), data::heldText(row[1]), data::heldText(row[2]),
                            row[3].toInt() == 1 ? QStringLiteral(" unique") : QString());
    return indexes;
}

// A database shaped as the suite's own, with its sample rows, and the
// output of the last redeem-admin command run on it.
class DatabaseCommand : public test::AdminCommandTest {
  protected:
    // The tables have to exist before the sample rows can go in. No counter rows of several per
    // date are added here; tests that want them call addCounterRows first.
    void SetUp() override
    {
        testsupport::createSuiteTables(db.params());
        testsupport::fillSuiteSample(db.params());
    }

    // Reflects the latest run only, so take the lines before running the next command.
    QStringList outLines() const { return withoutKeys(out.split(u'\n', Qt::SkipEmptyParts)); }

    void addCounterRows() { addCounterRowsTo(db.params()); }
    QStringList counterRows() const { return counterRowsOf(db.params()); }
    QStringList ownedIndexes() const { return ownedIndexesOf(db.params()); }

    QString database() const { return db.params().database; }

    // GoogleTest builds a new fixture object for each test, so each test starts on a database of
    // its own and may alter it freely.
    testsupport::ThrowawayDatabase db;
};

// Sorted by index name, as ownedIndexesOf returns them.
const QStringList bothOwnedIndexes{
    "IX_REDEEM_SUB_CHK on REDEEM_SUB(CHK_ID)",
    "UQ_TEMP_REDEEMID_DATE on TEMP_REDEEMID(BILL_DATE) unique",
};

// The parts of a JSON finding that are compared exactly. For a finding of several counter rows,
// column holds the date instead of a column name. The finding's text is left out and compared with
// the plain output instead.
struct Finding {
    QString kind;
    QString table;
    QString column;
    QString needed;
};

// A key that is absent or not a string becomes an empty string, so a malformed finding shows up as
// a mismatch in the comparison instead of stopping the test here.
QList<Finding> findingsOf(const QJsonObject &report)
{
    QList<Finding> findings;
    for (const QJsonValue &value : report.value(QStringLiteral("findings")).toArray()) {
        const QJsonObject finding = value.toObject();
        findings.append({finding.value(QStringLiteral("kind")).toString(),
                         finding.value(QStringLiteral("table")).toString(),
                         finding.value(QStringLiteral("column")).toString(),
                         finding.value(QStringLiteral("needed")).toString()});
    }
    return findings;
}

// Comparing two QList<Finding> in EXPECT_EQ needs this operator. It is found through the namespace
// of Finding, so it has to stay beside the type.
bool operator==(const Finding &a, const Finding &b)
{
    return a.kind == b.kind && a.table == b.table && a.column == b.column && a.needed == b.needed;
}

// GoogleTest calls this by name when a comparison fails; without it a finding would be printed as
// raw bytes.
void PrintTo(const Finding &finding, std::ostream *os)
{
    *os << QStringLiteral("%1 %2.%3 needs %4")
               .arg(finding.kind, finding.table, finding.column, finding.needed)
               .toStdString();
}

TEST_F(DatabaseCommand, CheckListsWhatTheSuitesDatabaseLacksInTextAndJson)
{
    // These two are expected in both cases and come first, in this order; the counter findings
    // follow by date.
    const QList<Finding> owned{{"missing-index", "REDEEM_SUB", "CHK_ID", "IX_REDEEM_SUB_CHK"},
                               {"missing-unique-key", "TEMP_REDEEMID", "BILL_DATE", "UQ_TEMP_REDEEMID_DATE"}};
    struct Case {
        const char *name;
        bool counterRows;
        QList<Finding> findings;
    };
    // The second case expects 2 + 3 = 5 findings. 2026/12/20 has a single row and the undated rows
    // belong to no date, so neither adds one.
    const Case cases[] = {
        {"the suite's sample", false, owned},
        {"with several counter rows of some dates", true,
         owned + QList<Finding>{{"several-counter-rows", "TEMP_REDEEMID", "2026/12/17", "1 row"},
                                {"several-counter-rows", "TEMP_REDEEMID", "2026/12/18", "1 row"},
                                {"several-counter-rows", "TEMP_REDEEMID", "2026/12/19", "1 row"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's database and the rows stay in it, so the case without
        // them must run first.
        if (c.counterRows)
            addCounterRows();

        ASSERT_EQ(run({"check-database", database(), "--json"}), 1) << err.toStdString();
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(out.toUtf8(), &error);
        // Parsing the whole output as one document also proves that nothing else is printed around
        // the JSON.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        EXPECT_EQ(json.object().value(QStringLiteral("database")).toString(), database());
        EXPECT_EQ(json.object().value(QStringLiteral("serves")), QJsonValue(false));
        EXPECT_EQ(findingsOf(json.object()), c.findings);
        // Kept for the plain run below, whose lines must be these texts in the same order.
        QStringList texts;
        for (const QJsonValue &finding : json.object().value(QStringLiteral("findings")).toArray())
            texts << finding.toObject().value(QStringLiteral("text")).toString();
        EXPECT_TRUE(texts.first().startsWith(QStringLiteral("REDEEM_SUB(CHK_ID): no index")))
            << texts.first().toStdString();

        // The text lists the same findings, one line each, and a closing line.
        ASSERT_EQ(run({"check-database", database()}), 1) << err.toStdString();
        QStringList lines = outLines();
        // One line per finding and the closing line: 3 lines for the first case, 6 for the second.
        // The assertion also guards takeLast against an empty list.
        ASSERT_EQ(lines.size(), c.findings.size() + 1) << out.toStdString();
        const QString closing = lines.takeLast();
        EXPECT_EQ(lines, texts);
        EXPECT_TRUE(closing.contains(QStringLiteral("%1 findings").arg(c.findings.size())))
            << closing.toStdString();
        EXPECT_TRUE(closing.contains(QStringLiteral("mends every one"))) << closing.toStdString();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
}

TEST_F(DatabaseCommand, UpgradeAddsTheIndexAndKeyAndMergesCounterRowsOnceThenHasNothingToDo)
{
    addCounterRows();
    // Confirms that writing and reading the rows round-trips, so a later difference can only come
    // from the command.
    ASSERT_EQ(counterRows(), counterRowsBefore);

    ASSERT_EQ(run({"upgrade-database", database()}), 0) << err.toStdString();
    // The closing line is taken off first; what remains must be exactly the statements, in the
    // order they run. The duplicates have to be gone before the unique index on BILL_DATE can be
    // created.
    QStringList lines = outLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeLast().startsWith(QStringLiteral("upgraded ") + database())) << out.toStdString();
    EXPECT_EQ(lines, upgradeStatements);
    EXPECT_EQ(counterRows(), counterRowsAfter);
    // Read from the system tables, because the printed statements alone don't prove that the
    // indexes were made.
    EXPECT_EQ(ownedIndexes(), bothOwnedIndexes);

    // The upgraded database must now pass the check in both output forms, which ties the two
    // commands to the same idea of what is needed.
    ASSERT_EQ(run({"check-database", database()}), 0) << out.toStdString() << err.toStdString();
    EXPECT_EQ(outLines(), QStringList{database() +
                                      QStringLiteral(" serves the module: every table and column it needs is "
                                                     "there, with its index, its unique key, one counter row "
                                                     "per date and every counter ahead of its date's stored "
                                                     "numbers.")});
    ASSERT_EQ(run({"check-database", database(), "--json"}), 0) << err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(report.value(QStringLiteral("serves")), QJsonValue(true));
    EXPECT_TRUE(report.value(QStringLiteral("findings")).toArray().isEmpty());

    // A second upgrade must find its own work done: one line of output, and the same rows and
    // indexes as after the first.
    ASSERT_EQ(run({"upgrade-database", database()}), 0) << err.toStdString();
    ASSERT_EQ(outLines().size(), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("nothing to do: "))) << out.toStdString();
    EXPECT_EQ(counterRows(), counterRowsAfter);
    EXPECT_EQ(ownedIndexes(), bothOwnedIndexes);
}

TEST_F(DatabaseCommand, DryRunPrintsTheUpgradesStatementsAndChangesNothing)
{
    addCounterRows();
    // The second pass starts from whatever the first left behind. Had the first dry run deleted a
    // row or made an index, the second would print fewer statements.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(run({"upgrade-database", database(), "--dry-run"}), 0) << err.toStdString();
        QStringList lines = outLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.takeLast().startsWith(QStringLiteral("dry run: nothing was changed")))
            << out.toStdString();
        EXPECT_EQ(lines, upgradeStatements);
        EXPECT_EQ(counterRows(), counterRowsBefore);
        EXPECT_TRUE(ownedIndexes().isEmpty()) << ownedIndexes().join(u'\n').toStdString();
    }
    // Exit code 1 shows that the findings are still there after two dry runs.
    EXPECT_EQ(run({"check-database", database()}), 1);
}

// The module's own schema already holds what the module owns.
class DatabaseCommandOnModuleSchema : public test::AdminCommandTest {};

// Covers the schema made by createModuleTables, with and without demo data. If that schema and the
// needs behind check-database drift apart, for instance when a column is added to one only, this
// test fails.
TEST_F(DatabaseCommandOnModuleSchema, ChecksCleanAndHasNothingToUpgrade)
{
    for (const schema::Contents contents : {schema::Contents::TablesOnly, schema::Contents::WithDemoData}) {
        SCOPED_TRACE(int(contents));
        // Declared inside the loop, so the second kind of contents gets a new database and not the
        // tables of the first.
        const testsupport::ThrowawayDatabase db;
        schema::createModuleTables(db.params(), contents);
        const QString database = db.params().database;
        for (const QStringList &arguments :
             {QStringList{"check-database", database}, QStringList{"check-database", database, "--json"},
              QStringList{"upgrade-database", database},
              QStringList{"upgrade-database", database, "--dry-run"}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            ASSERT_EQ(run(arguments), 0) << out.toStdString() << err.toStdString();
            // Tells the expected output by the command first: --dry-run also lands here, since
            // with nothing to do it prints the same message as a real upgrade.
            if (arguments.first() == u"upgrade-database")
                EXPECT_TRUE(out.startsWith(QStringLiteral("nothing to do: "))) << out.toStdString();
            else if (arguments.contains(QStringLiteral("--json")))
                EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("serves")),
                          QJsonValue(true))
                    << out.toStdString();
            else
                EXPECT_TRUE(out.contains(QStringLiteral(" serves the module"))) << out.toStdString();
        }
    }
}

// The site's column of printed cheque numbers is checked beside the rest:
// the one the host directory's Statement.ini names, or the one given.
TEST_F(DatabaseCommandOnModuleSchema, ChecksTheColumnOfPrintedChequeNumbers)
{
    const testsupport::ThrowawayDatabase db;
    schema::createModuleTables(db.params(), schema::Contents::TablesOnly);
    const QString database = db.params().database;
    // Two host directories: this one gets a Statement.ini that names a column, the other stays
    // empty.
    const QTemporaryDir naming;
    const QTemporaryDir silent;
    ASSERT_TRUE(naming.isValid() && silent.isValid());
    QFile settings(naming.filePath(QStringLiteral("Statement.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Cheques]\r\nNumberColumn=chk_no\r\n");
    // Closing writes the buffered text to disk; the command opens the file by itself and might
    // otherwise find it empty.
    settings.close();

    // With no column named anywhere the check passes. The file's chk_no is reported as CHK_NO, so
    // case doesn't matter. In the third case the option wins over the file: id is a column CHKPAY
    // has, so nothing is missing although the file still names chk_no. The fourth shows that the
    // option works without a file.
    struct Case {
        QStringList options;
        QString missing; // the column found missing; none when empty
    } const cases[] = {
        {{"--host-directory", silent.path()}, {}},
        {{"--host-directory", naming.path()}, "CHK_NO"},
        {{"--host-directory", naming.path(), "--cheque-number-column", "id"}, {}},
        {{"--host-directory", silent.path(), "--cheque-number-column", "CHK_NO"}, "CHK_NO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        // These cases only need exit code 0, as one finding would already make it 1.
        if (c.missing.isEmpty()) {
            EXPECT_EQ(run(QStringList{"check-database", database} + c.options), 0) << out.toStdString();
            continue;
        }
        ASSERT_EQ(run(QStringList{"check-database", database} + c.options), 1) << err.toStdString();
        EXPECT_TRUE(
            out.startsWith(QStringLiteral("CHKPAY.%1 is missing: Statement.ini names it").arg(c.missing)))
            << out.toStdString();
        ASSERT_EQ(run(QStringList{"check-database", database, "--json"} + c.options), 1);
        const QJsonArray findings =
            QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("findings")).toArray();
        // The tables come from the module's own schema, so the missing column must be the only
        // finding.
        ASSERT_EQ(findings.size(), 1) << out.toStdString();
        EXPECT_EQ(findings.first().toObject().value(QStringLiteral("column")), QJsonValue(c.missing));
    }
    EXPECT_NE(run({"upgrade-database", database, "--cheque-number-column", "CHK_NO"}), 0)
        << "only check-database takes it";
}

// When a table of the suite lacks something, the upgrade must refuse as a whole, before it prints
// or runs any statement, even though the counter rows, index and key it could add are wanting too.
TEST_F(DatabaseCommand, UpgradeRefusesWhenTheSuitesTablesFallShortAndChangesNothing)
{
    struct Case {
        const char *name;
        QString alteration;
        QString finding;
    };
    // Each alteration leaves one shortfall. The bank name is dropped and added again because
    // Firebird doesn't shorten a VARCHAR in place; the new column holds 10 bytes, which the
    // finding must say.
    const Case cases[] = {
        {"a line without CHECKED", "ALTER TABLE REDEEM_SUB DROP CHECKED",
         "REDEEM_SUB.CHECKED: column missing"},
        {"a narrower bank name",
         "ALTER TABLE REDEEM_MASTER DROP BANK_NAME;\n"
         "ALTER TABLE REDEEM_MASTER ADD BANK_NAME VARCHAR(10) CHARACTER SET NONE;",
         "REDEEM_MASTER.BANK_NAME: VARCHAR(10) holds 10 bytes"},
        // Whether a counter is behind the stored numbers is not asked then.
        {"a header without its number", "ALTER TABLE REDEEM_MASTER DROP MASTERBILLID",
         "REDEEM_MASTER.MASTERBILLID: column missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a suite database of its own, short in one way only.
        testsupport::ThrowawayDatabase shortDb;
        // The suite's sample rows are not loaded here; the counter rows alone give the upgrade
        // something it could have changed.
        testsupport::createSuiteTables(shortDb.params());
        addCounterRowsTo(shortDb.params());
        // The script needs a terminator after each statement. The entry with two statements
        // already ends in one, so it is added only where it is missing.
        shortDb.runScript(c.alteration.endsWith(u';') ? c.alteration : c.alteration + u';');
        const QString shortDatabase = shortDb.params().database;

        ASSERT_EQ(run({"check-database", shortDatabase}), 1) << err.toStdString();
        EXPECT_TRUE(out.contains(c.finding)) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("in the suite's own tables"))) << out.toStdString();

        // The empty string stands for a real upgrade. It must not be passed on as an argument,
        // where it would count as an extra one, so it is only added when it has text.
        for (const char *dryRun : {"", "--dry-run"}) {
            SCOPED_TRACE(dryRun);
            QStringList arguments{"upgrade-database", shortDatabase};
            if (*dryRun)
                arguments << QString::fromLatin1(dryRun);
            ASSERT_EQ(run(arguments), 1) << out.toStdString();
            // No statements appear here, unlike in an upgrade that fails part way, because the
            // refusal comes before the first of them.
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            EXPECT_TRUE(err.contains(c.finding)) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("the suite's own tables, which the module never alters")))
                << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("Nothing was changed."))) << err.toStdString();
            // Not the counter rows, the index or the key either, which alone
            // it could have mended.
            EXPECT_EQ(counterRowsOf(shortDb.params()), counterRowsBefore);
            EXPECT_TRUE(ownedIndexesOf(shortDb.params()).isEmpty());
        }
    }
}

// The counter rows are merged and both indexes made in one transaction: when
// the last statement fails, the deletes and the first index are undone.
TEST_F(DatabaseCommand, AnUpgradeThatFailsPartWayLeavesTheDatabaseAsItWas)
{
    addCounterRows();
    // An index of another table that already holds the counter key's name:
    // the unique key cannot be made under it.
    db.runScript(
        QStringLiteral("CREATE INDEX %1 ON ACC_MAST (MASTERBILLID);").arg(cashing::counterKey().name));

    ASSERT_EQ(run({"upgrade-database", database()}), 1) << out.toStdString();
    // The statements are printed up to and including the one that failed, and no closing line
    // follows them.
    EXPECT_EQ(outLines(), upgradeStatements);
    EXPECT_TRUE(err.contains(QStringLiteral("rolled back; nothing was changed"))) << err.toStdString();
    EXPECT_EQ(counterRows(), counterRowsBefore);
    // The only index left is the one this test made, on ACC_MAST. IX_REDEEM_SUB_CHK is absent
    // although its statement ran before the failing one, which shows that the rollback covers
    // index creation as well as the deletes.
    EXPECT_EQ(ownedIndexes(), QStringList{"UQ_TEMP_REDEEMID_DATE on ACC_MAST(MASTERBILLID)"});
}

// A clerk's save that has written lines and not yet committed holds
// REDEEM_SUB: the index cannot be built under it.
TEST_F(DatabaseCommand, AnUpgradeWhileAClerkWorksInTheTablesSaysSoAndChangesNothing)
{
    addCounterRows();
    // The clerk needs a connection of its own, and the transaction must stay open while the
    // command runs; committing or ending it earlier would free REDEEM_SUB and let the upgrade
    // through.
    sql::Connection clerk(db.params());
    sql::Transaction save(clerk);
    save.execute(
        QStringLiteral("INSERT INTO REDEEM_SUB (MASTERBILLID, CHK_ID) VALUES (:MASTERBILLID, :CHK_ID)"),
        {{"MASTERBILLID", "202612170001"}, {"CHK_ID", 501}});

    ASSERT_EQ(run({"upgrade-database", database()}), 1) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("when no clerk is working"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Nothing was changed."))) << err.toStdString();
    // Ends the clerk's work before the database is inspected, so that what is read below is the
    // committed state the upgrade left.
    save.rollback();
    EXPECT_EQ(counterRows(), counterRowsBefore);
    EXPECT_TRUE(ownedIndexes().isEmpty()) << ownedIndexes().join(u'\n').toStdString();
}

// No password from the environment ever reaches the output.
TEST_F(DatabaseCommand, ADatabaseThatCannotBeReachedFailsWithTheErrorAndNoPassword)
{
    // A distinctive value, so that finding it in the output can't be a coincidence.
    const QByteArray password = QByteArrayLiteral("pw-Never-Printed-7");
    const QByteArray earlier = qgetenv("REDEEM_DB_PASSWORD");
    // qgetenv returns an empty array both for an unset variable and for an empty one. This flag
    // keeps the two apart for the restore at the end.
    const bool hadPassword = qEnvironmentVariableIsSet("REDEEM_DB_PASSWORD");
    qputenv("REDEEM_DB_PASSWORD", password);
    // The random name makes sure no such database exists, while the directory does, so the failure
    // is about the file itself.
    const QString missing = testsupport::embeddedTestDirectory() +
                            QStringLiteral("/absent-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    for (const QStringList &arguments :
         {QStringList{"check-database", missing}, QStringList{"check-database", missing, "--json"},
          QStringList{"upgrade-database", missing}, QStringList{"upgrade-database", missing, "--dry-run"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(run(arguments), 1);
        // Holds for --json too: a failure to connect goes to the error stream as text, and a
        // script gets no partial document.
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.contains(missing)) << err.toStdString();
        EXPECT_FALSE(out.contains(QString::fromLatin1(password)));
        EXPECT_FALSE(err.contains(QString::fromLatin1(password)));
    }
    // The environment belongs to the whole test process, so later tests would otherwise connect
    // with this password. The checks above are all EXPECT, which doesn't return early, so this
    // code is reached when one of them fails.
    if (hadPassword)
        qputenv("REDEEM_DB_PASSWORD", earlier);
    else
        qunsetenv("REDEEM_DB_PASSWORD");
}

TEST_F(DatabaseCommand, AWrongCommandLineIsExitCodeTwoAndTouchesNothing)
{
    addCounterRows();
    const QString file = database();
    // In turn: no database, one argument too many, an option that belongs to the other command, an
    // unknown option, --user without a name or with an empty one, and an option where the database
    // is missing. Most name a real database that needs upgrading, so a command that ran in spite
    // of the error would leave a trace.
    const QList<QStringList> cases{
        {"check-database"},
        {"upgrade-database"},
        {"check-database", file, file},
        {"upgrade-database", file, "extra"},
        {"check-database", file, "--dry-run"},
        {"upgrade-database", file, "--json"},
        {"check-database", file, "--verbose"},
        {"upgrade-database", file, "--user"},
        {"upgrade-database", file, "--user", ""},
        {"check-database", "--json"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(run(arguments), 2);
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("usage: redeem-admin"))) << err.toStdString();
    }
    // Checked once after all cases, since the rows and indexes would keep a change made by any of
    // them.
    EXPECT_EQ(counterRows(), counterRowsBefore);
    EXPECT_TRUE(ownedIndexes().isEmpty());
}

// Sets up no database, as the help text doesn't need one.
class DatabaseCommandUsage : public test::AdminCommandTest {};

TEST_F(DatabaseCommandUsage, NamesBothCommandsAndWarnsThatIndexingNeedsTheTablesFree)
{
    ASSERT_EQ(run({"help"}), 0);
    // The first two texts pin the options each command accepts; the last is the same wording the
    // upgrade uses when it finds a table in use.
    for (const char *text : {"check-database DATABASE [--user NAME] [--json]",
                             "upgrade-database DATABASE [--user NAME] [--dry-run]", "no clerk is working"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(text))) << text;
}

} // namespace
