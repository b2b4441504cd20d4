/*
 * Turns field values from one kind into another and into text. The public conversions first class
 * the value with `sourceOf` and then choose a path by that class. Text becomes a number only after
 * a pattern has accepted it, and finite non-zero floats become text through `Decimal`, which
 * `floatText` and `displayText` lay out differently. A failure comes back as an error text beside
 * a zero or null value, for the caller to raise.
 */
#include "platform/data/field_value.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace redeem::data {
namespace {

// A decimal of up to 15 significant digits survives the trip through a double; further digits
// could show binary noise.
constexpr int significantDigits = 15;


QString invalidFloat(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

QString invalidInteger(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The pattern also keeps out "1,500", whose comma the C locale could take as a group separator.
Converted<double> parseFloat(const QString &text)
{
    // Plain decimal notation with an optional exponent; "inf" and "nan" are
    // not numbers a user or a file would mean.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    bool ok = false;
    const double value = number.match(text).hasMatch() ? QLocale::c().toDouble(text.trimmed(), &ok) : 0.0;
    if (!ok)
        return {0.0, invalidFloat(text)};
    return {value, {}};
}

// Stricter than `parseFloat`: "12.0" and "1e3" are refused. A number too large for 64 bits passes
// the pattern but fails in `toLongLong`, which clears `ok`.
Converted<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    bool ok = false;
    const qint64 value = number.match(text).hasMatch() ? QLocale::c().toLongLong(text.trimmed(), &ok) : 0;
    if (!ok)
        return {0, invalidInteger(text)};
    return {value, {}};
}

// A finite, non-zero float as its significant digits (at most 15, correctly
// rounded, no trailing zeros) and the place of the decimal point: 1500 is
// "15" with 4 digits before the point, 0.05 is "5" with -1.
struct Decimal {
    bool negative = false;
    QString digits;
    int point = 0;
};

Decimal decimalOf(double value)
{
    // "d.dddddddddddddde+XX": the 15 significant digits, correctly rounded.
    QString scientific = QString::number(value, 'e', significantDigits - 1);
    Decimal decimal;
    decimal.negative = scientific.startsWith(u'-');
    if (decimal.negative)
        scientific.remove(0, 1);
    const qsizetype e = scientific.indexOf(u'e');
    decimal.digits = scientific.left(e).remove(u'.');
    // Ends because a non-zero value has a first digit other than 0. Zero would lose all its
    // digits, so callers turn it away beforehand.
    while (decimal.digits.endsWith(u'0'))
        decimal.digits.chop(1);
    // The scientific form has one digit before its point, hence the 1 added: 0.05 ends in "e-02",
    // giving -2 + 1 = -1.
    decimal.point = scientific.mid(e + 1).toInt() + 1;
    return decimal;
}

// The digits without sign in plain decimal notation, however large or small.
QString plainDigits(const Decimal &decimal)
{
    const QString &digits = decimal.digits;
    const int point = decimal.point;
    // With 0.00001 the digits are "1" and the point is -4, so four zeros go between "0." and "1".
    // With 0.5 the point is 0 and no zeros are added.
    if (point <= 0)
        return QStringLiteral("0.") + QString(-point, u'0') + digits;
    // For 1500, "15" with point 4 gets two zeros; 12.5, "125" with point 2, falls through and is
    // split into "12.5".
    if (point >= digits.size())
        return digits + QString(point - digits.size(), u'0');
    return digits.left(point) + u'.' + digits.mid(point);
}

// The texts of the floats that have no digits to show.
QString nonDecimalText(double value)
{
    // These texts work one way only: `parseFloat` refuses "NAN" and "INF".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QStringLiteral("0");
}

// 2.5 gives 2 and 3.5 gives 4 under the default rounding mode, which `nearbyint` follows.
Converted<qint64> roundToInteger(double value)
{
    // Rounds half to even, as the suite's integer fields take floats.
    const double rounded = std::nearbyint(value);
    // The bounds differ because -2^63 fits a qint64 and 2^63 does not. The largest qint64 has no
    // exact double, so the test is against 2^63 itself; casting a value outside the range would be
    // undefined.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return {0, invalidInteger(floatText(value))};
    return {static_cast<qint64>(rounded), {}};
}

} // namespace

QString floatText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return nonDecimalText(value);
    const Decimal decimal = decimalOf(value);
    const QString &digits = decimal.digits;
    const int point = decimal.point;
    QString text;
    // 0.0001 has point -3 and stays plain, 0.00001 has -4 and becomes "1E-5". At the other end
    // 1e14 has point 15 and stays plain, while 1e15 becomes "1E15".
    if (point > significantDigits || point < -3) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E' + QString::number(point - 1);
    } else {
        text = plainDigits(decimal);
    }
    return decimal.negative ? u'-' + text : text;
}

QString displayText(const QVariant &held)
{
    if (sourceOf(held) != Source::Float)
        return heldText(held);
    const double value = held.toDouble();
    // -0.0 compares equal to 0 and shows as "0".
    if (!std::isfinite(value) || value == 0)
        return nonDecimalText(value);
    // No exponent at any size: 1e300 shows as a 1 and 300 zeros.
    const Decimal decimal = decimalOf(value);
    return decimal.negative ? u'-' + plainDigits(decimal) : plainDigits(decimal);
}

Converted<QVariant> toFieldKind(FieldKind kind, const QVariant &value)
{
    const Source source = sourceOf(value);
    // Null stays null for every kind, and the empty error makes it a success.
    if (source == Source::Null)
        return {};
    switch (kind) {
    case FieldKind::Text:
        if (source == Source::Float)
            return {floatText(value.toDouble()), {}};
        if (source == Source::Integer)
            return {QString::number(value.toLongLong()), {}};
        return {value.toString(), {}};
    case FieldKind::Float: {
        if (source == Source::Float || source == Source::Integer)
            return {value.toDouble(), {}};
        const QString text = value.toString();
        // Only truly empty text clears the field; blanks alone fail the pattern and give an error.
        // A text field, by contrast, keeps empty text as it is.
        if (text.isEmpty())
            return {};
        const Converted<double> number = parseFloat(text);
        return number.ok() ? Converted<QVariant>{number.value, {}} : Converted<QVariant>{{}, number.error};
    }
    case FieldKind::Integer: {
        if (source == Source::Integer)
            return {value.toLongLong(), {}};
        Converted<qint64> number;
        if (source == Source::Float) {
            number = roundToInteger(value.toDouble());
        } else {
            const QString text = value.toString();
            if (text.isEmpty())
                return {};
            number = parseInteger(text);
        }
        return number.ok() ? Converted<QVariant>{number.value, {}} : Converted<QVariant>{{}, number.error};
    }
    }
    return {};
}

QString heldText(const QVariant &held)
{
    switch (sourceOf(held)) {
    case Source::Null:
        return {};
    case Source::Float:
        return floatText(held.toDouble());
    case Source::Integer:
        return QString::number(held.toLongLong());
    case Source::Text:
        break;
    }
    return held.toString();
}

Converted<double> heldFloat(const QVariant &held)
{
    switch (sourceOf(held)) {
    case Source::Null:
        return {0.0, {}};
    case Source::Float:
    case Source::Integer:
        return {held.toDouble(), {}};
    case Source::Text:
        break;
    }
    // Empty text is an error here, unlike in `toFieldKind`, where it clears the field.
    return parseFloat(held.toString());
}

Converted<qint64> heldInteger(const QVariant &held)
{
    switch (sourceOf(held)) {
    case Source::Null:
        return {0, {}};
    case Source::Integer:
        return {held.toLongLong(), {}};
    case Source::Float:
        return roundToInteger(held.toDouble());
    case Source::Text:
        break;
    }
    // Text is not rounded: a held float 2.5 reads as 2, but the text "2.5" is an error.
    return parseInteger(held.toString());
}

Source sourceOf(const QVariant &value)
{
    // Only a QVariant without a type counts as null; one holding an empty QString is text.
    if (!value.isValid())
        return Source::Null;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Source::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Source::Integer;
    default:
        return Source::Text;
    }
}

} // namespace redeem::data
