#include "cashing/document_version.h"

#include "cashing/document_fields.h"
#include "platform/data/field_value.h"
#include "platform/data/record_set.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"

namespace redeem::cashing {
namespace {

// A table of the suite may hold a document number twice; the latest saving
// counts.
const QString versionStatement = QStringLiteral("select max(RDB$RECORD_VERSION) from REDEEM_MASTER\n"
                                                "where MASTERBILLID = :MASTERBILLID");
const QString headerStatement = QStringLiteral("select RDB$RECORD_VERSION as WRITTEN_BY, M.*\n"
                                               "from REDEEM_MASTER M where M.MASTERBILLID = :MASTERBILLID");

qint64 version(const data::RecordTable &found)
{
    const QVariant held = found.rows.value(0).value(0);
    return held.isNull() ? noStoredDocument : held.toLongLong();
}

// A header value as a save stores it: no amount is left empty, and digits
// beyond the fifteenth are noise of the sums.
QString storedForm(const data::FieldDef &field, const QVariant &held)
{
    if (field.kind != data::FieldKind::Float)
        return data::heldText(held);
    const data::Converted<double> amount = data::heldFloat(held);
    return amount.ok() ? QString::number(amount.value, 'g', 15) : data::heldText(held);
}

} // namespace

qint64 shownVersion(sql::Transaction &transaction, const data::RecordSet &header)
{
    if (!header.isOpen() || header.isEmpty() || header.recordNumber() < 1)
        return noStoredDocument;
    const int row = header.recordNumber() - 1;
    const QString number =
        data::heldText(header.valueAt(row, header.fieldIndex(QStringLiteral("MASTERBILLID"))));
    const data::RecordTable stored = transaction.query(headerStatement, {{"MASTERBILLID", number}});
    if (stored.rows.size() != 1)
        return stored.rows.isEmpty() ? noStoredDocument : staleVersion;
    // The window read its headers when it opened; lines are read at each
    // move. A header another clerk saved since then is shown as it was.
    for (const data::FieldDef &field : redeemMasterFields()) {
        const int column = stored.indexOf(field.name);
        if (column < 0 || storedForm(field, stored.rows[0][column]) !=
                              storedForm(field, header.valueAt(row, header.fieldIndex(field.name))))
            return staleVersion;
    }
    return stored.rows[0][0].toLongLong();
}

qint64 storedVersion(sql::Connection &connection, const QString &number)
{
    return version(connection.query(versionStatement, {{"MASTERBILLID", number}}));
}

qint64 storedVersion(sql::Transaction &transaction, const QString &number)
{
    return version(transaction.query(versionStatement, {{"MASTERBILLID", number}}));
}

} // namespace redeem::cashing
