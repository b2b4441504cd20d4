/*
 * Builds the field lists from which the document's record sets are constructed. Small helpers
 * produce one definition at a time, and each public function returns a fresh list by value, with
 * no shared state. Numbering, saving and line loading look fields up by these names, so a renamed
 * field must change there too.
 */
#include "cashing/document_fields.h"

namespace redeem::cashing {
namespace {

using data::FieldDef;
using data::FieldKind;

// `size` becomes both the field size and the display width; without a label the field gets an
// empty string.
FieldDef text(const char *name, int size, const char *label = nullptr)
{
    FieldDef field = data::fieldDef(QString::fromLatin1(name), FieldKind::Text, size);
    field.displayWidth = size;
    field.label = label ? QString::fromUtf8(label) : QString();
    return field;
}

// Starts as a text field of size 0, which also leaves the display width 0, so the width must be
// set again afterwards.
FieldDef real(const char *name, const char *label = nullptr)
{
    FieldDef field = text(name, 0, label);
    field.kind = FieldKind::Float;
    field.displayWidth = 10;
    return field;
}

FieldDef required(FieldDef field)
{
    field.required = true;
    return field;
}

} // namespace

QList<FieldDef> redeemMasterFields()
{
    // Dates are text of 10, the length of YYYY/MM/DD. TOTAL_COUNT is a float here, but saving
    // stores it as an integer: 12 stays 12, while 12.5 becomes 0.
    return {
        required(text("MASTERBILLID", 20, "兌現單號")),
        text("BILL_DATE", 10, "兌現日期"),
        text("ACNT_ID", 20, "兌現帳戶"),
        text("ACNT_NO", 20, "兌現帳號"),
        text("BANK_NAME", 50, "銀行名稱"),
        text("EMPLOYEE_ID", 10, "製單"),
        text("AGREE", 10, "覆核"),
        real("TOTAL_COUNT", "兌現張數"),
        real("TOTAL_AMOUNT", "票面金額"),
        real("TOTAL_CURRAMT", "本幣金額"),
        text("NOTE", 200, "備註"),
        text("CHG_DATE", 10, "異動日期"),
        text("CHG_USER", 10, "異動人員"),
        text("DEP_NO", 10, "會計部門"),
        text("MAIN_ACCNO", 20),
    };
}

QList<FieldDef> redeemSubFields()
{
    // RECID is calculated: the lines' onCalcFields handler fills it with the record number.
    FieldDef recid = text("RECID", 0, "序");
    recid.kind = FieldKind::Integer;
    recid.calculated = true;
    return {
        required(text("MASTERBILLID", 20, "單號")),
        text("CHK_ID", 20, "票據編號"),
        text("PROVIDER_ID", 10, "廠商代號"),
        text("PROVIDER_NAME", 50, "廠商名稱"),
        text("EXPDATE", 10, "到期日期"),
        text("ADVDATE", 10, "預兌日期"),
        real("AMOUNT", "票面金額"),
        text("MONEY_ID", 10, "幣別"),
        real("RATE", "匯率"),
        real("CURRAMT", "本幣金額"),
        text("REMARK", 10, "備忘錄"),
        text("KEYINTIME", 20, "登錄時間"),
        recid,
        text("CHECKED", 5, "兌現"),
    };
}

QList<FieldDef> bankAccountFields()
{
    return {
        required(text("ACNT_ID", 20)),
        text("BANK_ID", 10),
        text("BANK_NAME", 50),
        text("ACNT_NO", 20),
        text("ACCU_CLASS", 20),
        text("CON_PHONE", 20),
        text("CON_PEOPLE", 20),
        text("BILL_RPT", 100),
        text("INI_DATE", 10),
        text("TRNDATE", 10),
        text("MONEY_CLASS", 5),
        real("BEFORE_AMT"),
        real("SAFE_AMT"),
        real("NOW_AMT"),
        text("BANKSUB", 20),
        text("BROWSUB", 20),
        text("NOTE", 200),
    };
}

QList<FieldDef> accDepFields()
{
    // Hidden from display, yet still part of the record set.
    FieldDef english = text("DEP_ENAME", 50, "英文名稱");
    english.visible = false;
    return {required(text("DEP_NO", 10, "部門代號")), text("DEP_NAME", 20, "部門名稱"), english};
}

} // namespace redeem::cashing
