#include "cashing/document_entry.h"

#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/text/big5.h"
#include "platform/text/date_text.h"

#include <QHash>

namespace redeem::cashing {
namespace {

using data::RecordSet;

// The account's notes not yet cashed and expected by the cashing date;
// dates are "YYYY/MM/DD" texts, so they compare as texts. CASHED_IN names
// another stored document that already holds the note ticked, found through
// the index on the lines' cheque number in the same statement; the
// expression under min keeps Firebird from walking the whole index of
// document numbers in order to find the lowest.
const QString candidateStatement = QStringLiteral("select CHKPAY.*,\n"
                                                  "  (select min(S.MASTERBILLID || '') from REDEEM_SUB S\n"
                                                  "   where S.CHK_ID = cast(CHKPAY.ID as varchar(20))\n"
                                                  "     and S.CHECKED starting with 'T'\n"
                                                  "     and S.MASTERBILLID <> :MASTERBILLID) as CASHED_IN\n"
                                                  "from CHKPAY\n"
                                                  "where ACNT_ID = :ACNT_ID\n"
                                                  "  and ADVDATE <= :ADVDATE\n"
                                                  "  and CHK_TYPE = '0'\n"
                                                  "order by ID");

const QString departmentStatement = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// A line's time of day: 24-hour clock, then the milliseconds with at least
// two digits ("14:03:27 05", "14:03:27 123").
QString timeOfDay(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss ")) +
           QStringLiteral("%1").arg(time.msec(), 2, 10, QChar(u'0'));
}

// One selected note, its columns found by name once for all rows.
class NoteColumns {
  public:
    explicit NoteColumns(const data::RecordTable &notes) : notes_(notes) {}

    QVariant value(int row, const char *column) const
    {
        int &position = positions_[column];
        if (position == 0) {
            const int found = notes_.indexOf(field(column));
            if (found < 0)
                throw Error(QStringLiteral("CHKPAY: Field '%1' not found").arg(field(column)));
            position = found + 1;
        }
        return notes_.rows[row].value(position - 1);
    }
    QString text(int row, const char *column) const { return data::heldText(value(row, column)); }
    // Copies a note's text into a field of the document. The suite's notes
    // may hold wider texts than the document: such a text stops the
    // selection naming the note, the field and both widths, never cut.
    void copyText(int row, const char *column, RecordSet &target, const char *table) const
    {
        const QString held = text(row, column);
        try {
            target.setValue(field(column), held);
        } catch (const Error &) {
            const int width = target.fields().value(target.fieldIndex(field(column))).size;
            const std::optional<QByteArray> bytes = big5::encodeStrictly(held);
            if (!bytes || bytes->size() <= width)
                throw;
            throw Error(QStringLiteral("票據 %1 的 CHKPAY.%2 有 %3 bytes, 超過兌現單欄位 %4.%2 的 %5 bytes; "
                                       "選取已停止, 資料未截斷.")
                            .arg(text(row, "ID"), field(column))
                            .arg(bytes->size())
                            .arg(QString::fromLatin1(table))
                            .arg(width));
        }
    }
    // The note's amounts are read as floating point; an empty one stops the
    // selection before its line is begun.
    double number(int row, const char *column) const
    {
        const QVariant held = value(row, column);
        if (held.isNull() || (held.typeId() == QMetaType::QString && held.toString().trimmed().isEmpty()))
            throw Error(QStringLiteral("Note %1: %2 has no value and cannot be read as a number")
                            .arg(text(row, "ID"), field(column)));
        const data::Converted<double> converted = data::heldFloat(held);
        if (!converted.ok())
            throw Error(converted.error);
        return converted.value;
    }

  private:
    const data::RecordTable &notes_;
    // 1 + each column's position, by the name's address: the names are
    // literals, and there are thousands of notes to read.
    mutable QHash<const char *, int> positions_;
};

} // namespace

DocumentEntry::DocumentEntry(DocumentRecordSets &sets, sql::Connection &connection,
                             const hostfiles::SignInValues &signIn, Clock clock)
    : sets_(sets), connection_(connection), signIn_(signIn), clock_(std::move(clock))
{
    sets_.CDS_RedeemMaster().handlers().onNewRecord = [this](RecordSet &) { CDS_RedeemMasterNewRecord(); };
    sets_.CDS_RedeemMaster().setValidator(field("ACNT_ID"),
                                          [this](RecordSet &) { CDS_RedeemMasterACNT_IDValidate(); });
    sets_.CDS_RedeemSub().handlers().onNewRecord = [this](RecordSet &) { CDS_RedeemSubNewRecord(); };
    sets_.CDS_RedeemSub().handlers().afterPost = [this](RecordSet &) { CDS_RedeemSubAfterPost(); };
    // Marks belong to the candidates of one selection; lines loaded for
    // another header carry none.
    sets_.CDS_RedeemSub().handlers().afterOpen = [this](RecordSet &) {
        cashedIn_.clear();
        candidatesListed_ = false;
    };
}

void DocumentEntry::CDS_RedeemMasterNewRecord()
{
    RecordSet &master = sets_.CDS_RedeemMaster();
    const QString slashDate = QStringLiteral("YYYY/MM/DD");
    master.setValue(field("BILL_DATE"), text::formatDate(clock_().date(), slashDate));
    master.setValue(field("MASTERBILLID"),
                    text::formatDate(clock_().date(), QStringLiteral("YYYYMMDD")) + QStringLiteral("xxxx"));
    master.setValue(field("EMPLOYEE_ID"), signIn_.currentUserId);
    master.setValue(field("DEP_NO"), signIn_.currentDepNo);
    if (cashingDateShown_)
        cashingDateShown_(text::formatDate(clock_().date(), slashDate));
}

void DocumentEntry::CDS_RedeemSubNewRecord()
{
    RecordSet &line = sets_.CDS_RedeemSub();
    line.setValue(field("MASTERBILLID"), sets_.CDS_RedeemMaster().asString(field("MASTERBILLID")));
    line.setValue(field("KEYINTIME"), timeOfDay(clock_().time()));
}

void DocumentEntry::CDS_RedeemMasterACNT_IDValidate()
{
    RecordSet &master = sets_.CDS_RedeemMaster();
    RecordSet &lines = sets_.CDS_RedeemSub();
    lines.removeAll();
    cashedIn_.clear();
    candidatesListed_ = false;

    const QString billDate = master.asString(field("BILL_DATE"));
    const std::optional<QDate> cashingDate = text::readDate(billDate);
    if (!cashingDate)
        throw Error(QStringLiteral("'%1' is not a valid date").arg(billDate));
    const data::RecordTable notes =
        connection_.query(candidateStatement, {{"ACNT_ID", master.asString(field("ACNT_ID"))},
                                               {"ADVDATE", text::formatDate(*cashingDate, "YYYY/MM/DD")},
                                               {"MASTERBILLID", master.asString(field("MASTERBILLID"))}});
    if (notes.rows.isEmpty())
        return;
    const NoteColumns note(notes);
    note.copyText(0, "ACNT_NO", master, "REDEEM_MASTER");
    note.copyText(0, "BANK_NAME", master, "REDEEM_MASTER");

    // The grid is redrawn once at the end, and the totals are worked out
    // once for all the lines appended, even when a note stops the selection.
    lines.suspendDisplay();
    batching_ = true;
    bool appended = false;
    auto finish = [&] {
        batching_ = false;
        if (lines.isEditing())
            lines.cancel();
        lines.resumeDisplay();
        if (appended)
            RecalcTotals();
    };
    try {
        for (int row = 0; row < notes.rows.size(); ++row) {
            const double amount = note.number(row, "AMOUNT");
            const double localAmount = note.number(row, "CURRAMT");
            const double rate = note.number(row, "RATE");
            lines.append();
            lines.setValue(field("CHK_ID"), note.text(row, "ID"));
            for (const char *column : {"PROVIDER_ID", "PROVIDER_NAME", "EXPDATE", "ADVDATE"})
                note.copyText(row, column, lines, "REDEEM_SUB");
            lines.setValue(field("AMOUNT"), amount);
            lines.setValue(field("CURRAMT"), localAmount);
            lines.setValue(field("RATE"), rate);
            lines.setValue(field("CHECKED"), field("F"));
            lines.post();
            appended = true;
            if (const QString holder = note.text(row, "CASHED_IN"); !holder.isEmpty())
                cashedIn_.insert(note.text(row, "ID"), holder);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    candidatesListed_ = true;
    lines.first();
}

void DocumentEntry::CDS_RedeemSubAfterPost()
{
    if (!batching_)
        RecalcTotals();
}

void DocumentEntry::toggleTick()
{
    RecordSet &lines = sets_.CDS_RedeemSub();
    if (!lines.isOpen() || lines.isEmpty())
        return;
    lines.edit();
    const bool ticked = lines.asString(field("CHECKED")) == QStringLiteral("T");
    lines.setValue(field("CHECKED"), ticked ? QStringLiteral("F") : QStringLiteral("T"));
    lines.post();
}

void DocumentEntry::setAllTicks(bool ticked)
{
    RecordSet &lines = sets_.CDS_RedeemSub();
    if (!lines.isOpen() || lines.isEmpty())
        return;
    const int checked = lines.fieldIndex(field("CHECKED"));
    const int chkId = lines.fieldIndex(field("CHK_ID"));
    const QString target = ticked ? QStringLiteral("T") : QStringLiteral("F");
    QList<int> rows;
    for (int row = 0; row < lines.recordCount(); ++row) {
        // A cheque another document holds is ticked only by hand.
        if (ticked && cashedIn_.contains(data::heldText(lines.valueAt(row, chkId))))
            continue;
        if (data::heldText(lines.valueAt(row, checked)) != target)
            rows.append(row);
    }
    setTicks(rows, target);
}

StatementMatch DocumentEntry::tickFromStatement(const statements::Statement &statement)
{
    const RecordSet &lines = sets_.CDS_RedeemSub();
    QList<CandidateLine> candidates;
    if (lines.isOpen()) {
        const int checked = lines.fieldIndex(field("CHECKED"));
        const int chkId = lines.fieldIndex(field("CHK_ID"));
        const int amount = lines.fieldIndex(field("AMOUNT"));
        for (int row = 0; row < lines.recordCount(); ++row)
            candidates.append({data::heldText(lines.valueAt(row, chkId)),
                               data::heldFloat(lines.valueAt(row, amount)).value,
                               data::heldText(lines.valueAt(row, checked)) == QStringLiteral("T")});
    }
    const QString billDate = sets_.CDS_RedeemMaster().asString(field("BILL_DATE"));
    const std::optional<QDate> cashingDate = text::readDate(billDate);
    if (!cashingDate)
        throw Error(QStringLiteral("'%1' is not a valid date").arg(billDate));
    StatementMatch match = matchStatement(statement, candidates, text::formatDate(*cashingDate, "YYYY/MM/DD"),
                                          [this](const QString &chkId) { return cashedIn(chkId); });
    if (!match.linesToTick.isEmpty())
        setTicks(match.linesToTick, QStringLiteral("T"));
    return match;
}

void DocumentEntry::setTicks(const QList<int> &rows, const QString &target)
{
    RecordSet &lines = sets_.CDS_RedeemSub();
    const int current = lines.recordNumber();
    lines.suspendDisplay();
    batching_ = true;
    auto finish = [&] {
        batching_ = false;
        if (lines.isEditing())
            lines.cancel();
        lines.setRecordNumber(current);
        lines.resumeDisplay();
        RecalcTotals();
    };
    try {
        for (const int row : rows) {
            lines.setRecordNumber(row + 1);
            lines.edit();
            lines.setValue(field("CHECKED"), target);
            lines.post();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QString DocumentEntry::cashedIn(const QString &chkId) const
{
    return cashedIn_.value(chkId);
}

void DocumentEntry::RecalcTotals()
{
    const RecordSet &lines = sets_.CDS_RedeemSub();
    if (!lines.isOpen() || lines.isEmpty())
        return;
    // The lines are read in place, so the line cursor and the grid stay
    // where the clerk left them.
    const int checked = lines.fieldIndex(field("CHECKED"));
    const int amountField = lines.fieldIndex(field("AMOUNT"));
    const int localField = lines.fieldIndex(field("CURRAMT"));
    auto number = [&lines](int row, int position) {
        const data::Converted<double> converted = data::heldFloat(lines.valueAt(row, position));
        if (!converted.ok())
            throw Error(lines.name() + QStringLiteral(": ") + converted.error);
        return converted.value;
    };
    int count = 0;
    double amount = 0;
    double localAmount = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (!data::heldText(lines.valueAt(row, checked)).startsWith(u'T'))
            continue;
        ++count;
        amount += number(row, amountField);
        localAmount += number(row, localField);
    }
    RecordSet &master = sets_.CDS_RedeemMaster();
    master.edit();
    master.setValue(field("TOTAL_COUNT"), double(count));
    master.setValue(field("TOTAL_AMOUNT"), amount);
    master.setValue(field("TOTAL_CURRAMT"), localAmount);
}

QString DocumentEntry::departmentName(const QString &depNo)
{
    const data::RecordTable found = connection_.query(departmentStatement, {{"DEP_NO", depNo}});
    return found.rows.isEmpty() ? QString() : data::heldText(found.rows.first().value(0));
}

} // namespace redeem::cashing
