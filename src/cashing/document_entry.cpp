#include "cashing/document_entry.h"

#include "cashing/cheque_number_column.h"
#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/text/big5.h"
#include "platform/text/date_text.h"
#include "statements/statement_accounts.h"

#include <QHash>

#include <array>
#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The ASCII text of a line's time of day, as timeOfDay() writes it; none
// for a time that is not valid.
std::optional<std::pair<std::array<char, 16>, std::size_t>> asciiTimeOfDay(const QTime &time)
{
    if (!time.isValid())
        return std::nullopt;
    std::array<char, 16> text{};
    const auto twoDigits = [&text](std::size_t at, int value) {
        text[at] = char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    };
    twoDigits(0, time.hour());
    text[2] = ':';
    twoDigits(3, time.minute());
    text[5] = ':';
    twoDigits(6, time.second());
    text[8] = ' ';
    const int msec = time.msec();
    std::size_t size = 9;
    if (msec >= 100)
        text[size++] = char('0' + msec / 100);
    twoDigits(size, msec % 100);
    return std::pair{text, size + 2};
}

// The columns of the candidate statement that the selection reads.
enum NoteColumn {
    Id,
    AcntNo,
    BankName,
    ProviderId,
    ProviderName,
    ExpDate,
    AdvDate,
    Amount,
    LocalAmount,
    Rate,
    CashedIn
};
constexpr const char *noteColumnNames[] = {"ID",       "ACNT_NO", "BANK_NAME", "PROVIDER_ID", "PROVIDER_NAME",
                                           "EXPDATE",  "ADVDATE", "AMOUNT",    "CURRAMT",     "RATE",
                                           "CASHED_IN"};

// The selected notes as fetched, their Big5 texts not yet decoded; each
// column is found by name where the selection first reads it.
class NoteColumns {
  public:
    explicit NoteColumns(const data::PackedTable &notes) : notes_(notes) { positions_.fill(-1); }

    int position(NoteColumn column) const
    {
        int &position = positions_[column];
        if (position < 0) {
            position = notes_.indexOf(field(noteColumnNames[column]));
            if (position < 0)
                throw Error(
                    QStringLiteral("CHKPAY: Field '%1' not found").arg(field(noteColumnNames[column])));
        }
        return position;
    }
    // Whether the column's values are floating-point numbers or null.
    bool holdsFloats(NoteColumn column) const
    {
        return notes_.valuesHaveFieldKinds && notes_.fields[position(column)].kind == data::FieldKind::Float;
    }
    const data::PackedValues &row(int row) const { return notes_.rows[std::size_t(row)]; }
    QVariant value(int row, NoteColumn column) const
    {
        return notes_.rows[std::size_t(row)].value(position(column));
    }
    QString text(int row, NoteColumn column) const { return data::heldText(value(row, column)); }
    // A note's text as `target`'s field would hold it. The suite's notes may
    // hold wider texts than the document: such a text stops the selection
    // naming the note, the field and both widths, never cut.
    QVariant checkedText(const QString &held, int row, NoteColumn column, const RecordSet &target,
                         const char *table) const
    {
        const QString name = field(noteColumnNames[column]);
        try {
            return target.assignable(name, held);
        } catch (const Error &) {
            const int width = target.fields().value(target.fieldIndex(name)).size;
            const std::optional<QByteArray> bytes = big5::encodeStrictly(held);
            if (!bytes || bytes->size() <= width)
                throw;
            throw Error(QStringLiteral("票據 %1 的 CHKPAY.%2 有 %3 bytes, 超過兌現單欄位 %4.%2 的 %5 bytes; "
                                       "選取已停止, 資料未截斷.")
                            .arg(text(row, Id), name)
                            .arg(bytes->size())
                            .arg(QString::fromLatin1(table))
                            .arg(width));
        }
    }
    // The note's amounts are read as floating point; an empty one stops the
    // selection before its line is begun.
    double number(int row, NoteColumn column) const
    {
        const QVariant held = value(row, column);
        if (held.isNull() || (held.typeId() == QMetaType::QString && held.toString().trimmed().isEmpty()))
            throw Error(QStringLiteral("Note %1: %2 has no value and cannot be read as a number")
                            .arg(text(row, Id), field(noteColumnNames[column])));
        const data::Converted<double> converted = data::heldFloat(held);
        if (!converted.ok())
            throw Error(converted.error);
        return converted.value;
    }

  private:
    const data::PackedTable &notes_;
    mutable std::array<int, std::size(noteColumnNames)> positions_;
};

// Whether Big5 bytes are plain ASCII, which is its own Big5, one byte a
// character.
bool asciiBytes(std::string_view bytes)
{
    unsigned char high = 0;
    for (const char c : bytes)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

// Texts of one column already found to pass an assignment's checks, by
// their bytes: a selection repeats the same payees many times over.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};
using KnownTexts = std::unordered_set<std::string, Hash, std::equal_to<>>;

// Makes each candidate's line as the line's defaults, the assignments of a
// note's values and a post would leave it, checked as those assignments
// check, without going through them one field at a time.
class LineMaker {
  public:
    LineMaker(RecordSet &lines, const NoteColumns &notes) : lines_(lines), notes_(notes)
    {
        const QList<data::FieldDef> &fields = lines.fields();
        roles_.assign(std::size_t(fields.size()), Role::Null);
        const auto role = [&](const char *name, Role given) {
            const int position = lines.fieldIndex(field(name));
            if (position >= 0)
                roles_[std::size_t(position)] = given;
        };
        role("MASTERBILLID", Role::MasterBillId);
        role("KEYINTIME", Role::KeyInTime);
        role("CHK_ID", Role::ChkId);
        for (std::size_t i = 0; i < textColumns.size(); ++i)
            role(noteColumnNames[textColumns[i]], Role(int(Role::FirstText) + int(i)));
        role("AMOUNT", Role::Amount);
        role("CURRAMT", Role::LocalAmount);
        role("RATE", Role::Rate);
        role("CHECKED", Role::Checked);
        for (std::size_t i = 0; i < textColumns.size(); ++i)
            widths_[i] = fields.value(lines.fieldIndex(field(noteColumnNames[textColumns[i]]))).size;
        chkIdWidth_ = fields.value(lines.fieldIndex(field("CHK_ID"))).size;
    }

    // The line of the note at `row`; `masterBillId` and `now` are what the
    // new-line defaults take. Errors come in the order the assignments would
    // raise them.
    data::PackedValues make(int row, const QString &masterBillId, const std::function<QDateTime()> &now)
    {
        // The note's fields are found once, then read as often as needed.
        note_.read(notes_.row(row));
        // An amount of a floating-point column is written as it lies, which
        // reads as the same number; any other is read as the assignment
        // would read it, and an empty one stops the selection here.
        std::array<double, numberColumns.size()> numbers{};
        std::array<bool, numberColumns.size()> copied{};
        for (std::size_t i = 0; i < numberColumns.size(); ++i) {
            copied[i] =
                notes_.holdsFloats(numberColumns[i]) && !note_.isNull(notes_.position(numberColumns[i]));
            if (!copied[i])
                numbers[i] = notes_.number(row, numberColumns[i]);
        }
        if (!constantsReady_) {
            // Refused, if at all, where the first line would have begun.
            lines_.appendRecords({});
            data::PackedValuesWriter constants;
            constants.value(lines_.assignable(field("MASTERBILLID"), masterBillId));
            constants.value(lines_.assignable(field("CHECKED"), field("F")));
            constants_ = constants.take();
            constantsReady_ = true;
        }
        const QTime time = now().time();

        // A whole number is written as its digits, which are ASCII.
        const QVariant id = note_.value(notes_.position(Id));
        std::array<char, 24> digits{};
        std::size_t digitCount = 0;
        QVariant chkId;
        if (data::sourceOf(id) == data::Source::Integer) {
            digitCount = std::size_t(std::to_chars(digits.begin(), digits.end(), id.toLongLong()).ptr -
                                     digits.begin());
            if (chkIdWidth_ > 0 && digitCount > std::size_t(chkIdWidth_))
                chkId = lines_.assignable(field("CHK_ID"), data::heldText(id));
        } else {
            chkId = lines_.assignable(field("CHK_ID"), data::heldText(id));
        }

        // Texts as fetched are written as their bytes lie once they are
        // known to pass; others, and nulls, go through the assignment's
        // checks and are written as it would hold them.
        std::array<std::optional<std::string_view>, textColumns.size()> bytes;
        std::array<QVariant, textColumns.size()> texts;
        for (std::size_t i = 0; i < textColumns.size(); ++i) {
            const int position = notes_.position(textColumns[i]);
            bytes[i] = note_.big5Bytes(position);
            if (bytes[i] && ((asciiBytes(*bytes[i]) &&
                              (widths_[i] <= 0 || bytes[i]->size() <= std::size_t(widths_[i]))) ||
                             known_[i].find(*bytes[i]) != known_[i].end()))
                continue;
            texts[i] = notes_.checkedText(notes_.text(row, textColumns[i]), row, textColumns[i], lines_,
                                          "REDEEM_SUB");
            if (bytes[i])
                known_[i].emplace(*bytes[i]);
        }

        for (std::size_t position = 0; position < roles_.size(); ++position) {
            switch (const Role role = roles_[position]) {
            case Role::Null:
                writer_.null();
                break;
            case Role::MasterBillId:
                writer_.copy(constants_, 0);
                break;
            case Role::Checked:
                writer_.copy(constants_, 1);
                break;
            case Role::KeyInTime:
                if (const auto ascii = asciiTimeOfDay(time))
                    writer_.big5(ascii->first.data(), ascii->second);
                else
                    writer_.text(timeOfDay(time));
                break;
            case Role::ChkId:
                if (digitCount > 0 && !chkId.isValid())
                    writer_.big5(digits.data(), digitCount);
                else
                    writer_.value(chkId);
                break;
            case Role::Amount:
            case Role::LocalAmount:
            case Role::Rate: {
                const auto i = std::size_t(int(role) - int(Role::Amount));
                if (copied[i])
                    writer_.copy(note_, notes_.position(numberColumns[i]));
                else
                    writer_.number(numbers[i]);
                break;
            }
            default: {
                const auto i = std::size_t(int(role) - int(Role::FirstText));
                if (bytes[i])
                    writer_.big5(bytes[i]->data(), bytes[i]->size());
                else
                    writer_.value(texts[i]);
            }
            }
        }
        return writer_.take();
    }
    // A column of the note whose line was made last.
    QString madeNoteText(NoteColumn column) const
    {
        return data::heldText(note_.value(notes_.position(column)));
    }

  private:
    enum class Role { Null, MasterBillId, KeyInTime, ChkId, Amount, LocalAmount, Rate, Checked, FirstText };
    static constexpr std::array<NoteColumn, 4> textColumns{ProviderId, ProviderName, ExpDate, AdvDate};
    // In the order of the roles Amount, LocalAmount and Rate.
    static constexpr std::array<NoteColumn, 3> numberColumns{Amount, LocalAmount, Rate};

    RecordSet &lines_;
    const NoteColumns &notes_;
    std::vector<Role> roles_;
    std::array<int, textColumns.size()> widths_{};
    int chkIdWidth_ = 0;
    std::array<KnownTexts, textColumns.size()> known_;
    data::PackedValues constants_;
    bool constantsReady_ = false;
    data::PackedFields note_;
    data::PackedValuesWriter writer_;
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
    // Each note's line is made as soon as the note is fetched, between the
    // engine's fetching turns. What the header takes from the first note,
    // and the lines, are put in place once the fetching is over: a note that
    // stops the selection stops the fetching too, and a failure of the
    // fetching itself changes nothing.
    struct SelectionStopped {};
    std::exception_ptr stopped;
    std::optional<NoteColumns> note;
    std::optional<LineMaker> maker;
    std::vector<QVariant> fromFirstNote;
    std::vector<data::PackedValues> made;
    const QString masterBillId = master.asString(field("MASTERBILLID"));
    const auto fetched = [&](const data::PackedTable &notes) {
        const int row = int(notes.rows.size()) - 1;
        try {
            if (row == 0) {
                note.emplace(notes);
                for (const NoteColumn column : {AcntNo, BankName})
                    fromFirstNote.push_back(
                        note->checkedText(note->text(0, column), 0, column, master, "REDEEM_MASTER"));
                maker.emplace(lines, *note);
            }
            made.push_back(maker->make(row, masterBillId, clock_));
        } catch (...) {
            stopped = std::current_exception();
            throw SelectionStopped();
        }
        if (const QString holder = maker->madeNoteText(CashedIn); !holder.isEmpty())
            cashedIn_.insert(maker->madeNoteText(Id), holder);
    };
    try {
        connection_.queryPacked(candidateStatement,
                                {{"ACNT_ID", master.asString(field("ACNT_ID"))},
                                 {"ADVDATE", text::formatDate(*cashingDate, "YYYY/MM/DD")},
                                 {"MASTERBILLID", masterBillId}},
                                {}, fetched);
    } catch (const SelectionStopped &) {
    } catch (...) {
        cashedIn_.clear();
        throw;
    }
    if (!note)
        return;
    // As the header's assignments leave it: the account number, then the
    // bank's name, each only when its text passed.
    const QString firstNoteFields[] = {field(noteColumnNames[AcntNo]), field(noteColumnNames[BankName])};
    for (std::size_t i = 0; i < fromFirstNote.size(); ++i)
        master.setValue(firstNoteFields[i], fromFirstNote[i]);
    if (fromFirstNote.size() < std::size(firstNoteFields))
        std::rethrow_exception(stopped);

    // The grid is redrawn once at the end, and the totals are worked out
    // once for all the lines appended, even when a note stops the selection.
    // The lines are made whole and added in one step: the new-line defaults
    // and the assignments are the ones the handlers and the clerk's entry
    // would make, checked the same way, so thousands of lines cost no event
    // each. The lines made before a note that stops the selection are kept.
    lines.suspendDisplay();
    batching_ = true;
    const bool appended = !made.empty();
    auto finish = [&] {
        batching_ = false;
        if (lines.isEditing())
            lines.cancel();
        lines.resumeDisplay();
        // Every candidate's line begins unticked: the totals are nought.
        if (appended)
            showTotals(0, 0.0, 0.0);
    };
    try {
        lines.appendRecords(std::move(made));
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (stopped)
        std::rethrow_exception(stopped);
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

StatementMatch DocumentEntry::tickFromStatement(const statements::Statement &file, const QString &path,
                                                const QString &numberColumn)
{
    // Only the statements of the document's account pay its cheques.
    const statements::Statement statement =
        statements::entriesOfAccount(file, sets_.CDS_RedeemMaster().asString(field("ACNT_NO")), path);
    const RecordSet &lines = sets_.CDS_RedeemSub();
    QList<CandidateLine> candidates;
    if (lines.isOpen()) {
        const int checked = lines.fieldIndex(field("CHECKED"));
        const int chkId = lines.fieldIndex(field("CHK_ID"));
        const int amount = lines.fieldIndex(field("AMOUNT"));
        const QHash<QString, QString> printed =
            numberColumn == QLatin1String(defaultChequeNumberColumn)
                ? QHash<QString, QString>()
                : printedChequeNumbers(connection_, numberColumn,
                                       sets_.CDS_RedeemMaster().asString(field("ACNT_ID")));
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QString id = data::heldText(lines.valueAt(row, chkId));
            candidates.append({id, printed.value(id.trimmed()),
                               data::heldFloat(lines.valueAt(row, amount)).value,
                               data::heldText(lines.valueAt(row, checked)) == QStringLiteral("T")});
        }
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
    showTotals(count, amount, localAmount);
}

void DocumentEntry::showTotals(int count, double amount, double localAmount)
{
    RecordSet &master = sets_.CDS_RedeemMaster();
    master.edit();
    master.setValue(field("TOTAL_COUNT"), double(count));
    master.setValue(field("TOTAL_AMOUNT"), amount);
    master.setValue(field("TOTAL_CURRAMT"), localAmount);
}

} // namespace redeem::cashing
