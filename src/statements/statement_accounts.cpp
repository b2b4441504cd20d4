/*
 * Compares account numbers written in different ways and picks one account's entries out of a
 * statement. sameAccount() reduces both numbers to their digits and lets one be the end of the
 * other; entriesOfAccount() asks it once for each account the file names, then sorts the entries
 * by that answer.
 */
#include "statements/statement_accounts.h"

#include "statements/statement_errors.h"

#include <QHash>

namespace redeem::statements {
namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar character : text)
        if (character.isDigit() && character.unicode() < 128)
            digits += character;
    return digits;
}

// The longest bank code the accounts are written with: a German bank
// code (8 digits), an IBAN's check digits and bank code (10), a Taiwanese
// bank and branch code (7).
constexpr int longestBankCode = 10;
// A shorter number is too likely to end another account by chance.
constexpr int shortestAccount = 6;

// Equal digits match at whatever length; else the longer must end with the shorter: 0041234567
// matches 1234567, but 9912345 does not match 12345, which is under six digits.
bool sameDigits(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString &longer = a.size() >= b.size() ? a : b;
    const QString &shorter = a.size() >= b.size() ? b : a;
    if (longer == shorter)
        return true;
    return shorter.size() >= shortestAccount && longer.size() - shorter.size() <= longestBankCode &&
           longer.endsWith(shorter);
}

} // namespace

bool sameAccount(const QString &statementAccount, const QString &accountNumber)
{
    const QString ours = digitsOf(accountNumber);
    if (sameDigits(digitsOf(statementAccount), ours))
        return true;
    // MT940's "bank code/account".
    const qsizetype slash = statementAccount.lastIndexOf(u'/');
    // Lets a short account match exactly behind the slash: 10020030/12345 is 12345, which five
    // digits alone would not pass as an ending.
    return slash >= 0 && sameDigits(digitsOf(statementAccount.mid(slash + 1)), ours);
}

Statement entriesOfAccount(const Statement &statement, const QString &accountNumber, const QString &path)
{
    if (statement.accounts.isEmpty())
        return statement;
    QHash<QString, bool> ours;
    for (const QString &account : statement.accounts)
        ours.insert(account, sameAccount(account, accountNumber));
    Statement kept;
    kept.rows = statement.rows;
    kept.otherAccountEntries = statement.otherAccountEntries;
    for (const QString &account : statement.accounts)
        if (ours.value(account))
            kept.accounts << account;
    // Goes by the accounts named, not the entries: a statement of this account without entries
    // comes back empty.
    if (kept.accounts.isEmpty())
        throw StatementError(path,
                             QStringLiteral("不是帳號 %1 的對帳單, 檔案中的帳號: %2")
                                 .arg(accountNumber.isEmpty() ? QStringLiteral("(空白)") : accountNumber,
                                      statement.accounts.join(QStringLiteral(", "))));
    for (const StatementEntry &entry : statement.entries) {
        if (ours.value(entry.account))
            kept.entries.append(entry);
        else
            ++kept.otherAccountEntries;
    }
    return kept;
}

} // namespace redeem::statements
