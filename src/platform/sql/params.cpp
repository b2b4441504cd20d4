#include "platform/sql/params.h"

namespace redeem::sql {

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[name, value] : values)
        set(name, value);
}

Params &Params::set(const QString &name, const QVariant &value)
{
    for (auto &entry : values_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return *this;
        }
    }
    values_.append({name, value});
    return *this;
}

const QVariant *Params::find(const QString &name) const
{
    // Names are mostly given as the statement writes them: a binding loop
    // over thousands of rows finds them without comparing letter case.
    for (const auto &entry : values_)
        if (entry.first == name)
            return &entry.second;
    for (const auto &entry : values_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return &entry.second;
    return nullptr;
}

QStringList Params::names() const
{
    QStringList result;
    for (const auto &entry : values_)
        result.append(entry.first);
    return result;
}

} // namespace redeem::sql
