/*
 * Holds the module's demands on the database as data: tables with their columns, one plain index
 * and one unique key. Small helpers build the column entries, and written() marks those the module
 * fills. The document, account and department tables take their columns from the field lists of
 * the record sets, so a changed field changes the demand with it. Each list or index is built on
 * first use and shared by reference from then on.
 */
#include "cashing/database_needs.h"

#include "cashing/document_fields.h"
#include "platform/text/big5.h"

namespace redeem::cashing {
namespace {

// Describes a column that is only read; wrap it in written() when the module also fills it.
ColumnNeed text(const char *name, int width)
{
    return {QString::fromLatin1(name), ColumnKind::Text, width};
}

ColumnNeed real(const char *name)
{
    return {QString::fromLatin1(name), ColumnKind::Float};
}

ColumnNeed whole(const char *name)
{
    return {QString::fromLatin1(name), ColumnKind::Integer};
}

// A column the module writes, at most `bytes` into a text.
ColumnNeed written(ColumnNeed column, int bytes = 0)
{
    column.written = true;
    // Without a byte count the whole declared width may be written: BILL_DATE gets 10. Kinds other
    // than text get 0, as they have no width to compare.
    column.writtenWidth = column.kind == ColumnKind::Text ? (bytes > 0 ? bytes : column.width) : 0;
    return column;
}

// The columns behind a record set's stored fields, as wide as the fields.
QList<ColumnNeed> fieldColumns(const QList<data::FieldDef> &fields, bool writtenByModule)
{
    QList<ColumnNeed> columns;
    for (const data::FieldDef &field : fields) {
        // Calculated fields have no column in the table, so demanding one would report it missing.
        if (field.calculated)
            continue;
        // Whatever is neither Text nor Float is demanded as a whole number.
        ColumnNeed column{field.name, field.kind == data::FieldKind::Text    ? ColumnKind::Text
                                      : field.kind == data::FieldKind::Float ? ColumnKind::Float
                                                                             : ColumnKind::Integer,
                          field.size};
        columns.append(writtenByModule ? written(column) : column);
    }
    return columns;
}

// Counts bytes, not characters: the eight characters of the window's caption take 16 bytes in
// Big5.
int big5Bytes(const char *utf8)
{
    return int(big5::encode(QString::fromUtf8(utf8), QStringLiteral("SYS_FORMDATA")).size());
}

// The order here is the order in which column findings are reported.
QList<TableNeed> makeNeeds()
{
    return {
        {QStringLiteral("REDEEM_MASTER"), fieldColumns(redeemMasterFields(), true)},
        {QStringLiteral("REDEEM_SUB"), fieldColumns(redeemSubFields(), true)},
        {QStringLiteral("TEMP_REDEEMID"), {written(text("BILL_DATE", 10)), written(whole("LAST_ID"))}},
        {QStringLiteral("CHKPAY"),
         {whole("ID"), text("ACNT_ID", 20), text("ACNT_NO", 20), text("BANK_NAME", 50), text("PROVIDER_ID", 10),
          text("PROVIDER_NAME", 50), text("EXPDATE", 10), text("ADVDATE", 10), real("AMOUNT"), real("RATE"),
          real("CURRAMT"), text("CHK_TYPE", 1)}},
        {QStringLiteral("BANK_ACCOUNT"), fieldColumns(bankAccountFields(), false)},
        {QStringLiteral("ACC_DEPART"), fieldColumns(accDepFields(), false)},
        // The window registers itself once with its name, caption and the
        // master table "PROVIDER".
        {QStringLiteral("SYS_FORMDATA"),
         {written(text("FORM_NAME", 50), big5Bytes("FormRedeem")),
          written(text("FORM_CAPTION", 100), big5Bytes("應付票據批次兌現")),
          written(text("MASTER_TABLE", 50), big5Bytes("PROVIDER"))}},
        // Vouchers are made by the suite's voucher program; the module reads
        // them by their source and deletes them.
        {QStringLiteral("ACC_MAIN"),
         {text("MASTERBILLID", 20), text("SOURCE_ID", 20), text("SOURCE_FLAG", 5), text("REMARK", 100)}},
        {QStringLiteral("ACC_MAST"), {text("MASTERBILLID", 20)}},
    };
}

} // namespace

const QList<TableNeed> &neededTables()
{
    static const QList<TableNeed> needs = makeNeeds();
    return needs;
}

const OwnedIndex &chequeIndex()
{
    static const OwnedIndex index{
        QStringLiteral("IX_REDEEM_SUB_CHK"), QStringLiteral("REDEEM_SUB"), QStringLiteral("CHK_ID"), false,
        QStringLiteral("without it every account choice and every save reads all stored lines")};
    return index;
}

// Being unique, this one is satisfied only by a key on BILL_DATE alone.
const OwnedIndex &counterKey()
{
    static const OwnedIndex key{
        QStringLiteral("UQ_TEMP_REDEEMID_DATE"), QStringLiteral("TEMP_REDEEMID"), QStringLiteral("BILL_DATE"),
        true,
        QStringLiteral("without it two clerks who start the first document of a date at once make two "
                       "counter rows, and no document of that date can be numbered")};
    return key;
}

// Uses the declared width, not writtenWidth, so FORM_NAME reads "VARCHAR(50)" although fewer bytes
// are written.
QString declaredType(const ColumnNeed &column)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return QStringLiteral("VARCHAR(%1)").arg(column.width);
    case ColumnKind::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    }
    return {};
}

} // namespace redeem::cashing
