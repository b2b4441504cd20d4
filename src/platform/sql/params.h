#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace redeem::sql {

// The values of a statement's named placeholders. Names ignore letter case,
// as SQL names do; a null QVariant binds NULL.
class Params {
  public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    // Gives `name` its value, replacing an earlier one.
    Params &set(const QString &name, const QVariant &value);
    // The value given for `name`, or nullptr when none was given.
    const QVariant *find(const QString &name) const;
    QStringList names() const;

  private:
    QList<std::pair<QString, QVariant>> values_;
};

} // namespace redeem::sql
