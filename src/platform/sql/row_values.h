#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

namespace redeem::sql {

// The values of one run of a statement for a loop that binds thousands of
// rows: the placeholders are named once, and each row's values are given by
// their index among those names, as the bytes and numbers they travel in.
// Binding through Params would pay for a QVariant and a name on every value
// of every row. A value binds as the same value given in Params would.
class RowValues {
  public:
    enum class Kind { Null, Big5, Text, Number };
    struct Value {
        Kind kind = Kind::Null;
        // The Big5 bytes of a text; they belong to the caller.
        std::string_view bytes;
        QString text;
        double number = 0;
    };

    // Every value is null until set.
    explicit RowValues(const QStringList &names) : names_(names), values_(names.size()) {}

    const QStringList &names() const { return names_; }
    const Value &value(qsizetype index) const { return values_[index]; }

    void setNull(qsizetype index) { values_[index].kind = Kind::Null; }
    // Another row's value, its bytes still the caller's.
    void set(qsizetype index, const Value &value) { values_[index] = value; }
    // A text as its Big5 bytes, which must stay as they are until the row
    // has run.
    void setBig5(qsizetype index, std::string_view bytes)
    {
        values_[index].kind = Kind::Big5;
        values_[index].bytes = bytes;
    }
    void setText(qsizetype index, const QString &text)
    {
        values_[index].kind = Kind::Text;
        values_[index].text = text;
    }
    void setNumber(qsizetype index, double number)
    {
        values_[index].kind = Kind::Number;
        values_[index].number = number;
    }

  private:
    QStringList names_;
    QList<Value> values_;
};

} // namespace redeem::sql
