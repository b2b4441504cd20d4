/*
 * Reads an OFX file in one pass over its text, tag by tag, without building a tree, so that SGML
 * elements with no closing tag and XML go the same way. read() cuts out a tag with the text behind
 * it and passes both to element(), which tracks the open statement and transaction; keep() makes a
 * closed transaction an entry. The account is written into the entries when their statement
 * closes. A reader serves one file, since read() moves its statement out.
 */
#include "statements/ofx_reader.h"

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"
#include "statements/statement_errors.h"
#include "statements/statement_text.h"

#include <QDate>
#include <QHash>

namespace redeem::statements {
namespace {

// The elements of one STMTTRN, by tag.
struct Transaction {
    QHash<QString, QString> values;
    int line = 0;
};

class OfxReader {
  public:
    OfxReader(const QString &text, const QString &path, const ReadProgress &progress)
        : text_(text), path_(path), progress_(progress)
    {
        statement_.entries.reserve(text_.count(QLatin1String("<STMTTRN>"), Qt::CaseInsensitive));
    }

    Statement read()
    {
        if (!text_.contains(QLatin1String("<OFX>"), Qt::CaseInsensitive))
            throw StatementError(path_, QStringLiteral("不是 OFX 對帳單 (沒有 <OFX>)"));
        qsizetype at = text_.indexOf(u'<');
        int line = 1 + int(text_.left(at).count(u'\n'));
        for (int tags = 1; at >= 0; ++tags) {
            if (progress_ && tags % progressStep == 0)
                progress_(at, text_.size());
            const qsizetype close = text_.indexOf(u'>', at);
            if (close < 0)
                break;
            const QString tag = text_.mid(at + 1, close - at - 1).trimmed().toUpper();
            // The value ends at the next tag of whatever kind, so a TRNAMT of -12.50 with CHECKNUM
            // on the next line needs no closing tag. After the last tag it runs to the end of the
            // text.
            qsizetype next = text_.indexOf(u'<', close);
            const QString value = text_.mid(close + 1, next < 0 ? -1 : next - close - 1);
            element(tag, value.trimmed(), line);
            // Counts the line breaks in the tag and its value, so that the next tag is given the
            // line it stands on.
            line += int(text_.mid(at, (next < 0 ? text_.size() : next) - at).count(u'\n'));
            at = next;
        }
        if (statement_.accounts.isEmpty())
            throw StatementError(path_, QStringLiteral("不是 OFX 對帳單 (沒有 STMTRS)"));
        if (statement_.entries.isEmpty())
            throw StatementError(path_, QStringLiteral("沒有任何 OFX 對帳單項目 (STMTTRN)"));
        return std::move(statement_);
    }

  private:
    // The order of the branches matters: while a transaction is open its elements are caught
    // before ACCTID and CURDEF, so an account named inside it does not replace the statement's
    // own.
    void element(const QString &tag, const QString &value, int line)
    {
        if (tag == QLatin1String("STMTRS") || tag == QLatin1String("CCSTMTRS")) {
            first_ = statement_.entries.size();
            account_.clear();
            currency_.clear();
        } else if (tag == QLatin1String("/STMTRS") || tag == QLatin1String("/CCSTMTRS")) {
            // From first_ on are the entries of this statement alone; stamping them at its end
            // makes it no matter where ACCTID stood, and they all share one string.
            for (qsizetype index = first_; index < statement_.entries.size(); ++index)
                statement_.entries[index].account = account_;
            if (!statement_.accounts.contains(account_))
                statement_.accounts << account_;
        } else if (tag == QLatin1String("STMTTRN")) {
            transaction_ = Transaction{{}, line};
        } else if (tag == QLatin1String("/STMTTRN") && transaction_) {
            keep(*transaction_);
            transaction_.reset();
        } else if (transaction_) {
            // Within CURRENCY or ORIGCURRENCY, CURSYM is the entry's currency.
            if (!tag.startsWith(u'/'))
                transaction_->values.insert(tag, value);
        } else if (tag == QLatin1String("ACCTID")) {
            account_ = value;
        } else if (tag == QLatin1String("CURDEF")) {
            currency_ = value;
        }
    }

    void keep(const Transaction &transaction)
    {
        const auto value = [&transaction](const char *tag) {
            return transaction.values.value(QLatin1String(tag));
        };
        StatementEntry entry;
        entry.line = transaction.line;
        entry.currency = value("CURSYM");
        entry.chequeNumber = value("CHECKNUM");
        if (entry.chequeNumber.isEmpty() &&
            value("TRNTYPE").compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0)
            for (const char *tag : {"MEMO", "NAME"})
                if (entry.chequeNumber.isEmpty())
                    entry.chequeNumber = chequeNumberInText(value(tag));
        const QString amountText = value("TRNAMT");
        std::optional<Cents> amount = readCents(amountText);
        if (!amount)
            amount = readCents(amountText, u',');
        // Just the day is taken: 20240105120000 becomes 2024/01/05, and a time or zone after it is
        // set aside.
        const QDate posted = QDate::fromString(value("DTPOSTED").left(8), QStringLiteral("yyyyMMdd"));
        if (!amount) {
            entry.kind = EntryKind::Unreadable;
            entry.problem = QStringLiteral("金額 (TRNAMT) '%1' 不是數字").arg(amountText);
        } else if (!posted.isValid()) {
            entry.kind = EntryKind::Unreadable;
            entry.problem = QStringLiteral("記帳日期 (DTPOSTED) '%1' 無法辨識").arg(value("DTPOSTED"));
        } else if (entry.chequeNumber.isEmpty() || *amount >= 0) {
            entry.kind = EntryKind::Other;
        } else if (!entry.currency.isEmpty() && !currency_.isEmpty() && entry.currency != currency_) {
            // Needs both currencies named, and CURDEF read before the transaction closes.
            entry.kind = EntryKind::OtherCurrency;
        } else {
            entry.kind = EntryKind::ChequePayment;
        }
        // Turns the sign round, so that money paid out is positive: -12.50 is held as 1250 and a
        // deposit of 12.50 as -1250. An unreadable amount is held as 0.
        entry.amount = amount ? -*amount : 0;
        entry.bookingDate = posted.isValid() ? posted.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        keeper_.keep(statement_.entries, std::move(entry));
    }

    QString text_;
    QString path_;
    const ReadProgress &progress_;
    Statement statement_;
    EntryKeeper keeper_;
    qsizetype first_ = 0;
    QString account_;
    QString currency_;
    std::optional<Transaction> transaction_;
};

} // namespace

// Takes the bytes by value so that they can be released once decoded, unless the caller still
// holds a copy.
Statement readOfx(QByteArray bytes, const QString &path, const ReadProgress &progress)
{
    const QString text = statementText(bytes);
    bytes.clear(); // the text is all that is read from here on
    return OfxReader(text, path, progress).read();
}

} // namespace redeem::statements
