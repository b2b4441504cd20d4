#include "cashing/document_saving.h"

#include "cashing/cashed_cheques.h"
#include "cashing/database_check.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_version.h"
#include "cashing/save_statements.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/lock_wait.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "platform/text/big5.h"
#include "platform/text/date_text.h"
#include "platform/ui/message_boxes.h"

#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

#include <ibase.h>

namespace redeem::cashing {
namespace {

using data::RecordSet;

const QString noLinesWarning = QStringLiteral("該帳戶無未兌票據資料");
const QString balanceWarning = QStringLiteral("帳戶餘額不足..!");
const QString failedWarning = QStringLiteral("交易失敗..!");
const QString deleteQuestion = QStringLiteral("確定刪除該筆資料.  Exit now?");
const QString slashDate = QStringLiteral("YYYY/MM/DD");
const QString lostConnection = QStringLiteral("資料庫連線已中斷, 請關閉本視窗後重新開啟.");
const QString unansweredConnection =
    QStringLiteral("資料庫伺服器 %1 秒未回應, 已中斷連線; 請關閉本視窗後重新開啟.");
// How the connection was lost while the commit was on its way.
const QString commitLostHow = QStringLiteral("存檔確認時資料庫連線中斷");
const QString commitUnansweredHow = QStringLiteral("存檔確認時資料庫伺服器 %1 秒未回應");
const QString commitStoredWarning = QStringLiteral("%2; 重新連線後查得兌現單 %1 已存檔.");
const QString commitNotStoredWarning = QStringLiteral("交易失敗..!\n%2; 重新連線後查得兌現單 %1 未存檔.");
const QString commitUnknownWarning =
    QStringLiteral("%2, 且無法重新連線: 無法確認兌現單 %1 是否已存檔.\n"
                   "請關閉本視窗, 待資料庫恢復後重新開啟查看該單據, 再決定是否重新存檔.");
const QString commitStillRunningWarning =
    QStringLiteral("%2; 重新連線後, 兌現單 %1 的存檔在資料庫中仍未結束, 無法確認是否已存檔.\n"
                   "請稍後重新開啟本視窗查看該單據, 再決定是否重新存檔.");
const QString commitOtherSaveWarning =
    QStringLiteral("%2; 重新連線後查得兌現單 %1 已被其他使用者存檔, 無法確認本視窗的內容是否曾存檔.\n"
                   "請關閉本視窗後重新開啟查看該單據, 再決定是否重新存檔.");
const QString numberStoredWarning =
    QStringLiteral("交易失敗..!\n單號 %1 已有單據存檔; 本單據未存檔, 已存的單據未被更動.\n"
                   "請系統管理員執行 %2 檢查單號計數.");
const QString noDueDateWarning =
    QStringLiteral("交易失敗..!\n票據 %1 沒有%2 (%3); 單據未存檔. 請先補上該票據的%2, 或取消勾選後再存檔.");
const QString badDateWarning = QStringLiteral("交易失敗..!\n票據 %1 的%2 (%3) '%4' 不是日期; 單據未存檔.");
const QString tooWideWarning = QStringLiteral(
    "交易失敗..!\n票據 %1 的 %2 有 %3 bytes, 超過資料庫欄位 REDEEM_SUB.%2 的 %4 bytes; 單據未存檔.");
const QString noPermissionWarning =
    QStringLiteral("交易失敗..!\n資料庫拒絕本使用者對資料表 %1 的 %2 權限; 單據未存檔. 請系統管理員授權.");
const QString declinedWarning = QStringLiteral("兌現單 %1 未存檔; 資料庫保留其他使用者存入的內容.");
// A save whose commit went unanswered tries to reach the database again, a
// second apart, at most this often and never past the check's deadline.
constexpr int reconnectAttempts = 5;
// Bounds of that check: each connect, and the whole check when the
// connection sets no answer time-out of its own.
constexpr int reconnectTimeoutSeconds = 5;
constexpr int commitCheckSeconds = 30;
// Another clerk's save landing while this window asks about the last one
// is asked about again; this many in a row end the save as failed.
constexpr int overwriteRounds = 20;
const QString overwriteChangedQuestion = QStringLiteral(
    "兌現單 %1 在本視窗讀取之後已被其他使用者存檔.\n存檔將以本視窗的內容取代對方存入的內容.\n確定覆蓋?");
const QString overwriteDeletedQuestion =
    QStringLiteral("兌現單 %1 在本視窗讀取之後已被其他使用者刪除.\n存檔將以本視窗的內容重新存入.\n確定存檔?");

const QString deleteHeaderStatement =
    QStringLiteral("delete From REDEEM_MASTER where MASTERBILLID = :MASTERBILLID");
const QString deleteLinesStatement =
    QStringLiteral("delete From REDEEM_SUB where MASTERBILLID = :MASTERBILLID");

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
    // Most amounts are whole: no more than 15 digits, nothing to round.
    if (std::trunc(value) == value && std::abs(value) < 1e15)
        return value;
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

// A line's date that is no date, empty included.
class BadLineDate : public Error {
  public:
    BadLineDate(const RecordSet &set, QString text, QString column)
        : Error(QStringLiteral("%1: '%2' in %3 is not a valid date").arg(set.name(), text, column)),
          text_(std::move(text)), column_(std::move(column))
    {
    }
    const QString &text() const { return text_; }
    const QString &column() const { return column_; }

  private:
    QString text_;
    QString column_;
};

QString storedDate(const QVariant &held, const RecordSet &set, const QString &name)
{
    const QString text = data::heldText(held);
    const std::optional<QDate> date = text::readDate(text);
    if (!date)
        throw BadLineDate(set, text, name);
    return text::formatDate(*date, slashDate);
}

// The stored form of each date text met in a save, as the bytes it is
// written in: the lines of one document share few dates, and reading one is
// dearer than looking it up.
class StoredDates {
  public:
    explicit StoredDates(const RecordSet &set) : set_(set) {}

    // Valid while this lives: the bytes of a form, once found, stay where
    // they are.
    std::string_view operator()(const data::PackedFields &line, int field, const QString &name)
    {
        const std::optional<std::string_view> bytes = line.big5Bytes(field);
        const QByteArray held = bytes ? QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()))
                                      : data::heldText(line.value(field)).toUtf8();
        auto known = known_.constFind(held);
        if (known == known_.constEnd())
            known = known_.insert(QByteArray(held.constData(), held.size()),
                                  storedDate(line.value(field), set_, name).toLatin1());
        return {known->constData(), std::size_t(known->size())};
    }

  private:
    const RecordSet &set_;
    QHash<QByteArray, QByteArray> known_;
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

// Whether a line is ticked: its CHECKED text begins with "T". A tick kept as
// it was read is looked at in its bytes, not decoded.
bool isTicked(const data::PackedFields &line, int checked)
{
    const std::optional<std::string_view> tick = line.big5Bytes(checked);
    return tick ? tick->starts_with('T') : data::heldText(line.value(checked)).startsWith(u'T');
}

// A save that failed for a cause the clerk can act on, told in the clerk's
// terms; what the system said stays with it for the details and the log.
class SaveFault : public Error {
  public:
    SaveFault(const QString &told, Diagnosis said) : Error(told), said_(std::move(said)) {}
    Diagnosis diagnosis() const override { return said_; }

  private:
    Diagnosis said_;
};

bool isTruncation(const sql::SqlError &error)
{
    return error.hasCode(isc_string_truncation) || error.hasCode(isc_arith_except);
}

// The table a refused permission names in Firebird's text ("no permission
// for INSERT access to TABLE REDEEM_SUB"), with the access asked for.
std::optional<std::pair<QString, QString>> refusedAccess(const sql::SqlError &error)
{
    if (!error.hasCode(isc_no_priv))
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("no permission for (\\w+) access to \\w+ \"?(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(error.databaseText());
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(2), match.captured(1)};
}

// The values a line is inserted with, taken from the record the line keeps:
// texts fetched or selected go in the Big5 bytes they were read in, not
// decoded and encoded again. The fields are found once for every line.
class LineInsert {
  public:
    LineInsert(const RecordSet &lines, const QString &number)
        : lines_(lines), values_(SaveStatements::lineColumns()),
          number_(big5::encode(number, field("MASTERBILLID"))), dates_(lines)
    {
        const QStringList &fields = values_.names();
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields_.append(lines.fieldIndex(fields[i]));
        ticked_ = lines.fieldIndex(field("CHECKED"));
    }

    bool ticked(const data::PackedFields &line) const { return isTicked(line, ticked_); }
    // The document number as the lines store it.
    std::string_view number() const { return {number_.constData(), std::size_t(number_.size())}; }

    // The note a line cashes, to name it to the clerk.
    QString chequeOf(const data::PackedFields &line) const
    {
        return data::heldText(line.value(fields_[firstText]));
    }
    // Each text column of the line with the Big5 bytes it is written in.
    QList<std::pair<QString, qsizetype>> textWidthsOf(const data::PackedFields &line) const
    {
        QList<std::pair<QString, qsizetype>> widths;
        for (qsizetype at = firstText; at < firstDate; ++at) {
            const std::optional<std::string_view> bytes = line.big5Bytes(fields_[at]);
            widths.append(
                {values_.names()[at],
                 bytes ? qsizetype(bytes->size())
                       : big5::encode(data::heldText(line.value(fields_[at])), values_.names()[at]).size()});
        }
        return widths;
    }

    // Valid until the next line's.
    const sql::RowValues &valuesOf(const data::PackedFields &line)
    {
        values_.setBig5(numberAt, {number_.constData(), std::size_t(number_.size())});
        for (qsizetype at = firstText; at < firstDate; ++at) {
            // Text columns never receive NULL: an empty or null field is
            // stored as an empty text.
            if (const std::optional<std::string_view> bytes = line.big5Bytes(fields_[at]))
                values_.setBig5(at, *bytes);
            else if (line.isNull(fields_[at]))
                values_.setBig5(at, emptyText);
            else
                values_.setText(at, data::heldText(line.value(fields_[at])));
        }
        for (qsizetype at = firstDate; at < firstAmount; ++at)
            values_.setBig5(at, dates_(line, fields_[at], values_.names()[at]));
        for (qsizetype at = firstAmount; at < fields_.size(); ++at)
            values_.setNumber(at, storedAmount(line.value(fields_[at]), lines_));
        return values_;
    }

  private:
    // The placeholders are SaveStatements::lineColumns(), in these ranges.
    static constexpr qsizetype numberAt = 0;
    static constexpr qsizetype firstText = 1;
    static constexpr qsizetype firstDate = 8;
    static constexpr qsizetype firstAmount = 10;
    static constexpr std::string_view emptyText{""};

    const RecordSet &lines_;
    sql::RowValues values_;
    const QByteArray number_;
    StoredDates dates_;
    // Each placeholder's field among the lines'; the number's is unused.
    QList<int> fields_;
    int ticked_ = -1;
};

// A ticked line's values; a date that is none is told naming its note.
const sql::RowValues &lineValues(LineInsert &insert, const data::PackedFields &line)
{
    try {
        return insert.valuesOf(line);
    } catch (const BadLineDate &bad) {
        const QString label =
            bad.column() == u"EXPDATE" ? QStringLiteral("到期日") : QStringLiteral("預計兌現日");
        throw SaveFault(bad.text().trimmed().isEmpty()
                            ? noDueDateWarning.arg(insert.chequeOf(line), label, bad.column())
                            : badDateWarning.arg(insert.chequeOf(line), label, bad.column(), bad.text()),
                        bad.diagnosis());
    }
}

// Stores a block of ticked lines, the records `rows` of the lines; a value
// too wide for its column is told naming the first line that holds one.
void storeBlock(sql::Statement &statement, const LineBlockValues &block, const RecordSet &lines,
                const QList<int> &rows, LineInsert &insert, sql::Connection &connection)
{
    try {
        statement.executeUncounted(block.values());
    } catch (const sql::SqlError &error) {
        if (!isTruncation(error) || error.isConnectionLost())
            throw;
        // Read only once a value has proved too wide for one of them.
        const QHash<QString, int> widths = textColumnBytes(connection, QStringLiteral("REDEEM_SUB"));
        data::PackedFields line;
        for (const int row : rows) {
            line.read(lines.storedValuesAt(row));
            for (const auto &[column, bytes] : insert.textWidthsOf(line))
                if (widths.contains(column) && bytes > widths.value(column))
                    throw SaveFault(tooWideWarning.arg(insert.chequeOf(line), column)
                                        .arg(bytes)
                                        .arg(widths.value(column)),
                                    error.diagnosis());
        }
        throw;
    }
}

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

    // The account and the notes other documents hold are read in one
    // request, where the save will write when it can, so that a document
    // another clerk stored a moment ago counts.
    sql::Connection *saving = saveConnection();
    const AccountReading reading = readAccount(statements_.account(saving ? *saving : connection1_),
                                               data::heldText(master.value(field("ACNT_ID"))),
                                               data::heldText(master.value(field("MASTERBILLID"))));
    const data::RecordTable &found = reading.account;
    // A missing account or an unknown balance covers nothing.
    const int balanceField = found.indexOf(field("NOW_AMT"));
    const QVariant nowAmount = balanceField >= 0 ? found.rows.value(0).value(balanceField) : QVariant();
    if (nowAmount.isNull())
        refuse(balanceWarning);
    const data::Converted<double> available = data::heldFloat(nowAmount);
    if (!available.ok())
        throw Error(available.error);
    if (available.value < floatValue(master, "TOTAL_CURRAMT"))
        refuse(balanceWarning);

    newDocument_ = master.state() == data::RecordSetState::Insert;
    agreedVersion_ = sets_.loadedVersion();
    confirmOverwrite();
    // Without the save's connection the save itself fails and writes
    // nothing: nothing to ask.
    if (saving)
        confirmCashedCheques(reading.held);

    if (master.state() == data::RecordSetState::Insert) {
        const QString held = data::heldText(master.value(field("BILL_DATE")));
        const std::optional<QDate> date = text::readDate(held);
        if (!date)
            throw Error(QStringLiteral("'%1' is not a valid date").arg(held));
        master.setValue(field("MASTERBILLID"), numbering_.GetNextBillId(QStringLiteral("TEMP_REDEEMID"),
                                                                        text::formatDate(*date, slashDate)));
    }

    const int idField = found.indexOf(field("ACNT_ID"));
    const int ledgerField = found.indexOf(field("BANKSUB"));
    if (!found.rows.isEmpty() && idField >= 0 && ledgerField >= 0 &&
        !data::heldText(found.rows.first().value(idField)).isEmpty())
        master.setValue(field("MAIN_ACCNO"), data::heldText(found.rows.first().value(ledgerField)));
}

void DocumentSaving::prepareAhead()
{
    sql::Connection *connection = saveConnection();
    if (!connection || connection->inTransaction())
        return;
    try {
        sql::Transaction transaction(*connection);
        statements_.prepareIn(*connection, transaction);
        numbering_.prepareIn(*connection, transaction);
        transaction.commit();
    } catch (const std::exception &) {
        // The save prepares what is still missing, and tells what fails.
    }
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
    if (stored != agreedVersion_ && !overwriteAgreed(number, stored))
        throw SilentAbort();
}

bool DocumentSaving::overwriteAgreed(const QString &number, qint64 stored)
{
    // The save replaces the whole stored document: what another clerk saved
    // meanwhile would be gone without a word.
    const QString question = stored == noStoredDocument ? overwriteDeletedQuestion : overwriteChangedQuestion;
    if (boxes_.confirm(parent_, question.arg(number)) != ui::ResultYes)
        return false;
    agreedVersion_ = stored;
    return true;
}

void DocumentSaving::confirmCashedCheques(const HeldCheques &held)
{
    const RecordSet &lines = sets_.CDS_RedeemSub();
    const int checked = lines.fieldIndex(field("CHECKED"));
    const int chkId = lines.fieldIndex(field("CHK_ID"));
    data::PackedFields line;
    const auto ticked = [&](int row) {
        line.read(lines.storedValuesAt(row));
        return isTicked(line, checked);
    };
    // Mostly none: then the lines need no reading.
    if (held.isEmpty())
        return;
    int firstTicked = 0;
    while (firstTicked < lines.recordCount() && !ticked(firstTicked))
        ++firstTicked;
    if (firstTicked == lines.recordCount())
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
    // The voucher program reads the stored document: none for a document
    // that is not stored, or not known to be.
    if (SaveDocument() && transferVoucher_)
        transferVoucher_();
}

bool DocumentSaving::SaveDocument()
{
    RecordSet &lines = sets_.CDS_RedeemSub();
    const bool suspendedBefore = lines.displaySuspended();
    std::optional<PendingCommit> pending;
    sql::Connection *connection = nullptr;
    try {
        connection = &connection2_();
        // Transactions never nest on the second connection; a save that
        // cannot run is told, so that the clerk does not take it for stored.
        if (connection->inTransaction()) {
            boxes_.warning(parent_, failedWarning);
            return earlierSavingStays();
        }
        for (int round = 0; round < overwriteRounds; ++round) {
            switch (writeDocument(*connection, pending)) {
            case Attempt::Written:
                return true;
            case Attempt::Declined:
                boxes_.warning(parent_, declinedWarning.arg(data::heldText(
                                            sets_.CDS_RedeemMaster().value(field("MASTERBILLID")))));
                return earlierSavingStays();
            case Attempt::AskAgain:
                break;
            }
        }
        throw Error(QStringLiteral("The document kept changing while it was saved."));
    } catch (const std::exception &failure) {
        // The transaction is rolled back by now, unless the connection broke
        // while it committed.
        if (!suspendedBefore && lines.displaySuspended())
            lines.resumeDisplay();
        return tellFailure(failure, connection, pending);
    }
}

bool DocumentSaving::earlierSavingStays() const
{
    return !newDocument_ && agreedVersion_ != noStoredDocument;
}

bool DocumentSaving::tellFailure(const std::exception &failure, const sql::Connection *connection,
                                 const std::optional<PendingCommit> &pending)
{
    const bool earlierStays = earlierSavingStays();
    const auto *named = dynamic_cast<const Error *>(&failure);
    const Diagnosis said = diagnosisOf(failure);
    const auto *error = dynamic_cast<const sql::SqlError *>(&failure);
    if (error && error->isConnectionLost()) {
        const bool unanswered = connection && connection->stoppedAnswering();
        const int seconds = connection ? connection->params().answerTimeoutSeconds +
                                             std::max(connection->params().lockTimeoutSeconds, 0)
                                       : 0;
        if (pending)
            return tellCommitOutcome(*pending, unanswered ? commitUnansweredHow.arg(seconds) : commitLostHow);
        boxes_.warningWithDetails(
            parent_,
            failedWarning + u'\n' + (unanswered ? unansweredConnection.arg(seconds) : lostConnection), said);
        return earlierStays;
    }
    // A cause the clerk can act on is said in the clerk's terms; any other
    // keeps the plain text, what the system said under the details.
    QString told = failedWarning;
    if (named && !error && named->message().startsWith(failedWarning))
        told = named->message();
    else if (const auto refused = error ? refusedAccess(*error) : std::nullopt)
        told = noPermissionWarning.arg(refused->first, refused->second);
    boxes_.warningWithDetails(parent_, told, said);
    return earlierStays;
}

bool DocumentSaving::tellCommitOutcome(const PendingCommit &pending, const QString &how)
{
    // The commit went out but its answer never came back: the document may
    // be stored or not. Only the database can say, once it is reached again;
    // a guess either way would have the clerk cash the cheques twice or
    // leave them uncashed. A commit the server is still carrying out is
    // waited for; every wait is bounded, the whole check too.
    using Clock = std::chrono::steady_clock;
    const int checkSeconds =
        pending.params.answerTimeoutSeconds > 0 ? pending.params.answerTimeoutSeconds : commitCheckSeconds;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(checkSeconds);
    const auto secondsLeft = [&] {
        return int(std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()).count());
    };
    const QString &number = pending.number;
    for (int attempt = 0; attempt < reconnectAttempts; ++attempt) {
        if (attempt > 0)
            QThread::sleep(1);
        const int left = secondsLeft();
        if (left <= 0)
            break;
        sql::ConnectionParams params = pending.params;
        params.connectTimeoutSeconds = std::min(left, reconnectTimeoutSeconds);
        params.lockTimeoutSeconds = left;
        params.answerTimeoutSeconds = 1;
        try {
            sql::Connection fresh(params);
            // A read that waits for a transaction still writing the header:
            // a commit the server received but has not finished counts as
            // what it ends as, never as not stored.
            sql::Transaction check(fresh, sql::Transaction::LockWait::UpToTimeout,
                                   sql::Transaction::Isolation::ReadCommittedWaiting);
            const qint64 stored = storedVersion(check, number);
            check.commit();
            if (stored == pending.written) {
                sets_.setLoadedVersion(pending.written);
                boxes_.warning(parent_, commitStoredWarning.arg(number, how) + u'\n' + lostConnection);
                return true;
            }
            if (stored == pending.before) {
                boxes_.warning(parent_, commitNotStoredWarning.arg(number, how) + u'\n' + lostConnection);
                return stored != noStoredDocument;
            }
            // Another clerk's save landed since: whether this one was stored
            // before it is beyond knowing.
            boxes_.warning(parent_, commitOtherSaveWarning.arg(number, how));
            return stored != noStoredDocument;
        } catch (const sql::SqlError &error) {
            if (error.isLockConflict()) {
                boxes_.warning(parent_, commitStillRunningWarning.arg(number, how));
                return pending.before != noStoredDocument;
            }
        } catch (const std::exception &) {
        }
    }
    boxes_.warning(parent_, commitUnknownWarning.arg(number, how));
    return pending.before != noStoredDocument;
}

DocumentSaving::Attempt DocumentSaving::writeDocument(sql::Connection &connection,
                                                      std::optional<PendingCommit> &pending)
{
    const RecordSet &master = sets_.CDS_RedeemMaster();
    RecordSet &lines = sets_.CDS_RedeemSub();
    const QVariant number = textValue(master, "MASTERBILLID");

    // One snapshot for what is checked and what is written: a save another
    // clerk commits once it has begun makes replacing the header fail, and a
    // save still running is waited for, so nothing is replaced unseen.
    sql::Transaction transaction(connection, sql::Transaction::LockWait::UpToTimeout,
                                 sql::Transaction::Isolation::Snapshot);
    if (!newDocument_) {
        const qint64 stored = storedVersion(transaction, number.toString());
        if (stored != agreedVersion_) {
            transaction.rollback();
            if (overwriteAgreed(number.toString(), stored))
                return Attempt::AskAgain;
            agreedVersion_ = stored; // what stays stored
            return Attempt::Declined;
        }
        const auto began = std::chrono::steady_clock::now();
        try {
            transaction.execute(deleteHeaderStatement, {{"MASTERBILLID", number}});
        } catch (const sql::SqlError &error) {
            // Saved or deleted by another clerk since the snapshot began; a
            // header held for the whole lock wait is another program's.
            if (!error.isUpdateConflict() ||
                sql::lockWaitRanOut(began, connection.params().lockTimeoutSeconds))
                throw;
            transaction.rollback();
            return Attempt::AskAgain;
        }
        transaction.execute(deleteLinesStatement, {{"MASTERBILLID", number}});
    }
    sql::Params header;
    for (const char *name : {"MASTERBILLID", "BILL_DATE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                             "AGREE", "NOTE", "CHG_DATE", "CHG_USER", "DEP_NO", "MAIN_ACCNO"})
        header.set(field(name), textValue(master, name));
    header.set(field("TOTAL_COUNT"), countValue(master, "TOTAL_COUNT"));
    header.set(field("TOTAL_AMOUNT"), floatValue(master, "TOTAL_AMOUNT"));
    header.set(field("TOTAL_CURRAMT"), floatValue(master, "TOTAL_CURRAMT"));
    sql::Statement &headerStatement = statements_.header(connection);
    headerStatement.runIn(transaction);
    // A new document never replaces a stored one, whatever the counter
    // said: the stored document stays as it is.
    const QList<QVariant> stored = headerStatement.executeRow(header);
    if (stored.value(0).toInt() != 0)
        throw Error(numberStoredWarning.arg(number.toString(), QString::fromLatin1(checkCommand)));
    const qint64 written = stored.value(1).toLongLong();

    // The ticked lines go many to a request; the grid is redrawn once.
    sql::Statement &lineStatement = statements_.lines(connection);
    lineStatement.runIn(transaction);
    LineInsert insert(lines, number.toString());
    LineBlockValues block;
    block.setNumber(insert.number());
    QList<int> blockRows;
    data::PackedFields held;
    lines.first();
    lines.suspendDisplay();
    while (!lines.isEof()) {
        const int row = lines.recordNumber() - 1;
        held.read(lines.storedValuesAt(row));
        if (insert.ticked(held)) {
            block.setLine(int(blockRows.size()), lineValues(insert, held));
            blockRows.append(row);
            if (blockRows.size() == SaveStatements::linesPerBlock) {
                storeBlock(lineStatement, block, lines, blockRows, insert, connection);
                blockRows.clear();
            }
        }
        lines.next();
    }
    if (!blockRows.isEmpty()) {
        block.clearFrom(int(blockRows.size()));
        storeBlock(lineStatement, block, lines, blockRows, insert, connection);
    }
    lines.resumeDisplay();
    pending = PendingCommit{number.toString(), newDocument_ ? noStoredDocument : agreedVersion_, written,
                            connection.params()};
    transaction.commit();
    sets_.setLoadedVersion(written);
    agreedVersion_ = written;
    newDocument_ = false;
    return Attempt::Written;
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
