#include "statements/cheque_numbers.h"

#include <QRegularExpression>

namespace redeem::statements {
namespace {

// A number as banks write cheque numbers: up to four letters, then digits,
// which may be grouped by blanks or dashes.
const QString numberPattern = QStringLiteral("((?:[A-Z]{1,4}[- ]?)?\\d(?:[- ]?\\d)*)");

const QRegularExpression &wordedNumber()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:\\b(?:CHEQUE|CHECK|CHQ|CHK)\\b|支票號碼|支票號|支票|票據號碼|票據號|票號)"
                       "\\s*(?:(?:NO|NUMBER|NUM|NBR)\\b\\.?)?\\s*[:#.]?\\s*") +
            numberPattern + QStringLiteral("(?![A-Z0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &wholeNumber()
{
    static const QRegularExpression pattern(QStringLiteral("^") + numberPattern + QStringLiteral("$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString comparableChequeNumber(const QString &number)
{
    const QString plain = number.normalized(QString::NormalizationForm_KC).toUpper();
    QString comparable;
    bool inDigits = false;
    for (const QChar character : plain) {
        if (!character.isLetterOrNumber())
            continue;
        const bool digit = character.isDigit();
        // A zero that leads a run of digits is dropped unless the run ends
        // with it.
        if (digit && !inDigits && character == u'0') {
            continue;
        }
        inDigits = digit;
        comparable += character;
    }
    // A number of zeros only is zero.
    if (comparable.isEmpty() && plain.contains(u'0'))
        comparable = QStringLiteral("0");
    return comparable;
}

QString chequeNumberInText(const QString &text)
{
    const QRegularExpressionMatch match =
        wordedNumber().match(text.normalized(QString::NormalizationForm_KC));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString chequeNumberInReference(const QString &reference)
{
    const QString worded = chequeNumberInText(reference);
    if (!worded.isEmpty())
        return worded;
    const QRegularExpressionMatch match =
        wholeNumber().match(reference.normalized(QString::NormalizationForm_KC).trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

bool isChequeCode(const QString &code)
{
    const QString upper = code.toUpper();
    return upper.contains(QLatin1String("CHQ")) || upper.contains(QLatin1String("CHK")) ||
           upper.contains(QLatin1String("CHEQUE")) || upper.contains(QStringLiteral("支票"));
}

} // namespace redeem::statements
