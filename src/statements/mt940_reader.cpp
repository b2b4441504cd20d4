#include "statements/mt940_reader.h"

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"
#include "statements/statement_errors.h"
#include "statements/statement_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringTokenizer>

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

const QRegularExpression tagLine(QStringLiteral("^:(\\d\\d[A-Z]?):(.*)$"));

QList<Field> fieldsOf(const QString &text, const QString &path, const ReadProgress &progress)
{
    QList<Field> fields;
    bool inMessage = false;
    int number = 0;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        ++number;
        if (progress && number % progressStep == 0)
            progress(line.data() - text.data(), text.size());
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QRegularExpressionMatch tag = tagLine.match(line);
        if (tag.hasMatch()) {
            fields.append({tag.captured(1), tag.captured(2), number});
            inMessage = true;
        } else if (line.startsWith(u'{') || line.startsWith(u'-') || line.trimmed().isEmpty()) {
            // SWIFT's envelope, the end of a message, or a blank line.
            inMessage = inMessage && !line.startsWith(u'-');
        } else if (inMessage && !fields.isEmpty()) {
            fields.last().text += u'\n' + line.toString();
        } else {
            throw StatementError(path, QStringLiteral("不是 MT940 對帳單 (行首沒有 :20: 之類的標籤)"),
                                 number);
        }
    }
    return fields;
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

QDate shortDate(const QString &yymmdd)
{
    return QDate(2000 + yymmdd.left(2).toInt(), yymmdd.mid(2, 2).toInt(), yymmdd.mid(4, 2).toInt());
}

// The entry date (MMDD) takes the value date's year, or the one beside it
// where the months lie more than half a year apart.
QDate entryDate(const QDate &valueDate, const QString &mmdd)
{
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
    static const QRegularExpression dates(QStringLiteral("^(\\d{6})(\\d{4})?"));
    static const QRegularExpression mark(QStringLiteral("^(RD|RC|D|C)"));
    static const QRegularExpression amount(QStringLiteral("^[A-Z]?(\\d[\\d,]*)(?=[NFS])"));
    static const QRegularExpression type(QStringLiteral("^[NFS]([A-Z0-9]{3})([^\\n]*)"));
    const QString first = text.section(u'\n', 0, 0);
    StatementLine read;
    const QRegularExpressionMatch date = dates.match(first);
    const QDate valueDate = date.hasMatch() ? shortDate(date.captured(1)) : QDate();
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
    read.customerReference = references.section(QStringLiteral("//"), 0, 0).trimmed();
    read.details = references.section(QStringLiteral("//"), 1) + u' ' + text.section(u'\n', 1);
    return read;
}

class Mt940Reader {
  public:
    Mt940Reader(const QByteArray &bytes, const QString &path, const ReadProgress &progress)
        : fields_(fieldsOf(statementText(bytes), path, progress)), path_(path)
    {
    }

    Statement read()
    {
        QString account;
        bool accountGiven = false;
        for (qsizetype index = 0; index < fields_.size(); ++index) {
            const Field &field = fields_[index];
            if (field.tag == QLatin1String("20")) {
                accountGiven = false;
            } else if (field.tag == QLatin1String("25")) {
                account = field.text.simplified();
                accountGiven = true;
                if (!statement_.accounts.contains(account))
                    statement_.accounts << account;
            } else if (field.tag == QLatin1String("61")) {
                if (!accountGiven)
                    throw StatementError(path_, QStringLiteral("項目之前沒有帳號 (:25:)"), field.line);
                const bool remarked =
                    index + 1 < fields_.size() && fields_[index + 1].tag == QLatin1String("86");
                keep(field, remarked ? fields_[index + 1].text : QString(), account);
            }
        }
        if (statement_.accounts.isEmpty())
            throw StatementError(path_, QStringLiteral("不是 MT940 對帳單 (沒有帳號 :25:)"),
                                 fields_.isEmpty() ? 1 : fields_.first().line);
        if (statement_.entries.isEmpty())
            throw StatementError(path_, QStringLiteral("沒有任何 MT940 對帳單項目 (:61:)"));
        return std::move(statement_);
    }

  private:
    void keep(const Field &field, const QString &remarks, const QString &account)
    {
        StatementEntry entry;
        entry.account = account;
        entry.line = field.line;
        QString problem;
        const std::optional<StatementLine> line = readStatementLine(field.text, problem);
        if (!line) {
            entry.kind = EntryKind::Unreadable;
            entry.problem = problem;
            statement_.entries.append(entry);
            return;
        }
        entry.amount = line->amount;
        entry.bookingDate = line->bookingDate;
        // A cheque's entry: the reference for the account owner is the
        // cheque's number, else its remarks name it.
        if (line->typeCode == QLatin1String("CHK")) {
            entry.chequeNumber =
                line->customerReference.compare(QLatin1String("NONREF"), Qt::CaseInsensitive) == 0
                    ? QString()
                    : line->customerReference;
            for (const QString &text : {QString(remarks).replace(u'\n', u' '), line->details})
                if (entry.chequeNumber.isEmpty())
                    entry.chequeNumber = chequeNumberInText(text);
        }
        if (entry.chequeNumber.isEmpty())
            entry.kind = EntryKind::Other;
        else if (line->mark == QLatin1String("D"))
            entry.kind = EntryKind::ChequePayment;
        else if (line->mark == QLatin1String("RD"))
            entry.kind = EntryKind::Reversal;
        else
            entry.kind = EntryKind::Other;
        statement_.entries.append(entry);
    }

    QList<Field> fields_;
    QString path_;
    Statement statement_;
};

} // namespace

Statement readMt940(const QByteArray &bytes, const QString &path, const ReadProgress &progress)
{
    return Mt940Reader(bytes, path, progress).read();
}

} // namespace redeem::statements
