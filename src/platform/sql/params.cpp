#include "platform/sql/params.h"

namespace redeem::sql {

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[name, value] : values)
        set(name, value);
}

Params &Params::set(const QString &name, const QVariant &value)
{
    qsizetype index = next_ < values_.size() && values_[next_].first == name ? next_ : indexOf(name);
    if (index >= 0) {
        values_[index].second = value;
    } else {
        index = values_.size();
        values_.append({name, value});
    }
    next_ = (index + 1) % (values_.size());
    return *this;
}

qsizetype Params::indexOf(const QString &name) const
{
    // Names are mostly given as the statement writes them: a binding loop
    // over thousands of rows finds them without comparing letter case.
    for (qsizetype index = 0; index < values_.size(); ++index)
        if (values_[index].first == name)
            return index;
    for (qsizetype index = 0; index < values_.size(); ++index)
        if (values_[index].first.compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

} // namespace redeem::sql
