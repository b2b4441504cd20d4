#pragma once
// Conversions between the values a field holds (null, QString, double or
// qint64, by the field's kind) and the kinds it is read or assigned as. They
// follow the suite's rules: a number written as text has at most 15
// significant digits, empty text assigned to a number field clears it.

#include "platform/data/field.h"

#include <QString>
#include <QVariant>

namespace redeem::data {

// The result of a conversion, or the reason it failed; the record set raises
// the reason under its own name.
template <typename T> struct Converted {
    T value{};
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A float in its shortest general form with at most 15 significant digits:
// 1500 -> "1500", 0.5 -> "0.5", 0.00001 -> "1E-5", 1e20 -> "1E20".
QString floatText(double value);

// Any value (text, a number of any width, or null) as the kind a field holds.
Converted<QVariant> toFieldKind(FieldKind kind, const QVariant &value);

// How a value is held: Qt's number types of any width are floats or whole
// numbers, anything else is text.
enum class Source { Null, Text, Float, Integer };
Source sourceOf(const QVariant &value);

// A held value read as text; null reads as empty text.
QString heldText(const QVariant &held);

// A held value as views show it: floats in plain decimal notation with no thousands
// separator and only the decimals the value needs (at most 15 significant digits):
// 1500 -> "1500", 0.1+0.2 -> "0.3", 0.00001 -> "0.00001", 1e20 -> "100000000000000000000";
// other values as heldText.
QString displayText(const QVariant &held);

// A held value read as a float; null reads as 0, text must read as a number.
Converted<double> heldFloat(const QVariant &held);

// A held value read as an integer; null reads as 0, a float is rounded half
// to even, text must read as a whole number.
Converted<qint64> heldInteger(const QVariant &held);

} // namespace redeem::data
