#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace redeem::statements {

// Money in hundredths of the currency's unit, read from the statement's
// text digit by digit: no amount of a statement passes through a float.
using Cents = qint64;

// What an entry of a statement means for the cashing.
enum class EntryKind {
    ChequePayment, // a booked debit that pays a cheque
    Reversal,      // a booked credit by which the bank takes back a cheque payment
    Pending,       // pending or for information only: the bank has not booked it
    OtherCurrency, // a cheque's entry in another currency than the account's
    Unreadable,    // an entry that cannot be read; `problem` says why
    Other,         // pays no cheque: a deposit, a fee, a transfer
};

// One entry of a bank statement, as far as the cashing needs it.
struct StatementEntry {
    EntryKind kind = EntryKind::Other;
    QString chequeNumber; // as the bank wrote it; empty where none was found
    Cents amount = 0;     // paid out, or taken back by a reversal: positive
    QString currency;     // the entry's own, where it names one
    QString bookingDate;  // "YYYY/MM/DD", as the document's dates are held
    QString account;      // the statement's account as written; empty where the file names none
    int line = 0;         // the entry's line (or row) in the file; 0 where the reader cannot tell
    QString problem;      // for Unreadable entries, and other currencies: what is wrong
};

// What a statement file yields: every entry of every statement in it.
struct Statement {
    QList<StatementEntry> entries;
    QStringList accounts;        // the accounts the file's statements are of, in file order
    bool rows = false;           // the entries' places are spreadsheet rows, not lines
    int otherAccountEntries = 0; // entries of other accounts passed over (see entriesOfAccount)
};

// Adds the entries a reader makes to its statement, holding the few distinct
// dates and currencies of a file once however many entries name them: a
// statement of a hundred thousand entries then holds little more than the
// entries and their cheque numbers.
class EntryKeeper {
  public:
    void keep(QList<StatementEntry> &entries, StatementEntry entry);

  private:
    void share(QString &text);

    QSet<QString> texts_;
};

} // namespace redeem::statements

// Entries are moved as bytes when their list grows, so that a long list
// grows in place instead of being copied beside itself.
Q_DECLARE_TYPEINFO(redeem::statements::StatementEntry, Q_RELOCATABLE_TYPE);
