/*
 * Reads an MT940 text in one pass: the lines are gathered into tagged fields, and each :61: field
 * becomes an entry under the account of the last :25:. A :61: is held back until the next field
 * arrives, because only then is it known whether :86: remarks belong to it. Text that does not
 * have the form of a statement raises a StatementError and ends the reading, while a :61: that
 * cannot be parsed is kept as an unreadable entry.
 */
#include "statements/mt940_reader.h"

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"
#include "statements/statement_errors.h"
#include "statements/statement_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringTokenizer>

#include <functional>
#include <optional>

namespace redeem::statements {
namespace {

// A field of the message: its tag, its text with the continuation lines,
// and the line it starts on.
struct Field {
    QString tag;
    QString text;
    int line = 0;
};

// Matches two digits and perhaps a capital letter between colons at the start of a line, as in
// ":61:" or ":60F:"; the rest of the line opens the field's text.
const QRegularExpression tagLine(QStringLiteral("^:(\\d\\d[A-Z]?):(.*)$"));

// Hands each field of the text to `take` as soon as the next tag (or the
// end) shows it complete, so that no more than one field is held at a time.
void forEachField(const QString &text, const QString &path, const ReadProgress &progress,
                  const std::function<void(Field &&)> &take)
{
    std::optional<Field> field;
    // True from a tag until a line starting with "-". Outside a message only tags, envelope lines
    // and blank lines are accepted; other text raises the error below.
    bool inMessage = false;
    int number = 0;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        ++number;
        // The position is counted in characters of the decoded text, not in bytes of the file.
        if (progress && number % progressStep == 0)
            progress(line.data() - text.data(), text.size());
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QRegularExpressionMatch tag = tagLine.match(line);
        if (tag.hasMatch()) {
            if (field)
                take(std::move(*field));
            field = Field{tag.captured(1), tag.captured(2), number};
            inMessage = true;
        } else if (line.startsWith(u'{') || line.startsWith(u'-') || line.trimmed().isEmpty()) {
            // SWIFT's envelope, the end of a message, or a blank line.
            inMessage = inMessage && !line.startsWith(u'-');
        } else if (inMessage && field) {
            // The newline is kept because readStatementLine separates the first line of a :61:
            // from its supplementary details by it.
            field->text += u'\n' + line.toString();
        } else {
            throw StatementError(path, QStringLiteral("不是 MT940 對帳單 (行首沒有 :20: 之類的標籤)"),
                                 number);
        }
    }
    if (field)
        take(std::move(*field));
}

// What a :61: line says.
struct StatementLine {
    QString bookingDate;
    QString mark; // D, C, RD or RC
    Cents amount = 0;
    QString typeCode; // CHK of NCHK
    QString customerReference;
    QString details; // the bank's reference and the supplementary details
};

// "240305" becomes 5 March 2024; years are placed in 2000 to 2099. An impossible month or day
// gives an invalid QDate, which the caller has to check.
QDate shortDate(const QString &yymmdd)
{
    return QDate(2000 + yymmdd.left(2).toInt(), yymmdd.mid(2, 2).toInt(), yymmdd.mid(4, 2).toInt());
}

// The entry date (MMDD) takes the value date's year, or the one beside it
// where the months lie more than half a year apart.
QDate entryDate(const QDate &valueDate, const QString &mmdd)
{
    // Value date 2024-12-31 with entry "0102": 12 - 1 = 11 is more than 6, so the year becomes
    // 2025. Value date 2025-01-02 with "1231" goes back to 2024. Months exactly six apart keep the
    // value date's year.
    const int month = mmdd.left(2).toInt();
    int year = valueDate.year();
    if (month - valueDate.month() > 6)
        --year;
    else if (valueDate.month() - month > 6)
        ++year;
    return QDate(year, month, mmdd.mid(2, 2).toInt());
}

// Reads the :61: text, or says what is wrong with it.
std::optional<StatementLine> readStatementLine(const QString &text, QString &problem)
{
    // Each pattern is anchored and applied to what the one before left over, with `at` marking the
    // place. "2403050305D1500,00NCHK1002//B77" gives the dates 240305 and 0305, mark D, amount
    // 1500,00, type CHK, customer reference 1002 and details starting with B77. The amount's
    // lookahead leaves the N, F or S for the type pattern.
    static const QRegularExpression dates(QStringLiteral("^(\\d{6})(\\d{4})?"));
    static const QRegularExpression mark(QStringLiteral("^(RD|RC|D|C)"));
    static const QRegularExpression amount(QStringLiteral("^[A-Z]?(\\d[\\d,]*)(?=[NFS])"));
    static const QRegularExpression type(QStringLiteral("^[NFS]([A-Z0-9]{3})([^\\n]*)"));
    const QString first = text.section(u'\n', 0, 0);
    StatementLine read;
    const QRegularExpressionMatch date = dates.match(first);
    const QDate valueDate = date.hasMatch() ? shortDate(date.captured(1)) : QDate();
    // Without an entry date the value date is the booking date. An entry date that is present but
    // impossible makes the entry unreadable; the value date does not replace it.
    const QDate booked =
        valueDate.isValid() && date.hasCaptured(2) ? entryDate(valueDate, date.captured(2)) : valueDate;
    if (!booked.isValid()) {
        problem = QStringLiteral("日期 '%1' 無法辨識").arg(first.left(10));
        return std::nullopt;
    }
    read.bookingDate = booked.toString(QStringLiteral("yyyy/MM/dd"));
    qsizetype at = date.capturedEnd();
    const QRegularExpressionMatch marked = mark.match(first.mid(at));
    if (!marked.hasMatch()) {
        problem = QStringLiteral("沒有借貸記號 (D, C, RD 或 RC): '%1'").arg(first.mid(at, 12));
        return std::nullopt;
    }
    read.mark = marked.captured(1);
    at += marked.capturedEnd();
    const QRegularExpressionMatch amounted = amount.match(first.mid(at));
    // Exactly one comma is required, as the decimal mark: "1500" and "1,500,00" are both refused
    // rather than guessed at.
    const std::optional<Cents> cents = amounted.hasMatch() && amounted.captured(1).count(u',') == 1
                                           ? readCents(amounted.captured(1), u',')
                                           : std::nullopt;
    if (!cents) {
        problem = QStringLiteral("金額無法讀出: '%1'").arg(first.mid(at, 16));
        return std::nullopt;
    }
    read.amount = *cents;
    at += amounted.capturedEnd();
    const QRegularExpressionMatch typed = type.match(first.mid(at));
    if (!typed.hasMatch()) {
        problem = QStringLiteral("沒有交易類型 (如 NCHK): '%1'").arg(first.mid(at, 12));
        return std::nullopt;
    }
    read.typeCode = typed.captured(1);
    const QString references = typed.captured(2);
    // Without "//" the whole rest of the line is the customer reference, and the details hold only
    // the supplementary lines.
    read.customerReference = references.section(QStringLiteral("//"), 0, 0).trimmed();
    read.details = references.section(QStringLiteral("//"), 1) + u' ' + text.section(u'\n', 1);
    return read;
}

// Holds the state that lasts across fields: the current account and the statement being built. An
// object serves for one read(), which moves the statement out, and it keeps only a reference to
// the progress callback, which must outlive it.
class Mt940Reader {
  public:
    Mt940Reader(const QString &path, const ReadProgress &progress) : path_(path), progress_(progress) {}

    Statement read(const QString &text)
    {
        std::optional<Field> statementLine; // a :61: until the next field shows whether :86: remarks follow
        int firstLine = 0;
        statement_.entries.reserve(text.count(QLatin1String("\n:61:")) + 1);
        forEachField(text, path_, progress_, [&](Field &&field) {
            if (firstLine == 0)
                firstLine = field.line;
            // The waiting :61: is kept before the new field is looked at, since keep() uses
            // account_ and a following :25: would already have changed it. An :86: is used up
            // here; one with no :61: waiting, such as remarks on the whole statement, is ignored.
            if (statementLine) {
                const bool remarks = field.tag == QLatin1String("86");
                keep(*statementLine, remarks ? field.text : QString());
                statementLine.reset();
                if (remarks)
                    return;
            }
            // A new message must name its own account before its first :61:; the flag stops its
            // entries from being booked to the previous message's account.
            if (field.tag == QLatin1String("20")) {
                accountGiven_ = false;
            } else if (field.tag == QLatin1String("25")) {
                account_ = field.text.simplified();
                accountGiven_ = true;
                if (!statement_.accounts.contains(account_))
                    statement_.accounts << account_;
            } else if (field.tag == QLatin1String("61")) {
                if (!accountGiven_)
                    throw StatementError(path_, QStringLiteral("項目之前沒有帳號 (:25:)"), field.line);
                statementLine = std::move(field);
            }
        });
        // No further field follows the last one, so a :61: at the end of the text is kept here,
        // without remarks.
        if (statementLine)
            keep(*statementLine, QString());
        if (statement_.accounts.isEmpty())
            throw StatementError(path_, QStringLiteral("不是 MT940 對帳單 (沒有帳號 :25:)"),
                                 firstLine == 0 ? 1 : firstLine);
        if (statement_.entries.isEmpty())
            throw StatementError(path_, QStringLiteral("沒有任何 MT940 對帳單項目 (:61:)"));
        return std::move(statement_);
    }

  private:
    // Turns one :61: and its remarks into an entry. The account and line are set first, so that an
    // unreadable entry carries them too.
    void keep(const Field &field, const QString &remarks)
    {
        StatementEntry entry;
        entry.account = account_;
        entry.line = field.line;
        QString problem;
        const std::optional<StatementLine> line = readStatementLine(field.text, problem);
        if (!line) {
            entry.kind = EntryKind::Unreadable;
            entry.problem = problem;
            keeper_.keep(statement_.entries, std::move(entry));
            return;
        }
        entry.amount = line->amount;
        entry.bookingDate = line->bookingDate;
        // A cheque's entry: the reference for the account owner is the
        // cheque's number, else its remarks name it.
        if (line->typeCode == QLatin1String("CHK")) {
            // NONREF is SWIFT's word for "no reference", so it must not pass as a cheque number.
            entry.chequeNumber =
                line->customerReference.compare(QLatin1String("NONREF"), Qt::CaseInsensitive) == 0
                    ? QString()
                    : line->customerReference;
            // The remarks are searched before the line's own details, and the first number found
            // stays. Line breaks become blanks because a cheque number may be grouped by blanks
            // but not by newlines: "10" and "02" on two lines are read as "10 02".
            for (const QString &text : {QString(remarks).replace(u'\n', u' '), line->details})
                if (entry.chequeNumber.isEmpty())
                    entry.chequeNumber = chequeNumberInText(text);
        }
        // Only type CHK can have filled the number, so other types end as Other. So do the credit
        // marks C and RC, even with a cheque number; D is a payment and RD takes one back.
        if (entry.chequeNumber.isEmpty())
            entry.kind = EntryKind::Other;
        else if (line->mark == QLatin1String("D"))
            entry.kind = EntryKind::ChequePayment;
        else if (line->mark == QLatin1String("RD"))
            entry.kind = EntryKind::Reversal;
        else
            entry.kind = EntryKind::Other;
        keeper_.keep(statement_.entries, std::move(entry));
    }

    QString path_;
    const ReadProgress &progress_;
    QString account_;
    bool accountGiven_ = false;
    Statement statement_;
    EntryKeeper keeper_;
};

} // namespace

Statement readMt940(QByteArray bytes, const QString &path, const ReadProgress &progress)
{
    const QString text = statementText(bytes);
    bytes.clear(); // the text is all that is read from here on
    return Mt940Reader(path, progress).read(text);
}

} // namespace redeem::statements
