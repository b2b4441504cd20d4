/*
 * Compares the connected database with the module's list of needs and returns each shortfall as a
 * finding. Column declarations are read from Firebird's system tables and compared first; the
 * index and counter checks then consult those findings, because they query columns that must
 * exist. The counter checks read the data itself: one looks for dates with several rows, the other
 * joins the counters with the stored document numbers. Nothing here writes to the database.
 */
#include "cashing/database_check.h"

#include "cashing/database_needs.h"
#include "platform/data/field_value.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"

#include <QHash>

#include <algorithm>

namespace redeem::cashing {
namespace {

using Kind = DatabaseFinding::Kind;

// Firebird's codes for a column's type (RDB$FIELDS.RDB$FIELD_TYPE).
enum FieldType {
    Smallint = 7,
    Integer = 8,
    Float = 10,
    Char = 14,
    Bigint = 16,
    Double = 27,
    Varchar = 37,
    Blob = 261,
};

// A column as the database declares it.
struct Declared {
    int type = 0;
    int subType = 0;
    // Zero or negative: -2 means two decimal places.
    int scale = 0;
    int precision = 0;
    // For texts: how many bytes it holds whatever the characters. A column
    // of a multi-byte character set holds its length in characters, and
    // every character of a Big5 text is at least one byte.
    int bytes = 0;
    // The type in words, made by typeName from the numbers above, so it can be filled only after
    // them.
    QString name;
};

// Makes the list for an SQL "in": prefix "T" and count 3 give ":T0,:T1,:T2". tableNames must
// number its parameters the same way.
QString placeholders(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(u',');
}

// The values for placeholders of the same prefix; the keys carry no colon, so the first table is
// bound as "T0".
sql::Params tableNames(const QString &prefix, const QStringList &tables)
{
    sql::Params params;
    for (qsizetype i = 0; i < tables.size(); ++i)
        params.set(prefix + QString::number(i), tables[i]);
    return params;
}

QStringList neededTableNames()
{
    QStringList names;
    for (const TableNeed &table : neededTables())
        names << table.name;
    return names;
}

// System tables leave fields NULL where they do not apply, such as the precision of a text; those
// read as 0. A NULL unique flag thereby reads as not unique.
int number(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}

QString typeName(const Declared &column)
{
    // Firebird stores exact decimals in integer types with a negative scale, so this test must
    // come before the switch, which would call them plain integers. Type 8 with sub-type 1,
    // precision 9 and scale -2 becomes "NUMERIC(9,2)".
    if (column.scale < 0 && (column.type == Smallint || column.type == Integer || column.type == Bigint))
        return QStringLiteral("%1(%2,%3)")
            .arg(column.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(column.precision)
            .arg(-column.scale);
    switch (column.type) {
    case Smallint:
        return QStringLiteral("SMALLINT");
    case Integer:
        return QStringLiteral("INTEGER");
    case Bigint:
        return QStringLiteral("BIGINT");
    case Float:
        return QStringLiteral("FLOAT");
    case Double:
        return QStringLiteral("DOUBLE PRECISION");
    case Char:
        return QStringLiteral("CHAR(%1)").arg(column.bytes);
    case Varchar:
        return QStringLiteral("VARCHAR(%1)").arg(column.bytes);
    case Blob:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(column.subType);
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 23:
        return QStringLiteral("BOOLEAN");
    // A type without a name here still gets a readable finding, with its code in place of a name.
    default:
        return QStringLiteral("type %1").arg(column.type);
    }
}

// The declared columns of the needed tables that exist, by table and column.
QHash<QString, QHash<QString, Declared>> declaredColumns(sql::Connection &connection)
{
    const QStringList tables = neededTableNames();
    // A column's type stands in the RDB$FIELDS row its RDB$FIELD_SOURCE names, hence the join. The
    // last value is the length in characters where there is one, otherwise the length in bytes.
    const data::RecordTable found = connection.query(
        QStringLiteral("select trim(RF.RDB$RELATION_NAME), trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE,\n"
                       "  F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION,\n"
                       "  coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH)\n"
                       "from RDB$RELATION_FIELDS RF\n"
                       "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                       "where RF.RDB$RELATION_NAME in (%1)")
            .arg(placeholders(QStringLiteral("T"), tables.size())),
        tableNames(QStringLiteral("T"), tables));
    QHash<QString, QHash<QString, Declared>> declared;
    for (const QList<QVariant> &row : found.rows) {
        // Filled by position: the order of the selected values from the third on must match the
        // order of Declared's members.
        Declared column{number(row[2]), number(row[3]), number(row[4]), number(row[5]), number(row[6]), {}};
        column.name = typeName(column);
        // The outer entry comes into being with a table's first column, so a table that returned
        // no rows has none. columnFindings takes that absence as a missing table.
        declared[data::heldText(row[0])].insert(data::heldText(row[1]), column);
    }
    return declared;
}

// The scale decides: NUMERIC(9,2) has an integer type but is not whole, while NUMERIC(9,0) is.
bool isWhole(const Declared &column)
{
    return (column.type == Smallint || column.type == Integer || column.type == Bigint) && column.scale == 0;
}

// Unlike isWhole this ignores the scale, so decimals count as numbers too.
bool isNumber(const Declared &column)
{
    return column.type == Smallint || column.type == Integer || column.type == Bigint ||
           column.type == Float || column.type == Double;
}

// For findings about one column; the text is put behind "TABLE.COLUMN: ", so callers pass only
// what comes after it.
DatabaseFinding finding(Kind kind, const QString &table, const QString &column, const QString &found,
                        const QString &needed, const QString &text)
{
    return {kind, table, column, found, needed, QStringLiteral("%1.%2: %3").arg(table, column, text)};
}

// How one declared column falls short of the need, if it does.
std::optional<DatabaseFinding> compare(const QString &table, const ColumnNeed &need, const Declared &column)
{
    // The kind is tested before the width, and at most one finding comes back. Width matters only
    // for columns the module writes; one it merely reads passes at any width once the kind fits.
    const QString needed = declaredType(need);
    const auto otherKind = [&](const char *what) {
        return finding(Kind::OtherKind, table, need.name, column.name, needed,
                       QStringLiteral("%1, but the module %2 %3 (%4)")
                           .arg(column.name, need.written ? QStringLiteral("writes") : QStringLiteral("reads"),
                                QString::fromLatin1(what), needed));
    };
    const auto narrower = [&](const QString &why) {
        return finding(Kind::Narrower, table, need.name, column.name, needed,
                       QStringLiteral("%1 %2 (%3)").arg(column.name, why, needed));
    };
    switch (need.kind) {
    case ColumnKind::Text:
        if (column.type != Varchar && column.type != Char)
            return otherKind("a text");
        // The measure is what the module writes, not the width its schema declares. FORM_NAME is
        // declared with 50 bytes but receives the 10 of "FormRedeem", so a VARCHAR(30) passes and
        // a VARCHAR(8) does not.
        if (need.written && column.bytes < need.writtenWidth)
            return narrower(QStringLiteral("holds %1 bytes, narrower than the %2 bytes the module writes")
                                .arg(column.bytes)
                                .arg(need.writtenWidth));
        return std::nullopt;
    case ColumnKind::Float:
        // Any numeric type will do for reading an amount; the two tests below apply to writing.
        if (!isNumber(column))
            return otherKind("an amount");
        if (need.written && column.type == Float)
            return narrower(
                QStringLiteral("keeps 7 significant digits, narrower than the 15 the module writes"));
        // FLOAT is dealt with above, so what remains besides DOUBLE PRECISION is an integer type,
        // with or without a scale. Negating the scale gives the decimal places: 2 for
        // NUMERIC(15,2), 0 for INTEGER.
        if (need.written && column.type != Double)
            return narrower(QStringLiteral("keeps %1 decimal places, narrower than the 15 significant digits "
                                           "the module writes")
                                .arg(-column.scale));
        return std::nullopt;
    case ColumnKind::Integer:
        if (!isWhole(column))
            return otherKind("a whole number");
        // BIGINT passes, since it holds whatever an INTEGER does.
        if (need.written && column.type == Smallint)
            return narrower(QStringLiteral("holds numbers up to 32767, narrower than the module's INTEGER"));
        return std::nullopt;
    }
    return std::nullopt;
}

// The active indexes of `table` with their columns in order.
QList<std::pair<bool, QStringList>> indexesOf(sql::Connection &connection, const QString &table)
{
    // The loop below depends on this order: it keeps the rows of one index together and its
    // columns in key order. A NULL inactive flag counts as active, and indexes on expressions are
    // left out because they are not on a plain column.
    const data::RecordTable found = connection.query(
        QStringLiteral("select trim(I.RDB$INDEX_NAME), I.RDB$UNIQUE_FLAG, trim(S.RDB$FIELD_NAME)\n"
                       "from RDB$INDICES I\n"
                       "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME\n"
                       "where I.RDB$RELATION_NAME = :TABLE_NAME and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0\n"
                       "  and I.RDB$EXPRESSION_BLR is null\n"
                       "order by I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
        {{"TABLE_NAME", table}});
    QList<std::pair<bool, QStringList>> indexes;
    QString current;
    for (const QList<QVariant> &row : found.rows) {
        const QString name = data::heldText(row[0]);
        // A change of name starts the next index. The test for an empty list covers the first row,
        // whose name has no predecessor to differ from, so that last() below has an entry to work
        // on.
        if (name != current || indexes.isEmpty()) {
            indexes.append(std::make_pair(number(row[1]) == 1, QStringList()));
            current = name;
        }
        indexes.last().second << data::heldText(row[2]);
    }
    return indexes;
}

// An index that serves the look-up: its first column is the one looked up.
// A unique key must hold exactly that column.
bool hasIndex(sql::Connection &connection, const OwnedIndex &owned)
{
    for (const auto &[unique, columns] : indexesOf(connection, owned.table)) {
        // The index's own name is not compared, so an equivalent one under another name is enough.
        // A unique key over BILL_DATE and a second column would not do, as it admits two rows of
        // one date. For a plain look-up, an index over CHK_ID and further columns serves, and so
        // does a unique one.
        if (owned.unique ? unique && columns == QStringList{owned.column} : columns.value(0) == owned.column)
            return true;
    }
    return false;
}

// The finding's needed value is the name of the index, not a type, and its found value stays
// empty.
std::optional<DatabaseFinding> missingIndex(sql::Connection &connection, const OwnedIndex &owned)
{
    if (hasIndex(connection, owned))
        return std::nullopt;
    const QString what = owned.unique ? QStringLiteral("no unique key") : QStringLiteral("no index");
    return DatabaseFinding{owned.unique ? Kind::MissingUniqueKey : Kind::MissingIndex,
                           owned.table,
                           owned.column,
                           {},
                           owned.name,
                           QStringLiteral("%1(%2): %3; %4 (%5 adds %6)")
                               .arg(owned.table, owned.column, what, owned.purpose,
                                    QString::fromLatin1(upgradeCommand), owned.name)};
}

QList<DatabaseFinding> severalCounterRows(sql::Connection &connection)
{
    // Rows without a date are no date's counter: no document is numbered
    // from them, and a unique key admits them, so they are left alone.
    const data::RecordTable found =
        connection.query(QStringLiteral("select BILL_DATE, count(*) from TEMP_REDEEMID\n"
                                        "where BILL_DATE is not null\n"
                                        "group by BILL_DATE having count(*) > 1 order by BILL_DATE"));
    QList<DatabaseFinding> findings;
    // The date takes the place of the column in the finding. The plural "rows" fits, because the
    // statement returns only dates with more than one.
    for (const QList<QVariant> &row : found.rows) {
        const QString date = data::heldText(row[0]);
        const QString rows = QStringLiteral("%1 rows").arg(row[1].toLongLong());
        findings.append(DatabaseFinding{
            Kind::SeveralCounterRows, QStringLiteral("TEMP_REDEEMID"), date, rows, QStringLiteral("1 row"),
            QStringLiteral("TEMP_REDEEMID: the date %1 has %2 counter rows, so no document of that "
                           "date can be numbered (%3 merges them when they agree in every column "
                           "but LAST_ID)")
                .arg(date)
                .arg(row[1].toLongLong())
                .arg(QString::fromLatin1(upgradeCommand))});
    }
    return findings;
}

// The highest sequence of each date among the stored numbers, beside the
// highest LAST_ID of the date's counter rows (NULL read as 0, as numbering
// reads it). A number counts when what follows its eight date digits is all
// digits, blanks that pad a CHAR column aside (in dates too); a sequence of
// more digits than a BIGINT holds is beyond every counter and is passed
// over. The stored numbers are read once, grouped by their date digits, and
// met with the counters in one join.
const QString countersBehindStatement = QStringLiteral(
    "select C.BILL_DATE, C.LAST_ID, S.HIGHEST\n"
    "from (select trim(trailing from BILL_DATE) as BILL_DATE, max(LAST_ID) as LAST_ID,\n"
    "        max(coalesce(LAST_ID, 0)) as NEXT_ID\n"
    "      from TEMP_REDEEMID where trim(trailing from BILL_DATE) similar to '[0-9]{4}/[0-9]{2}/[0-9]{2}'\n"
    "      group by 1) C\n"
    "join (select left(BILLID, 8) as DATE_DIGITS, max(cast(substring(BILLID from 9) as bigint)) as HIGHEST\n"
    "      from (select trim(trailing from MASTERBILLID) as BILLID from REDEEM_MASTER)\n"
    "      where BILLID similar to '[0-9]{9,26}' group by 1) S\n"
    "  on S.DATE_DIGITS = left(C.BILL_DATE, 4) || substring(C.BILL_DATE from 6 for 2) ||\n"
    "                     substring(C.BILL_DATE from 9 for 2)\n"
    "where C.NEXT_ID <= S.HIGHEST\n"
    "order by C.BILL_DATE");

// Turns each counter that is behind into a finding with the value it needs. LAST_ID is the
// sequence the next document gets, so it must be one above the highest stored: with 4 stored, a
// LAST_ID of 4 is behind and 5 is needed.
QList<DatabaseFinding> behindFindings(sql::Connection &connection)
{
    // countersBehind works on a transaction, so one is opened for this single read and committed
    // before the findings are built.
    sql::Transaction reading(connection);
    const QList<CounterBehind> behind = countersBehind(reading);
    reading.commit();
    QList<DatabaseFinding> findings;
    for (const CounterBehind &counter : behind) {
        // NULL is shown as such, although the comparison in the statement counted it as 0, so the
        // administrator sees what the row really holds.
        const QString lastId =
            counter.lastId.isNull() ? QStringLiteral("NULL") : data::heldText(counter.lastId);
        findings.append(DatabaseFinding{
            Kind::CounterBehind, QStringLiteral("TEMP_REDEEMID"), counter.date,
            QStringLiteral("LAST_ID %1").arg(lastId),
            QStringLiteral("LAST_ID %1").arg(counter.highestStored + 1),
            QStringLiteral(
                "TEMP_REDEEMID: the counter of %1 is behind its stored documents: its LAST_ID is %2, "
                "but REDEEM_MASTER holds numbers of that date up to the sequence %3, so a new "
                "document of that date would take a stored number (%4 raises it to %5)")
                .arg(counter.date, lastId)
                .arg(counter.highestStored)
                .arg(QString::fromLatin1(upgradeCommand))
                .arg(counter.highestStored + 1)});
    }
    return findings;
}

// Walks the needs rather than the database, so extra columns go unnoticed and findings keep the
// order of neededTables. With missingOnly set, columns that exist are not compared for kind or
// width.
QList<DatabaseFinding> columnFindings(sql::Connection &connection, bool missingOnly)
{
    const QHash<QString, QHash<QString, Declared>> declared = declaredColumns(connection);
    QList<DatabaseFinding> findings;
    for (const TableNeed &table : neededTables()) {
        const auto columns = declared.constFind(table.name);
        if (columns == declared.constEnd()) {
            findings.append(DatabaseFinding{Kind::MissingTable, table.name, {}, {}, {},
                                            QStringLiteral("%1: table missing").arg(table.name)});
            // A missing table yields this one finding and none for its columns; lacks relies on
            // that rule.
            continue;
        }
        for (const ColumnNeed &need : table.columns) {
            const auto column = columns->constFind(need.name);
            if (column == columns->constEnd())
                findings.append(finding(Kind::MissingColumn, table.name, need.name, {}, declaredType(need),
                                        QStringLiteral("column missing (the module %1 %2)")
                                            .arg(need.written ? QStringLiteral("writes")
                                                              : QStringLiteral("reads"),
                                                 declaredType(need))));
            else if (!missingOnly)
                if (std::optional<DatabaseFinding> shortfall = compare(table.name, need, *column))
                    findings.append(*shortfall);
        }
    }
    return findings;
}

// A missing table answers for whichever of its columns is asked about, because columnFindings does
// not list them singly.
bool lacks(const QList<DatabaseFinding> &findings, const QString &table, const QString &column)
{
    for (const DatabaseFinding &finding : findings)
        if (finding.table == table && (finding.kind == Kind::MissingTable ||
                                       (finding.kind == Kind::MissingColumn && finding.column == column)))
            return true;
    return false;
}

// Whether the column is there and of the kind the module reads it as.
bool readable(const QList<DatabaseFinding> &findings, const QString &table, const QString &column)
{
    return !lacks(findings, table, column) &&
           std::none_of(findings.cbegin(), findings.cend(), [&](const DatabaseFinding &finding) {
               // A column that is merely too narrow stays readable; only the wrong kind rules it
               // out, since the statement on it could then fail.
               return finding.kind == Kind::OtherKind && finding.table == table && finding.column == column;
           });
}

} // namespace

// The kinds about tables and columns answer false: their findings stay until someone changes the
// declarations.
bool DatabaseFinding::upgradeMends() const
{
    return kind == Kind::MissingIndex || kind == Kind::MissingUniqueKey || kind == Kind::SeveralCounterRows ||
           kind == Kind::CounterBehind;
}

// Scripts depend on these words, so an existing one must not change. The switch has no default,
// which lets the compiler warn when a new kind lacks its name.
QString DatabaseFinding::kindName() const
{
    switch (kind) {
    case Kind::MissingTable:
        return QStringLiteral("missing-table");
    case Kind::MissingColumn:
        return QStringLiteral("missing-column");
    case Kind::OtherKind:
        return QStringLiteral("other-kind");
    case Kind::Narrower:
        return QStringLiteral("narrower");
    case Kind::MissingIndex:
        return QStringLiteral("missing-index");
    case Kind::MissingUniqueKey:
        return QStringLiteral("missing-unique-key");
    case Kind::SeveralCounterRows:
        return QStringLiteral("several-counter-rows");
    case Kind::CounterBehind:
        return QStringLiteral("counter-behind");
    }
    return {};
}

// The column findings must come first: each later step asks them whether its columns exist, as a
// statement naming an absent column would raise an error instead of giving a finding.
QList<DatabaseFinding> checkDatabase(sql::Connection &connection)
{
    QList<DatabaseFinding> findings = columnFindings(connection, false);
    // When the column itself is missing, no index finding is added, for the missing column already
    // tells the cause.
    for (const OwnedIndex *owned : {&chequeIndex(), &counterKey()})
        if (!lacks(findings, owned->table, owned->column))
            if (std::optional<DatabaseFinding> missing = missingIndex(connection, *owned))
                findings.append(*missing);
    if (!lacks(findings, counterKey().table, counterKey().column))
        findings.append(severalCounterRows(connection));
    const QString counter = counterKey().table;
    const QString master = QStringLiteral("REDEEM_MASTER");
    // This check asks for more than existence, because its statement matches the dates and numbers
    // as text and compares LAST_ID as a number. If one of the three columns is missing or of
    // another kind, the check is left out and the column's own finding stands.
    if (readable(findings, counter, counterKey().column) &&
        readable(findings, counter, QStringLiteral("LAST_ID")) &&
        readable(findings, master, QStringLiteral("MASTERBILLID")))
        findings.append(behindFindings(connection));
    return findings;
}

// Runs inside the caller's transaction and neither commits nor rolls back. For example, the
// counter of "2024/03/05" with LAST_ID 4 meets the stored number "202403050004": the digits
// 20240305 join them, the sequence is 4, and since 4 is not above 4 the date is returned.
QList<CounterBehind> countersBehind(sql::Transaction &transaction)
{
    QList<CounterBehind> behind;
    // LAST_ID is kept as a QVariant so that NULL stays distinct from 0; the highest sequence
    // cannot be NULL here, as the join needs at least one stored number.
    for (const QList<QVariant> &row : transaction.query(countersBehindStatement).rows)
        behind.append({data::heldText(row[0]), row[1], row[2].toLongLong()});
    return behind;
}

QList<DatabaseFinding> missingTablesAndColumns(sql::Connection &connection)
{
    return columnFindings(connection, true);
}

// Only tables listed in neededTables are read, so another name, like a table that does not exist,
// gives an empty result. Columns that are neither CHAR nor VARCHAR are left out, BLOBs among them.
QHash<QString, int> textColumnBytes(sql::Connection &connection, const QString &table)
{
    QHash<QString, int> widths;
    const QHash<QString, Declared> columns = declaredColumns(connection).value(table);
    for (auto column = columns.cbegin(); column != columns.cend(); ++column)
        if (column->type == Char || column->type == Varchar)
            widths.insert(column.key(), column->bytes);
    return widths;
}

} // namespace redeem::cashing
