/*
 * Keeps each account's CSV layout as one section of an ini file and turns it back into a
 * CsvProfile. Saving writes numbers and marks as text, and loading reads the same keys, with the
 * struct's own defaults standing in for what is missing. Marks pass through a pair of helpers, one
 * for each direction, which must stay each other's inverse. Nothing is cached: each load opens the
 * file by its path again.
 */
#include "statements/csv_profile.h"

#include "hostfiles/host_file_names.h"
#include "platform/settings/ini_file.h"

namespace redeem::statements {
namespace {

// Load and save share these key names. Renaming one makes load miss the value in files already
// written and fall back on the default.
const QString chequeKey = QStringLiteral("ChequeColumn");
const QString amountKey = QStringLiteral("AmountColumn");
const QString dateKey = QStringLiteral("DateColumn");
const QString encodingKey = QStringLiteral("Encoding");
const QString separatorKey = QStringLiteral("Separator");
const QString headerKey = QStringLiteral("HeaderLines");
const QString dateFormatKey = QStringLiteral("DateFormat");
const QString rocYearsKey = QStringLiteral("RocYears");
const QString depositKey = QStringLiteral("DepositColumn");
const QString decimalKey = QStringLiteral("DecimalMark");
const QString thousandsKey = QStringLiteral("ThousandsMark");
const QString amountsKey = QStringLiteral("Amounts");
const QString sheetKey = QStringLiteral("Sheet");
const QString signedName = QStringLiteral("Signed");
const QString withdrawalsName = QStringLiteral("Withdrawals");
// Marks that cannot stand in an ini value as themselves.
const QString noMark = QStringLiteral("NONE");
const QString blankMark = QStringLiteral("SPACE");
// A tab cannot stand in an ini value as itself.
const QString tabName = QStringLiteral("TAB");

QString separatorText(QChar separator)
{
    return separator == u'\t' ? tabName : QString(separator);
}

// Text that is neither TAB nor exactly one character gives the fallback. This covers a missing key
// too, since load reads that as an empty string.
QChar separatorFromText(const QString &text, QChar fallback)
{
    if (text.compare(tabName, Qt::CaseInsensitive) == 0)
        return u'\t';
    return text.size() == 1 ? text.front() : fallback;
}

// No mark is written as NONE and not as empty text, because markFromText takes empty text as unset
// and would bring the default mark back.
QString markText(QChar mark)
{
    return mark.isNull() ? noMark : mark == u' ' ? blankMark : QString(mark);
}

// For thousands, "NONE" gives a null QChar (no mark), "SPACE" a blank, "." a point, and an empty
// or longer text such as ",," the fallback, a comma by default.
QChar markFromText(const QString &text, QChar fallback)
{
    if (text.compare(noMark, Qt::CaseInsensitive) == 0)
        return QChar();
    if (text.compare(blankMark, Qt::CaseInsensitive) == 0)
        return u' ';
    return text.size() == 1 ? text.front() : fallback;
}

} // namespace

// This name is both stored in the ini file and shown in the CSV reader's message, so changing it
// affects how saved profiles load.
QString encodingName(CsvProfile::Encoding encoding)
{
    return encoding == CsvProfile::Encoding::Big5 ? QStringLiteral("Big5") : QStringLiteral("UTF-8");
}

CsvProfileFile::CsvProfileFile(QString hostDirectory)
    : path_(std::move(hostDirectory) + QString::fromLatin1(hostfiles::statementProfileFile))
{
}

CsvProfile CsvProfileFile::load(const QString &account) const
{
    const settings::IniFile file(path_);
    const CsvProfile defaults;
    CsvProfile profile;
    profile.chequeColumn = file.readInteger(account, chequeKey, defaults.chequeColumn);
    profile.amountColumn = file.readInteger(account, amountKey, defaults.amountColumn);
    profile.dateColumn = file.readInteger(account, dateKey, defaults.dateColumn);
    // Only the exact text "UTF-8" selects UTF-8; other text is taken as Big5.
    profile.encoding = file.readString(account, encodingKey, encodingName(defaults.encoding)) ==
                               encodingName(CsvProfile::Encoding::Utf8)
                           ? CsvProfile::Encoding::Utf8
                           : CsvProfile::Encoding::Big5;
    profile.separator =
        separatorFromText(file.readString(account, separatorKey, QString()), defaults.separator);
    profile.headerLines = file.readInteger(account, headerKey, defaults.headerLines);
    profile.dateFormat = file.readString(account, dateFormatKey, defaults.dateFormat);
    // Stored as a number: 0 is false, and a different number is true.
    profile.rocYears = file.readInteger(account, rocYearsKey, defaults.rocYears) != 0;
    profile.depositColumn = file.readInteger(account, depositKey, defaults.depositColumn);
    profile.decimalMark = markFromText(file.readString(account, decimalKey, QString()), defaults.decimalMark);
    profile.thousandsMark =
        markFromText(file.readString(account, thousandsKey, QString()), defaults.thousandsMark);
    // A missing or unknown text means Withdrawals; only "Signed", in upper or lower case, selects
    // the single signed column.
    profile.amounts =
        file.readString(account, amountsKey, withdrawalsName).compare(signedName, Qt::CaseInsensitive) == 0
            ? CsvProfile::Amounts::Signed
            : CsvProfile::Amounts::Withdrawals;
    profile.sheet = file.readInteger(account, sheetKey, defaults.sheet);
    return profile;
}

// This setting belongs to the whole site, so it is read from a fixed section and not from an
// account's. A value of blanks only counts as unset.
QString CsvProfileFile::chequeNumberColumn() const
{
    const QString column =
        settings::IniFile(path_)
            .readString(QStringLiteral("Cheques"), QStringLiteral("NumberColumn"), QString())
            .trimmed()
            .toUpper();
    return column.isEmpty() ? QStringLiteral("ID") : column;
}

// Writes every field, including those still at their default, so a later change of a default does
// not alter a saved account. A new field of CsvProfile needs a key here and in load.
void CsvProfileFile::save(const QString &account, const CsvProfile &profile) const
{
    settings::IniFile(path_).writeStrings(
        account, {{chequeKey, QString::number(profile.chequeColumn)},
                  {amountKey, QString::number(profile.amountColumn)},
                  {dateKey, QString::number(profile.dateColumn)},
                  {encodingKey, encodingName(profile.encoding)},
                  {separatorKey, separatorText(profile.separator)},
                  {headerKey, QString::number(profile.headerLines)},
                  {dateFormatKey, profile.dateFormat},
                  {rocYearsKey, profile.rocYears ? QStringLiteral("1") : QStringLiteral("0")},
                  {depositKey, QString::number(profile.depositColumn)},
                  {decimalKey, markText(profile.decimalMark)},
                  {thousandsKey, markText(profile.thousandsMark)},
                  {amountsKey, profile.amounts == CsvProfile::Amounts::Signed ? signedName : withdrawalsName},
                  {sheetKey, QString::number(profile.sheet)}});
}

} // namespace redeem::statements
