/*
 * Builds the statements that save a document and keeps them for one connection, making them anew
 * when another is passed. The header statement inserts only if the number is free; the line
 * statement is a block with a fixed count of slots, of which some may stay unused. LineBlockValues
 * holds the values for one such block, and its positions depend on the order in which linesSql()
 * lists the parameter names: the document number first, then slot by slot the line's other
 * columns.
 */
#include "cashing/save_statements.h"

#include "cashing/cashed_cheques.h"
#include "cashing/document_fields.h"
#include "platform/sql/connection.h"

#include <algorithm>

namespace redeem::cashing {
namespace {

// Whether a line's column travels as a number, as the document's lines
// hold it; every other one travels as text.
bool isNumber(const QString &column)
{
    static const QList<data::FieldDef> fields = redeemSubFields();
    const auto found = std::find_if(fields.cbegin(), fields.cend(),
                                    [&](const data::FieldDef &field) { return field.name == column; });
    // A name that is not among the fields counts as text.
    return found != fields.cend() && found->kind == data::FieldKind::Float;
}

// A line's parameters are named by a letter for the column and the line's
// slot: short names keep a block of lines within Firebird's 64 KB of
// statement text.
QString lineParameter(qsizetype column, int slot)
{
    // Column 1 in slot 0 is "b0", column 12 in slot 3 is "m3". The document number's "n" has no
    // slot digits and so cannot clash. The letters suffice for 26 columns.
    return QChar(char16_t(u'a' + column)) + QString::number(slot);
}

QString lineType(const QString &column)
{
    return isNumber(column) ? QStringLiteral("double precision")
                            : QStringLiteral("type of column REDEEM_SUB.") + column;
}

} // namespace

const QStringList &SaveStatements::lineColumns()
{
    // MASTERBILLID must stay first and CHK_ID second: linesSql() fills the first from the shared
    // number and tests the second to see whether a slot is used. Rows given to setLine() follow
    // this order too.
    static const QStringList columns = {
        QStringLiteral("MASTERBILLID"),  QStringLiteral("CHK_ID"),   QStringLiteral("PROVIDER_ID"),
        QStringLiteral("PROVIDER_NAME"), QStringLiteral("MONEY_ID"), QStringLiteral("REMARK"),
        QStringLiteral("KEYINTIME"),     QStringLiteral("CHECKED"),  QStringLiteral("EXPDATE"),
        QStringLiteral("ADVDATE"),       QStringLiteral("AMOUNT"),   QStringLiteral("RATE"),
        QStringLiteral("CURRAMT")};
    return columns;
}

const QStringList &SaveStatements::headerColumns()
{
    static const QStringList columns = {
        QStringLiteral("MASTERBILLID"),  QStringLiteral("BILL_DATE"),   QStringLiteral("ACNT_ID"),
        QStringLiteral("ACNT_NO"),       QStringLiteral("BANK_NAME"),   QStringLiteral("EMPLOYEE_ID"),
        QStringLiteral("AGREE"),         QStringLiteral("TOTAL_COUNT"), QStringLiteral("TOTAL_AMOUNT"),
        QStringLiteral("TOTAL_CURRAMT"), QStringLiteral("NOTE"),        QStringLiteral("CHG_DATE"),
        QStringLiteral("CHG_USER"),      QStringLiteral("DEP_NO"),      QStringLiteral("MAIN_ACCNO")};
    return columns;
}

sql::PositionalSql SaveStatements::headerSql()
{
    // The number is free when neither a stored header nor stored lines hold
    // it: a new document never replaces or joins a stored one. An edited
    // document's own rows are deleted before, in the same transaction.
    sql::PositionalSql sql;
    QStringList declared;
    QStringList values;
    // One pass fills the declarations, the values and the names, so the question marks and the
    // names stay in step.
    for (const QString &column : headerColumns()) {
        declared << QStringLiteral("P_%1 type of column REDEEM_MASTER.%1 = ?").arg(column);
        values << QStringLiteral(":P_") + column;
        sql.names << column;
    }
    // Gives exactly one row: TAKEN 1 with WRITTEN null when the number is in use, otherwise TAKEN
    // 0 with the record version of the new row, which in Firebird is the number of the transaction
    // that wrote it.
    sql.text = QStringLiteral(
                   "execute block (%1)\n"
                   "returns (TAKEN integer, WRITTEN bigint)\n"
                   "as\n"
                   "begin\n"
                   "  TAKEN = iif(exists(select 1 from REDEEM_MASTER where MASTERBILLID = :P_MASTERBILLID)\n"
                   "    or exists(select 1 from REDEEM_SUB where MASTERBILLID = :P_MASTERBILLID), 1, 0);\n"
                   "  if (TAKEN = 0) then\n"
                   "  begin\n"
                   "    insert into REDEEM_MASTER (%2) values (%3);\n"
                   "    select max(RDB$RECORD_VERSION) from REDEEM_MASTER\n"
                   "      where MASTERBILLID = :P_MASTERBILLID into :WRITTEN;\n"
                   "  end\n"
                   "  suspend;\n"
                   "end")
                   .arg(declared.join(QStringLiteral(",\n")), headerColumns().join(u','), values.join(u','));
    return sql;
}

sql::PositionalSql SaveStatements::linesSql(int lines)
{
    const QStringList &columns = lineColumns();
    sql::PositionalSql sql;
    // The document number is sent once and shared by all slots.
    QStringList declared = {QStringLiteral("n type of column REDEEM_SUB.MASTERBILLID=?")};
    sql.names << QStringLiteral("n");
    const QString insert = QStringLiteral("insert into REDEEM_SUB (%1) values (").arg(columns.join(u','));
    QString inserts;
    for (int slot = 0; slot < lines; ++slot) {
        // A slot whose cheque is null is no line: every line's texts are at
        // least empty.
        inserts += QStringLiteral("if (:%1 is not null) then ").arg(lineParameter(1, slot)) + insert +
                   QStringLiteral(":n");
        // Starts at 1 because :n already stands for column 0. Slot 0 thus inserts (:n,:b0,:c0 and
        // so on up to :m0), twelve parameters of its own.
        for (qsizetype column = 1; column < columns.size(); ++column) {
            const QString name = lineParameter(column, slot);
            declared << name + u' ' + lineType(columns[column]) + QStringLiteral("=?");
            sql.names << name;
            inserts += QStringLiteral(",:") + name;
        }
        inserts += QStringLiteral(");\n");
    }
    sql.text = QStringLiteral("execute block (%1)\nas\nbegin\n%2end").arg(declared.join(u','), inserts);
    return sql;
}

void SaveStatements::useConnection(sql::Connection &connection)
{
    // Connections are told apart by address. A statement reference handed out earlier is valid
    // only until another connection is passed, as all three are then replaced.
    if (connection_ == &connection)
        return;
    account_ = std::make_unique<sql::Statement>(accountStatement(connection));
    header_ = std::make_unique<sql::Statement>(connection, headerSql());
    lines_ = std::make_unique<sql::Statement>(connection, linesSql(linesPerBlock));
    connection_ = &connection;
}

sql::Statement &SaveStatements::account(sql::Connection &connection)
{
    useConnection(connection);
    return *account_;
}

sql::Statement &SaveStatements::header(sql::Connection &connection)
{
    useConnection(connection);
    return *header_;
}

sql::Statement &SaveStatements::lines(sql::Connection &connection)
{
    useConnection(connection);
    return *lines_;
}

void SaveStatements::prepareIn(sql::Connection &connection, sql::Transaction &transaction)
{
    // Must come first: until then the pointers are null or belong to another connection.
    useConnection(connection);
    for (sql::Statement *statement : {account_.get(), header_.get(), lines_.get()})
        statement->prepareIn(transaction);
}

// Takes the names of a full block, the same size as lines() uses, so that the positions match.
LineBlockValues::LineBlockValues() : values_(SaveStatements::linesSql(SaveStatements::linesPerBlock).names) {}

void LineBlockValues::setNumber(std::string_view big5)
{
    values_.setBig5(0, big5);
}

void LineBlockValues::setLine(int slot, const sql::RowValues &line)
{
    const qsizetype perLine = SaveStatements::lineColumns().size() - 1;
    // With 13 columns a slot has 12 values: slot 2 fills positions 25 to 36, and slot 3 starts at
    // 37. The row's own MASTERBILLID is skipped, since setNumber() supplies it.
    for (qsizetype column = 1; column <= perLine; ++column)
        values_.set(1 + slot * perLine + column - 1, line.value(column));
}

void LineBlockValues::clearFrom(int slot)
{
    // Call it with the count of lines set: after three lines, clearFrom(3) nulls everything from
    // position 37 on. The null cheques make the block pass over those slots, so lines of an
    // earlier block are not inserted again. The document number at position 0 stays, and a full
    // block has nothing to clear.
    const qsizetype perLine = SaveStatements::lineColumns().size() - 1;
    for (qsizetype at = 1 + slot * perLine; at < values_.names().size(); ++at)
        values_.setNull(at);
}

} // namespace redeem::cashing
