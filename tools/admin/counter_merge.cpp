#include "admin/counter_merge.h"

#include "cashing/database_check.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/transaction.h"

#include <QStringList>

namespace redeem::admin {
namespace {

// Every column of the counter rows of the dates that have several, as the
// table is in the database, after the row's key. Firebird 3 writes no bytes
// as hex but a UUID's: the key (8 bytes of a table's row) is read as the
// first half of the UUID made of it twice. The dates are met in a join: a
// subquery under IN would group the whole table again for every row. The
// rows of a date come ordered by LAST_ID, the highest last, and alike ones
// as they are stored.
const QString severalRowsStatement =
    QStringLiteral("select uuid_to_char(cast(T.RDB$DB_KEY as char(8) character set octets) ||\n"
                   "                    cast(T.RDB$DB_KEY as char(8) character set octets)) as ROW_KEY, T.*\n"
                   "from TEMP_REDEEMID T\n"
                   "join (select BILL_DATE from TEMP_REDEEMID where BILL_DATE is not null\n"
                   "      group by BILL_DATE having count(*) > 1) D on D.BILL_DATE = T.BILL_DATE\n"
                   "order by T.BILL_DATE, T.LAST_ID nulls first, T.RDB$DB_KEY");

const QString deleteStatement = QStringLiteral("DELETE FROM TEMP_REDEEMID WHERE RDB$DB_KEY = :ROW_KEY");

constexpr qsizetype keyColumn = 0;
constexpr qsizetype keyBytes = 8;

struct CounterRow {
    QByteArray key;
    // Every column of the table, in its order.
    QList<QVariant> values;
};

struct DateRows {
    QString date;
    QList<CounterRow> rows;
};

// The rows as they were read: the table's column names and the rows of
// each date.
struct SeveralRows {
    QStringList columns;
    qsizetype lastId = -1;
    QList<DateRows> dates;
};

SeveralRows readSeveralRows(sql::Transaction &transaction)
{
    const data::RecordTable found = transaction.query(severalRowsStatement);
    SeveralRows several;
    for (qsizetype i = keyColumn + 1; i < found.fields.size(); ++i)
        several.columns << found.fields[i].name;
    several.lastId = several.columns.indexOf(QStringLiteral("LAST_ID"));
    const qsizetype date = several.columns.indexOf(QStringLiteral("BILL_DATE"));
    for (const QList<QVariant> &row : found.rows) {
        CounterRow counter{
            QByteArray::fromHex(data::heldText(row[keyColumn]).remove(u'-').toLatin1()).left(keyBytes),
            row.mid(keyColumn + 1)};
        const QString rowDate = data::heldText(counter.values[date]);
        if (several.dates.isEmpty() || several.dates.last().date != rowDate)
            several.dates.append({rowDate, {}});
        several.dates.last().rows.append(std::move(counter));
    }
    return several;
}

QString rowText(const SeveralRows &several, const CounterRow &row)
{
    QStringList columns;
    for (qsizetype i = 0; i < several.columns.size(); ++i)
        columns << several.columns[i] + QStringLiteral(" = ") + sqlLiteral(row.values[i]);
    return columns.join(QStringLiteral(", "));
}

bool agreeButLastId(const SeveralRows &several, const DateRows &date)
{
    const QList<QVariant> &first = date.rows.first().values;
    for (const CounterRow &row : date.rows)
        for (qsizetype i = 0; i < row.values.size(); ++i)
            if (i != several.lastId && row.values[i] != first[i])
                return false;
    return true;
}

Error differingRows(const QString &database, const SeveralRows &several, const QList<const DateRows *> &dates)
{
    QStringList lines{
        QStringLiteral("%1: TEMP_REDEEMID holds counter rows of one date that differ in more than "
                       "LAST_ID; %2 merges only rows that agree in every other column, and cannot "
                       "tell which of these to keep:")
            .arg(database, QString::fromLatin1(cashing::upgradeCommand))};
    for (const DateRows *date : dates) {
        lines << QStringLiteral("  %1:").arg(date->date);
        for (const CounterRow &row : date->rows)
            lines << QStringLiteral("    ") + rowText(several, row);
    }
    lines << QStringLiteral(
                 "Keep one row of each of these dates, holding the highest LAST_ID of its rows, and "
                 "delete the others (with isql-fb, for example), then run %1 again. Nothing was "
                 "changed.")
                 .arg(QString::fromLatin1(cashing::upgradeCommand));
    return Error(lines.join(u'\n'));
}

} // namespace

QList<UpgradeStep> counterMergeSteps(sql::Transaction &transaction, const QString &database)
{
    const SeveralRows several = readSeveralRows(transaction);
    QList<const DateRows *> differing;
    for (const DateRows &date : several.dates)
        if (!agreeButLastId(several, date))
            differing.append(&date);
    if (!differing.isEmpty())
        throw differingRows(database, several, differing);

    QList<UpgradeStep> steps;
    for (const DateRows &date : several.dates)
        // The last row holds the highest LAST_ID, and so does the date's
        // counter once the others are gone.
        for (qsizetype i = 0; i + 1 < date.rows.size(); ++i)
            steps.append({deleteStatement,
                          {{"ROW_KEY", date.rows[i].key}},
                          QStringLiteral("deletes the row ") + rowText(several, date.rows[i])});
    return steps;
}

} // namespace redeem::admin
