// Fetching a large result through the embedded engine: 100,000 rows of 15
// columns (texts with Chinese, amounts, counts), whole and row by row. The
// goal is about half a second for the whole result.

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/script.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace redeem;

namespace {

// Must match the joins in the script: N is A * 10000 + B * 1000 + C * 100 + E * 10 + F, from 0 to
// 99,999. The digits 0, 0, 1, 2, 3 give row 123, whose CHK_ID is 'CHK0000123'.
constexpr int rowCount = 100000;

// Ten digits joined five times make the rows in one statement.
const char *const schema = R"(create table DIGITS (D integer);
insert into DIGITS select 0 from RDB$DATABASE union all select 1 from RDB$DATABASE
  union all select 2 from RDB$DATABASE union all select 3 from RDB$DATABASE
  union all select 4 from RDB$DATABASE union all select 5 from RDB$DATABASE
  union all select 6 from RDB$DATABASE union all select 7 from RDB$DATABASE
  union all select 8 from RDB$DATABASE union all select 9 from RDB$DATABASE;
create table NOTES (ID integer, CHK_ID varchar(20), ACNT_ID varchar(20), ACNT_NO varchar(20),
  BANK_NAME varchar(50), PROVIDER_ID varchar(10), PROVIDER_NAME varchar(50), EXPDATE varchar(10),
  ADVDATE varchar(10), AMOUNT double precision, CURRAMT double precision, RATE double precision,
  TOTAL double precision, CHK_TYPE integer, COPIES integer);
insert into NOTES
  select N, 'CHK' || lpad(N, 7, '0'), 'ACNT' || mod(N, 20), '0123-456-' || mod(N, 1000),
    '第一商業銀行' || mod(N, 7), 'P' || mod(N, 500), '廠商名稱有限公司' || mod(N, 500),
    '2024/03/' || lpad(mod(N, 28) + 1, 2, '0'), '2024/04/' || lpad(mod(N, 28) + 1, 2, '0'),
    N * 1.5, N * 1.25, 1.0, N * 3.0, mod(N, 2), mod(N, 5)
  from (select A.D * 10000 + B.D * 1000 + C.D * 100 + E.D * 10 + F.D as N
        from DIGITS A, DIGITS B, DIGITS C, DIGITS E, DIGITS F);
)";

// One database for every benchmark of the run.
struct NotesDatabase {
    NotesDatabase()
    {
        params.database = directory.filePath(QStringLiteral("bench.fdb"));
        params.user = QStringLiteral("SYSDBA");
        sql::createDatabase(params, QStringLiteral("NONE"), sql::PageWrites::Buffered);
        sql::Connection connection(params);
        // The script holds Chinese literals, so its bytes must be decoded as UTF-8.
        sql::runScript(connection, QString::fromUtf8(schema));
    }

    // Holds the database file and removes it when this object is destroyed, at the end of the
    // program.
    QTemporaryDir directory;
    sql::ConnectionParams params;
};

const sql::ConnectionParams &notes()
{
    // Built on the first call and then shared, since the library may call a benchmark function
    // several times to settle on its iteration count. Both benchmarks call this before their loop,
    // so making the rows is not timed.
    static const auto database = std::make_unique<NotesDatabase>();
    return database->params;
}

const QString selectAll = QStringLiteral("select * from NOTES");

void wholeResult(benchmark::State &state)
{
    sql::Connection connection(notes());
    for (auto _ : state) {
        // The table is freed at the end of each turn, so the time covers building and freeing it
        // as well as fetching.
        const data::RecordTable table = connection.query(selectAll);
        if (table.rows.size() != rowCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(table.rows.data());
    }
    // Yields rows per second: 10 iterations count as 1,000,000 rows.
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void rowByRow(benchmark::State &state)
{
    sql::Connection connection(notes());
    for (auto _ : state) {
        // Opened anew in each turn, so that running the statement is timed here as it is for the
        // whole result.
        sql::Cursor cursor = connection.open(selectAll);
        qint64 rows = 0;
        while (cursor.next()) {
            // Keeps the compiler from dropping the access to a row nobody else uses.
            benchmark::DoNotOptimize(cursor.row().data());
            ++rows;
        }
        if (rows != rowCount)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

} // namespace

// Wall-clock time is used, so waiting for the disk counts and not only processor time.
BENCHMARK(wholeResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rowByRow)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
