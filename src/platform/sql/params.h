#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace redeem::sql {

// The values of a statement's named placeholders. Names ignore letter case,
// as SQL names do; a null QVariant binds NULL, and a QByteArray binds as the
// Big5 bytes of a text, as they are.
class Params {
  public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    // Gives `name` its value, replacing an earlier one.
    Params &set(const QString &name, const QVariant &value);

    // The values in the order they were first given.
    qsizetype size() const { return values_.size(); }
    const QString &name(qsizetype index) const { return values_[index].first; }
    const QVariant &value(qsizetype index) const { return values_[index].second; }
    // The index of the value given for `name`, or -1 when none was given.
    qsizetype indexOf(const QString &name) const;

  private:
    QList<std::pair<QString, QVariant>> values_;
    // Where the name after the one set last would be: a loop that sets the
    // same names in the same order row after row finds each one there.
    qsizetype next_ = 0;
};

} // namespace redeem::sql
