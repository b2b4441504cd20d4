/*
 * Reads a camt.053 statement in a single forward pass over the XML and sorts its transactions into
 * cheque payments, reversals and the rest. walk() reports elements by their path, and the readers
 * for statement, entry and transaction nest inside one another on the same xml_, each leaving it
 * at the end tag of the element it was given. keep() then turns a finished entry into one
 * StatementEntry per transaction and hands them to keeper_. An amount or date that cannot be read
 * marks its entry Unreadable and reading goes on, while a broken file or one without entries
 * throws.
 */
#include "statements/camt053_reader.h"

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"
#include "statements/statement_errors.h"

#include <QDate>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

namespace redeem::statements {
namespace {

// The places of an entry or a transaction where a bank may write the
// cheque number besides its own field.
struct NumberPlaces {
    QStringList references; // AcctSvcrRef, EndToEndId
    QStringList texts;      // RmtInf/Ustrd, AddtlTxInf, AddtlNtryInf
    // Set once one bank code stands for a cheque; unless the transaction or its entry has it,
    // these places are not searched.
    bool chequeCode = false;
};

struct Amount {
    std::optional<Cents> cents;
    QString currency;
};

// One transaction inside an entry: a batch entry pays several cheques.
struct Transaction {
    QString chequeNumber; // Refs/ChqNb
    Amount amount;        // TxDtls/Amt, or AmtDtls/TxAmt/Amt
    NumberPlaces places;
    int line = 0;
};

struct Entry {
    Amount amount;
    bool debit = false;
    bool reversal = false;
    QString status;
    QString bookingDate;
    NumberPlaces places;
    QList<Transaction> transactions;
    // The first problem met in the entry or in one of its transactions; it makes all of them
    // Unreadable.
    QString problem;
    int line = 0;
};

// Descend has the element's children visited next, with longer paths. Done promises that the
// visitor has read up to the element's end tag.
enum class Visit { Descend, Done };

class CamtReader {
  public:
    CamtReader(QIODevice &file, const QString &path, const ReadProgress &progress)
        : xml_(&file), path_(path), size_(file.size()), progress_(progress)
    {
    }

    Statement read()
    {
        // The namespace is searched, not compared whole, so the version that follows camt.053 in
        // it does not matter.
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("Document") ||
            !xml_.namespaceUri().contains(QLatin1String("camt.053")))
            fail(QStringLiteral("不是 camt.053 對帳單"));
        walk([this](const QString &path) {
            if (path != QLatin1String("BkToCstmrStmt/Stmt"))
                return Visit::Descend;
            readStatement();
            return Visit::Done;
        });
        // A parse error makes atEnd() true and so ends walk() quietly; tested here, it discards
        // the entries read so far rather than return half a statement.
        if (xml_.hasError())
            fail(xml_.errorString());
        if (statement_.entries.isEmpty())
            throw StatementError(path_, QStringLiteral("沒有任何 camt.053 對帳單項目"));
        return std::move(statement_);
    }

  private:
    // Calls `visit` with the path of each element below the current one;
    // an element it reads whole it answers Done.
    void walk(const std::function<Visit(const QString &)> &visit)
    {
        QStringList path;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isEndElement()) {
                // An end tag with no path left belongs to the element walk() was called in.
                // Stopping there leaves the stream where text() would, so an outer walk() can go
                // on.
                if (path.isEmpty())
                    return;
                path.removeLast();
            } else if (xml_.isStartElement()) {
                path << xml_.name().toString();
                // A visitor that answers Done has consumed the end tag, so no end event will come
                // to shorten the path. Done without reading would leave the path one level off.
                if (visit(path.join(u'/')) == Visit::Done)
                    path.removeLast();
            }
        }
    }

    QString text() { return xml_.readElementText(QXmlStreamReader::IncludeChildElements).simplified(); }

    void readStatement()
    {
        QString account;
        QString currency;
        // Marks where this statement's entries begin, so that a later statement in the file does
        // not overwrite the account of earlier ones.
        const qsizetype first = statement_.entries.size();
        walk([&](const QString &path) {
            if (path == QLatin1String("Acct/Id/IBAN") || path == QLatin1String("Acct/Id/Othr/Id"))
                account = text();
            else if (path == QLatin1String("Acct/Ccy"))
                currency = text();
            else if (path == QLatin1String("Ntry"))
                keep(readEntry(), currency);
            else
                return Visit::Descend;
            return Visit::Done;
        });
        // The account is given before the entries.
        for (qsizetype index = first; index < statement_.entries.size(); ++index)
            statement_.entries[index].account = account;
        if (!statement_.accounts.contains(account))
            statement_.accounts << account;
    }

    Amount readAmount(QString &problem)
    {
        Amount amount;
        // Read before text(), which moves the stream past the start tag and its attributes.
        amount.currency = xml_.attributes().value(QLatin1String("Ccy")).toString();
        const QString written = text();
        amount.cents = readCents(written);
        if (!amount.cents && problem.isEmpty())
            problem = QStringLiteral("金額 '%1' 不是數字").arg(written);
        return amount;
    }

    QString readDate(QString &problem)
    {
        const QString written = text();
        // BookgDt wraps a date or a date with time; the first ten characters are the date in both.
        const QDate date = QDate::fromString(written.left(10), Qt::ISODate);
        if (!date.isValid() && problem.isEmpty())
            problem = QStringLiteral("日期 '%1' 無法辨識").arg(written);
        return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    }

    // The codes of BkTxCd, the ISO domain's family and sub-family or the
    // bank's own.
    bool readCode(const QString &path, NumberPlaces &places)
    {
        if (!path.contains(QLatin1String("BkTxCd/")))
            return false;
        if (!path.endsWith(QLatin1String("/Cd")) && !path.endsWith(QLatin1String("/SubFmlyCd")))
            return false;
        // text() stands on the left so that it always runs: with chequeCode first, a second code
        // would go unread although the method returns true, and walk() would lose its place.
        places.chequeCode = isChequeCode(text()) || places.chequeCode;
        return true;
    }

    Entry readEntry()
    {
        Entry entry;
        entry.line = int(xml_.lineNumber());
        // Paths are compared whole, so "Amt" is the entry's own amount and never one nested in its
        // transactions.
        walk([&](const QString &path) {
            if (path == QLatin1String("Amt"))
                entry.amount = readAmount(entry.problem);
            else if (path == QLatin1String("CdtDbtInd"))
                entry.debit = text() == QLatin1String("DBIT");
            else if (path == QLatin1String("RvslInd"))
                entry.reversal = text() == QLatin1String("true");
            else if (path == QLatin1String("Sts"))
                entry.status = text();
            else if (path == QLatin1String("BookgDt"))
                entry.bookingDate = readDate(entry.problem);
            else if (path == QLatin1String("AcctSvcrRef"))
                entry.places.references << text();
            else if (path == QLatin1String("AddtlNtryInf"))
                entry.places.texts << text();
            else if (path == QLatin1String("NtryDtls/TxDtls"))
                entry.transactions << readTransaction(entry.problem);
            else if (path == QLatin1String("Chrgs"))
                xml_.skipCurrentElement(); // a charge's amount is not the cheque's
            else if (!readCode(path, entry.places))
                return Visit::Descend;
            return Visit::Done;
        });
        return entry;
    }

    Transaction readTransaction(QString &problem)
    {
        Transaction transaction;
        transaction.line = int(xml_.lineNumber());
        std::optional<Amount> ownAmount;
        std::optional<Amount> transactionAmount;
        walk([&](const QString &path) {
            if (path == QLatin1String("Refs/ChqNb"))
                transaction.chequeNumber = text();
            else if (path == QLatin1String("Refs/AcctSvcrRef") || path == QLatin1String("Refs/EndToEndId"))
                transaction.places.references << text();
            else if (path == QLatin1String("Amt"))
                ownAmount = readAmount(problem);
            else if (path == QLatin1String("AmtDtls/TxAmt/Amt"))
                transactionAmount = readAmount(problem);
            else if (path == QLatin1String("RmtInf/Ustrd") || path == QLatin1String("AddtlTxInf"))
                transaction.places.texts << text();
            else if (path == QLatin1String("Chrgs") || path == QLatin1String("RltdPties") ||
                     path == QLatin1String("RltdAgts"))
                xml_.skipCurrentElement(); // their amounts and identifiers are not the cheque's
            else if (!readCode(path, transaction.places))
                return Visit::Descend;
            return Visit::Done;
        });
        // Either amount may be absent. Amt wins even if it was unreadable, in which case problem
        // is set already.
        transaction.amount = ownAmount ? *ownAmount : transactionAmount.value_or(Amount());
        return transaction;
    }

    // The cheque number of a transaction: its own field first; for a
    // cheque's entry, a number named in its texts, then a reference that is
    // a number.
    static QString chequeNumberOf(const Transaction &transaction, const Entry &entry)
    {
        if (!transaction.chequeNumber.isEmpty())
            return transaction.chequeNumber;
        if (!transaction.places.chequeCode && !entry.places.chequeCode)
            return {};
        // Numbers named in a text are tried everywhere, the transaction before its entry, before a
        // reference that is merely a number is accepted below.
        for (const NumberPlaces *places : {&transaction.places, &entry.places})
            for (const QStringList *fields : {&places->texts, &places->references})
                for (const QString &field : *fields)
                    if (const QString number = chequeNumberInText(field); !number.isEmpty())
                        return number;
        for (const NumberPlaces *places : {&transaction.places, &entry.places})
            for (const QString &reference : places->references)
                if (const QString number = chequeNumberInReference(reference); !number.isEmpty())
                    return number;
        return {};
    }

    void keep(Entry entry, const QString &accountCurrency)
    {
        tell();
        // An entry without details is read as one transaction of its own.
        if (entry.transactions.isEmpty())
            entry.transactions << Transaction{{}, {}, {}, entry.line};
        const bool oneTransaction = entry.transactions.size() == 1;
        const bool booked = entry.status.isEmpty() || entry.status == QLatin1String("BOOK");
        for (const Transaction &transaction : entry.transactions) {
            StatementEntry kept;
            kept.chequeNumber = chequeNumberOf(transaction, entry);
            kept.line = transaction.line;
            // The entry's amount may stand in only for a sole transaction. In a batch of 300.00
            // for two cheques, giving it to each would count 600.00; there a booked cheque without
            // its own amount ends as Unreadable.
            const Amount amount =
                transaction.amount.cents || !oneTransaction ? transaction.amount : entry.amount;
            kept.amount = amount.cents.value_or(0);
            kept.currency = amount.currency.isEmpty() ? entry.amount.currency : amount.currency;
            kept.bookingDate = entry.bookingDate;
            // The order of the tests matters: a problem outranks all else, and a transaction
            // without a cheque number is Other before its status, amount or date is looked at, so
            // that gaps in it are not reported.
            if (!entry.problem.isEmpty()) {
                kept.kind = EntryKind::Unreadable;
                kept.problem = entry.problem;
            } else if (kept.chequeNumber.isEmpty()) {
                kept.kind = EntryKind::Other;
            } else if (!booked) {
                kept.kind = EntryKind::Pending;
                kept.problem = entry.status;
            } else if (entry.debit == entry.reversal) {
                // A credit, or the reversal of one.
                kept.kind = EntryKind::Other;
            } else if (!amount.cents) {
                kept.kind = EntryKind::Unreadable;
                kept.problem = QStringLiteral("沒有這張票據的金額 (TxDtls/Amt)");
            } else if (entry.bookingDate.isEmpty()) {
                kept.kind = EntryKind::Unreadable;
                kept.problem = QStringLiteral("沒有記帳日期 (BookgDt)");
            } else if (!accountCurrency.isEmpty() && !kept.currency.isEmpty() &&
                       kept.currency != accountCurrency) {
                // Reached only when both currencies are known; a missing one raises no objection.
                kept.kind = EntryKind::OtherCurrency;
            } else {
                // debit and reversal differ here: a plain debit pays a cheque, a credit marked as
                // a reversal takes such a payment back.
                kept.kind = entry.reversal ? EntryKind::Reversal : EntryKind::ChequePayment;
            }
            keeper_.keep(statement_.entries, std::move(kept));
        }
    }

    [[noreturn]] void fail(const QString &problem)
    {
        throw StatementError(path_, problem, int(xml_.lineNumber()));
    }

    void tell()
    {
        // Entries are counted only when there is a callback. The position is the device's, which
        // the parser reads in blocks ahead of the entry.
        if (progress_ && ++entries_ % progressStep == 0)
            progress_(xml_.device()->pos(), size_);
    }

    QXmlStreamReader xml_;
    QString path_;
    qint64 size_;
    // Held by reference, so the caller's callback must outlive the reader; readCamt053() uses the
    // reader up within one expression.
    const ReadProgress &progress_;
    int entries_ = 0;
    Statement statement_;
    EntryKeeper keeper_;
};

} // namespace

Statement readCamt053(QIODevice &file, const QString &path, const ReadProgress &progress)
{
    return CamtReader(file, path, progress).read();
}

} // namespace redeem::statements
