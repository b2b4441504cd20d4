#include "cashing/document_saving.h"

#include "cashing/cashed_cheques.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_version.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "platform/text/date_text.h"
#include "platform/ui/message_boxes.h"

#include <QHash>
#include <QThread>

#include <array>
#include <charconv>

namespace redeem::cashing {
namespace {

using data::RecordSet;

const QString noLinesWarning = QStringLiteral("該帳戶無未兌票據資料");
const QString balanceWarning = QStringLiteral("帳戶餘額不足..!");
const QString failedWarning = QStringLiteral("交易失敗..!");
const QString deleteQuestion = QStringLiteral("確定刪除該筆資料.  Exit now?");
const QString slashDate = QStringLiteral("YYYY/MM/DD");
const QString lostConnection =
    QStringLiteral("資料庫連線已中斷, 請關閉本視窗後重新開啟.");
const QString commitStoredWarning =
    QStringLiteral("存檔確認時資料庫連線中斷; 重新連線後查得兌現單 %1 已存檔.");
const QString commitNotStoredWarning =
    QStringLiteral("交易失敗..!\n存檔確認時資料庫連線中斷; 重新連線後查得兌現單 %1 未存檔.");
const QString commitUnknownWarning =
    QStringLiteral("存檔確認時資料庫連線中斷, 且無法重新連線: 無法確認兌現單 %1 是否已存檔.\n"
                   "請關閉本視窗, 待資料庫恢復後重新開啟查看該單據, 再決定是否重新存檔.");
// How often, a second apart, a save whose commit went unanswered tries to
// reach the database again to learn whether the document is stored.
constexpr int reconnectAttempts = 5;
const QString overwriteChangedQuestion =
    QStringLiteral("兌現單 %1 在本視窗讀取之後已被其他使用者存檔.\n存檔將以本視窗的內容取代對方存入的內容.\n確定覆蓋?");
const QString overwriteDeletedQuestion =
    QStringLiteral("兌現單 %1 在本視窗讀取之後已被其他使用者刪除.\n存檔將以本視窗的內容重新存入.\n確定存檔?");

const QString balanceStatement = QStringLiteral("select NOW_AMT from BANK_ACCOUNT where ACNT_ID = :ACNT_ID");
const QString accountStatement = QStringLiteral("select * from BANK_ACCOUNT where ACNT_ID = :ACNT_ID");

const QString deleteHeaderStatement =
    QStringLiteral("delete From REDEEM_MASTER where MASTERBILLID = :MASTERBILLID");
const QString deleteLinesStatement =
    QStringLiteral("delete From REDEEM_SUB where MASTERBILLID = :MASTERBILLID");
const QString insertHeaderStatement =
    QStringLiteral("INSERT INTO REDEEM_MASTER (MASTERBILLID,BILL_DATE,ACNT_ID,\n"
                   "ACNT_NO,BANK_NAME,EMPLOYEE_ID,AGREE,TOTAL_COUNT,TOTAL_AMOUNT,\n"
                   "TOTAL_CURRAMT,NOTE,CHG_DATE,CHG_USER,DEP_NO,MAIN_ACCNO) VALUES \n"
                   "(:MASTERBILLID,:BILL_DATE,:ACNT_ID,\n"
                   ":ACNT_NO,:BANK_NAME,:EMPLOYEE_ID,:AGREE,:TOTAL_COUNT,:TOTAL_AMOUNT,\n"
                   ":TOTAL_CURRAMT,:NOTE,:CHG_DATE,:CHG_USER,:DEP_NO,:MAIN_ACCNO)");
const QString insertLineStatement =
    QStringLiteral("INSERT INTO REDEEM_SUB (MASTERBILLID,CHK_ID,PROVIDER_ID,\n"
                   "PROVIDER_NAME,EXPDATE,ADVDATE,AMOUNT,MONEY_ID,RATE,CURRAMT,\n"
                   "REMARK,KEYINTIME,CHECKED) VALUES \n"
                   "(:MASTERBILLID,:CHK_ID,:PROVIDER_ID,\n"
                   ":PROVIDER_NAME,:EXPDATE,:ADVDATE,:AMOUNT,:MONEY_ID,:RATE,:CURRAMT,\n"
                   ":REMARK,:KEYINTIME,:CHECKED)");

const QString deleteStoredHeader =
    QStringLiteral("DELETE FROM REDEEM_MASTER WHERE MASTERBILLID = :MASTERBILLID");
const QString deleteStoredLines = QStringLiteral("DELETE FROM REDEEM_Sub WHERE MASTERBILLID = :MASTERBILLID");
const QString deleteVoucherHeads = QStringLiteral("delete FROM ACC_MAIN \n"
                                                  " WHERE SOURCE_ID = :SOURCE_ID\n"
                                                  " and SOURCE_FLAG = 'S' ");

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Text columns never receive NULL: an empty or null field is stored as an
// empty text.
QVariant storedText(const QVariant &held)
{
    const QString text = data::heldText(held);
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The same of a line's field: a text kept as it was fetched or selected
// travels in its Big5 bytes, not decoded and encoded again.
QVariant storedText(const data::PackedFields &line, int field)
{
    if (const std::optional<std::string_view> bytes = line.big5Bytes(field); bytes && !bytes->empty())
        return QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()));
    return storedText(line.value(field));
}

double storedFloat(const QVariant &held, const RecordSet &set)
{
    if (held.isNull())
        return 0;
    const data::Converted<double> converted = data::heldFloat(held);
    if (!converted.ok())
        throw Error(set.name() + QStringLiteral(": ") + converted.error);
    return converted.value;
}

// How many significant digits a printed number shows; trailing zeros of a
// whole number count, which only ever overstates.
int significantDigits(const char *first, const char *last)
{
    int digits = 0;
    for (const char *at = first; at != last && *at != 'e'; ++at)
        if (*at >= '0' && *at <= '9' && (digits > 0 || *at != '0'))
            ++digits;
    return digits;
}

// The amount as its printed form with at most 15 significant digits reads
// back: what binary noise lies beyond them is not stored. Null is 0. An
// amount whose shortest exact form is no longer is already that.
double storedAmount(const QVariant &held, const RecordSet &set)
{
    const double value = storedFloat(held, set);
    std::array<char, 32> printed{};
    char *const first = printed.data();
    char *const last = first + printed.size();
    const std::to_chars_result shortest = std::to_chars(first, last, value);
    if (significantDigits(first, shortest.ptr) <= 15)
        return value;
    const std::to_chars_result rounded = std::to_chars(first, last, value, std::chars_format::general, 15);
    double amount = 0;
    std::from_chars(first, rounded.ptr, amount);
    return amount;
}

// The same printed form; a null value prints empty.
QString fifteenDigits(const QVariant &held, const RecordSet &set)
{
    return !held.isValid() ? QString() : QString::number(storedAmount(held, set), 'g', 15);
}

QString storedDate(const QVariant &held, const RecordSet &set, const QString &name)
{
    const QString text = data::heldText(held);
    const std::optional<QDate> date = text::readDate(text);
    if (!date)
        throw Error(QStringLiteral("%1: '%2' in %3 is not a valid date").arg(set.name(), text, name));
    return text::formatDate(*date, slashDate);
}

// The stored form of each date text met in a save: the lines of one
// document share few dates, and reading one is dearer than looking it up.
class StoredDates {
  public:
    explicit StoredDates(const RecordSet &set) : set_(set) {}

    QString operator()(const QVariant &held, const QString &name)
    {
        const QString text = data::heldText(held);
        if (const auto known = known_.constFind(text); known != known_.constEnd())
            return *known;
        const QString stored = storedDate(held, set_, name);
        known_.insert(text, stored);
        return stored;
    }
  private:
    const RecordSet &set_;
    QHash<QString, QString> known_;
};

QVariant textValue(const RecordSet &set, const char *name)
{
    return storedText(set.value(field(name)));
}

double floatValue(const RecordSet &set, const char *name)
{
    return storedFloat(set.value(field(name)), set);
}

// A count that is not a whole number, null included, is stored as 0.
qint32 countValue(const RecordSet &set, const char *name)
{
    bool whole = false;
    const qint32 count = fifteenDigits(set.value(field(name)), set).toInt(&whole);
    return whole ? count : 0;
}

// A line field's name and position, found once for every line of a save.
struct LineField {
    LineField(const RecordSet &lines, const char *fieldName)
        : name(field(fieldName)), index(lines.fieldIndex(name))
    {
    }
    QString name;
    int index;
};

} // namespace

DocumentSaving::DocumentSaving(DocumentRecordSets &sets, sql::Connection &connection1,
                               ConnectionSource connection2, DocumentNumbering &numbering,
                               ui::MessageBoxes &boxes, QWidget *parent)
    : sets_(sets), connection1_(connection1), connection2_(std::move(connection2)), numbering_(numbering),
      boxes_(boxes), parent_(parent)
{
    auto &handlers = sets_.CDS_RedeemMaster().handlers();
    handlers.beforePost = [this](RecordSet &) { CDS_RedeemMasterBeforePost(); };
    handlers.afterPost = [this](RecordSet &) { CDS_RedeemMasterAfterPost(); };
    handlers.beforeDelete = [this](RecordSet &) { CDS_RedeemMasterBeforeDelete(); };
}

void DocumentSaving::refuse(const QString &warning)
{
    boxes_.warning(parent_, warning);
    throw SilentAbort();
}

void DocumentSaving::CDS_RedeemMasterBeforePost()
{
    RecordSet &master = sets_.CDS_RedeemMaster();
    if (sets_.CDS_RedeemSub().recordCount() == 0)
        refuse(noLinesWarning);

    // A missing account or an unknown balance covers nothing.
    const sql::Params account = {{"ACNT_ID", data::heldText(master.value(field("ACNT_ID")))}};
    const data::RecordTable balance = connection1_.query(balanceStatement, account);
    const QVariant nowAmount = balance.rows.value(0).value(0);
    if (nowAmount.isNull())
        refuse(balanceWarning);
    const data::Converted<double> available = data::heldFloat(nowAmount);
    if (!available.ok())
        throw Error(available.error);
    if (available.value < floatValue(master, "TOTAL_CURRAMT"))
        refuse(balanceWarning);

    confirmOverwrite();
    confirmCashedCheques();

    if (master.state() == data::RecordSetState::Insert) {
        const QString held = data::heldText(master.value(field("BILL_DATE")));
        const std::optional<QDate> date = text::readDate(held);
        if (!date)
            throw Error(QStringLiteral("'%1' is not a valid date").arg(held));
        master.setValue(field("MASTERBILLID"), numbering_.GetNextBillId(QStringLiteral("TEMP_REDEEMID"),
                                                                        text::formatDate(*date, slashDate)));
    }

    const data::RecordTable found = connection1_.query(accountStatement, account);
    const int idField = found.indexOf(field("ACNT_ID"));
    const int ledgerField = found.indexOf(field("BANKSUB"));
    if (!found.rows.isEmpty() && idField >= 0 && ledgerField >= 0 &&
        !data::heldText(found.rows.first().value(idField)).isEmpty())
        master.setValue(field("MAIN_ACCNO"), data::heldText(found.rows.first().value(ledgerField)));
}

sql::Connection *DocumentSaving::saveConnection()
{
    // The questions before a save read where the save will write, so that a
    // document another clerk stored a moment ago counts. Without that
    // connection the save itself fails and writes nothing: nothing to ask.
    try {
        return &connection2_();
    } catch (const std::exception &) {
        return nullptr;
    }
}

void DocumentSaving::confirmOverwrite()
{
    const RecordSet &master = sets_.CDS_RedeemMaster();
    if (master.state() != data::RecordSetState::Edit)
        return;
    sql::Connection *connection = saveConnection();
    if (!connection)
        return;
    const QString number = data::heldText(master.value(field("MASTERBILLID")));
    const qint64 stored = storedVersion(*connection, number);
    if (stored == sets_.loadedVersion())
        return;
    // The save replaces the whole stored document: what another clerk saved
    // meanwhile would be gone without a word.
    const QString question = stored == noStoredDocument ? overwriteDeletedQuestion : overwriteChangedQuestion;
    if (boxes_.confirm(parent_, question.arg(number)) != ui::ResultYes)
        throw SilentAbort();
}

void DocumentSaving::confirmCashedCheques()
{
    const RecordSet &lines = sets_.CDS_RedeemSub();
    const int checked = lines.fieldIndex(field("CHECKED"));
    const int chkId = lines.fieldIndex(field("CHK_ID"));
    const auto ticked = [&](int row) { return data::heldText(lines.valueAt(row, checked)).startsWith(u'T'); };
    int firstTicked = 0;
    while (firstTicked < lines.recordCount() && !ticked(firstTicked))
        ++firstTicked;
    if (firstTicked == lines.recordCount())
        return;
    sql::Connection *connection = saveConnection();
    if (!connection)
        return;
    const RecordSet &master = sets_.CDS_RedeemMaster();
    const HeldCheques held = findHeldElsewhere(*connection, data::heldText(master.value(field("ACNT_ID"))),
                                               data::heldText(master.value(field("MASTERBILLID"))));
    // Mostly none: then the lines need no second reading.
    if (held.isEmpty())
        return;
    QStringList tickedChkIds;
    for (int row = firstTicked; row < lines.recordCount(); ++row)
        if (ticked(row))
            tickedChkIds << data::heldText(lines.valueAt(row, chkId));
    const QList<CashedCheque> cashed = cashedAmong(held, tickedChkIds);
    if (!cashed.isEmpty() && boxes_.confirm(parent_, cashedChequesQuestion(cashed)) != ui::ResultYes)
        throw SilentAbort();
}

void DocumentSaving::CDS_RedeemMasterAfterPost()
{
    SaveDocument();
    if (transferVoucher_)
        transferVoucher_();
}

void DocumentSaving::SaveDocument()
{
    RecordSet &lines = sets_.CDS_RedeemSub();
    const bool suspendedBefore = lines.displaySuspended();
    std::optional<PendingCommit> pending;
    try {
        sql::Connection &connection = connection2_();
        // Transactions never nest on the second connection; a save that
        // cannot run is told, so that the clerk does not take it for stored.
        if (connection.inTransaction()) {
            boxes_.warning(parent_, failedWarning);
            return;
        }
        writeDocument(connection, pending);
    } catch (const std::exception &failure) {
        // The transaction is rolled back by now, unless the connection broke
        // while it committed.
        if (!suspendedBefore && lines.displaySuspended())
            lines.resumeDisplay();
        const auto *error = dynamic_cast<const sql::SqlError *>(&failure);
        if (error && error->isConnectionLost() && pending)
            tellCommitOutcome(*pending);
        else if (error && error->isConnectionLost())
            boxes_.warning(parent_, failedWarning + u'\n' + lostConnection);
        else
            boxes_.warning(parent_, failedWarning);
    }
}

void DocumentSaving::tellCommitOutcome(const PendingCommit &pending)
{
    // The commit went out but its answer never came back: the document may
    // be stored or not. Only the database can say, once it is reached again;
    // a guess either way would have the clerk cash the cheques twice or
    // leave them uncashed.
    for (int attempt = 0; attempt < reconnectAttempts; ++attempt) {
        if (attempt > 0)
            QThread::sleep(1);
        try {
            sql::Connection fresh(pending.params);
            const bool stored = storedVersion(fresh, pending.number) == pending.version;
            if (stored)
                sets_.setLoadedVersion(pending.version);
            boxes_.warning(parent_, (stored ? commitStoredWarning : commitNotStoredWarning).arg(pending.number) +
                                        u'\n' + lostConnection);
            return;
        } catch (const std::exception &) {
        }
    }
    boxes_.warning(parent_, commitUnknownWarning.arg(pending.number));
}

void DocumentSaving::writeDocument(sql::Connection &connection, std::optional<PendingCommit> &pending)
{
    const RecordSet &master = sets_.CDS_RedeemMaster();
    RecordSet &lines = sets_.CDS_RedeemSub();
    const QVariant number = textValue(master, "MASTERBILLID");

    sql::Transaction transaction(connection);
    transaction.execute(deleteHeaderStatement, {{"MASTERBILLID", number}});
    transaction.execute(deleteLinesStatement, {{"MASTERBILLID", number}});
    sql::Params header;
    for (const char *name : {"MASTERBILLID", "BILL_DATE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                             "AGREE", "NOTE", "CHG_DATE", "CHG_USER", "DEP_NO", "MAIN_ACCNO"})
        header.set(field(name), textValue(master, name));
    header.set(field("TOTAL_COUNT"), countValue(master, "TOTAL_COUNT"));
    header.set(field("TOTAL_AMOUNT"), floatValue(master, "TOTAL_AMOUNT"));
    header.set(field("TOTAL_CURRAMT"), floatValue(master, "TOTAL_CURRAMT"));
    transaction.execute(insertHeaderStatement, header);

    // One prepared insert serves every line; the grid is redrawn once.
    sql::Statement insertLine(transaction, insertLineStatement);
    const QString numberParameter = field("MASTERBILLID");
    const LineField ticked(lines, "CHECKED");
    StoredDates storedDates(lines);
    QList<LineField> texts, dates, amounts;
    for (const char *name :
         {"CHK_ID", "PROVIDER_ID", "PROVIDER_NAME", "MONEY_ID", "REMARK", "KEYINTIME", "CHECKED"})
        texts.append(LineField(lines, name));
    for (const char *name : {"EXPDATE", "ADVDATE"})
        dates.append(LineField(lines, name));
    for (const char *name : {"AMOUNT", "RATE", "CURRAMT"})
        amounts.append(LineField(lines, name));
    // Every line sets every value, so one set of values serves them all;
    // a line's fields are found once.
    sql::Params line;
    data::PackedFields held;
    lines.first();
    lines.suspendDisplay();
    while (!lines.isEof()) {
        const int row = lines.recordNumber() - 1;
        held.read(lines.storedValuesAt(row));
        const std::optional<std::string_view> tick = held.big5Bytes(ticked.index);
        if (tick ? tick->starts_with('T') : data::heldText(held.value(ticked.index)).startsWith(u'T')) {
            line.set(numberParameter, number);
            for (const LineField &text : texts)
                line.set(text.name, storedText(held, text.index));
            for (const LineField &date : dates)
                line.set(date.name, storedDates(held.value(date.index), date.name));
            for (const LineField &amount : amounts)
                line.set(amount.name, storedAmount(held.value(amount.index), lines));
            insertLine.executeUncounted(line);
        }
        lines.next();
    }
    lines.resumeDisplay();
    const qint64 written = writtenVersion(transaction, number.toString());
    pending = PendingCommit{number.toString(), written, connection.params()};
    transaction.commit();
    sets_.setLoadedVersion(written);
}

void DocumentSaving::CDS_RedeemMasterBeforeDelete()
{
    if (boxes_.confirm(parent_, deleteQuestion) != ui::ResultYes)
        throw SilentAbort();
    // The document and its vouchers' heads go together or not at all.
    const QVariant number = textValue(sets_.CDS_RedeemMaster(), "MASTERBILLID");
    sql::Transaction transaction(connection1_);
    transaction.execute(deleteStoredHeader, {{"MASTERBILLID", number}});
    transaction.execute(deleteStoredLines, {{"MASTERBILLID", number}});
    transaction.execute(deleteVoucherHeads, {{"SOURCE_ID", number}});
    transaction.commit();
}

} // namespace redeem::cashing
