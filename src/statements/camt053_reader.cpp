#include "statements/camt053_reader.h"

#include "statements/statement_errors.h"

#include <QDate>
#include <QXmlStreamReader>

#include <optional>

namespace redeem::statements {
namespace {

// One transaction inside an entry: a batch entry pays several cheques,
// each with its own amount.
struct Transaction {
    QString chequeNumber;
    std::optional<double> amount;
    int line = 0;
};

struct Entry {
    std::optional<double> amount;
    bool debit = false;
    QString bookingDate;
    QList<Transaction> transactions;
    int line = 0;
};

class CamtReader {
  public:
    CamtReader(const QByteArray &bytes, const QString &path) : xml_(bytes), path_(path) {}

    Statement read()
    {
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("Document") ||
            !xml_.namespaceUri().contains(QLatin1String("camt.053")))
            fail(QStringLiteral("不是 camt.053 對帳單"));
        Statement statement;
        int entries = 0;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("Ntry")) {
                ++entries;
                keep(readEntry(), statement);
            } else if (!isContainer()) {
                xml_.skipCurrentElement();
            }
        }
        if (xml_.hasError())
            fail(xml_.errorString());
        if (entries == 0)
            throw StatementError(path_, QStringLiteral("沒有任何 camt.053 對帳單項目"));
        return statement;
    }

  private:
    // The elements between the document and its entries.
    bool isContainer() const
    {
        return xml_.name() == QLatin1String("BkToCstmrStmt") || xml_.name() == QLatin1String("Stmt");
    }

    Entry readEntry()
    {
        Entry entry;
        entry.line = int(xml_.lineNumber());
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("Amt"))
                entry.amount = readAmount();
            else if (name == QLatin1String("CdtDbtInd"))
                entry.debit = xml_.readElementText().trimmed() == QLatin1String("DBIT");
            else if (name == QLatin1String("BookgDt"))
                entry.bookingDate = readDate();
            else if (name == QLatin1String("NtryDtls"))
                readDetails(entry);
            else
                xml_.skipCurrentElement();
        }
        return entry;
    }

    void readDetails(Entry &entry)
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("TxDtls"))
                entry.transactions.append(readTransaction());
            else
                xml_.skipCurrentElement();
        }
    }

    Transaction readTransaction()
    {
        Transaction transaction;
        transaction.line = int(xml_.lineNumber());
        // The cheque number and the transaction's own amount lie a few
        // levels down (Refs/ChqNb, AmtDtls/TxAmt/Amt); the levels between
        // differ between versions of the message, so they are walked alike.
        int depth = 0;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isEndElement()) {
                if (depth-- == 0)
                    break;
            } else if (xml_.isStartElement()) {
                if (xml_.name() == QLatin1String("ChqNb"))
                    transaction.chequeNumber = xml_.readElementText().trimmed();
                else if (xml_.name() == QLatin1String("Amt") && !transaction.amount)
                    transaction.amount = readAmount();
                else if (xml_.name() == QLatin1String("RltdPties") || xml_.name() == QLatin1String("RmtInf"))
                    xml_.skipCurrentElement();
                else
                    ++depth;
            }
        }
        return transaction;
    }

    double readAmount()
    {
        const int line = int(xml_.lineNumber());
        const QString text = xml_.readElementText().trimmed();
        bool ok = false;
        const double amount = text.toDouble(&ok);
        if (!ok)
            throw StatementError(path_, QStringLiteral("金額 '%1' 不是數字").arg(text), line);
        return amount;
    }

    QString readDate()
    {
        QString date;
        while (xml_.readNextStartElement()) {
            const int line = int(xml_.lineNumber());
            if (xml_.name() != QLatin1String("Dt") && xml_.name() != QLatin1String("DtTm")) {
                xml_.skipCurrentElement();
                continue;
            }
            const QString text = xml_.readElementText().trimmed();
            const QDate read = QDate::fromString(text.left(10), Qt::ISODate);
            if (!read.isValid())
                throw StatementError(path_, QStringLiteral("日期 '%1' 無法辨識").arg(text), line);
            date = read.toString(QStringLiteral("yyyy/MM/dd"));
        }
        return date;
    }

    void keep(const Entry &entry, Statement &statement)
    {
        QList<Transaction> cheques;
        for (const Transaction &transaction : entry.transactions)
            if (!transaction.chequeNumber.isEmpty())
                cheques.append(transaction);
        if (!entry.debit || cheques.isEmpty()) {
            ++statement.otherEntries;
            return;
        }
        if (!entry.amount)
            throw StatementError(path_, QStringLiteral("項目沒有金額 (Amt)"), entry.line);
        if (entry.bookingDate.isEmpty())
            throw StatementError(path_, QStringLiteral("項目沒有記帳日期 (BookgDt)"), entry.line);
        for (const Transaction &cheque : cheques) {
            // An entry of one cheque may give its amount only once, on the
            // entry; a batch must give each cheque's own.
            if (!cheque.amount && cheques.size() > 1)
                throw StatementError(path_, QStringLiteral("票據 %1 沒有金額 (TxDtls/AmtDtls)").arg(cheque.chequeNumber),
                                     cheque.line);
            statement.chequePayments.append(
                {cheque.chequeNumber, cheque.amount.value_or(*entry.amount), entry.bookingDate, cheque.line});
        }
    }

    [[noreturn]] void fail(const QString &problem)
    {
        throw StatementError(path_, problem, int(xml_.lineNumber()));
    }

    QXmlStreamReader xml_;
    QString path_;
};

} // namespace

Statement readCamt053(const QByteArray &bytes, const QString &path)
{
    return CamtReader(bytes, path).read();
}

} // namespace redeem::statements
