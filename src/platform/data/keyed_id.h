#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace redeem::data::keyed_id {

// The id of a record known by its key alone holds the key itself, so that
// such a record costs no more than its place in the set. Keys of 1 to 17
// decimal digits fit: each character a digit of a base-11 number, a blank
// after the key's end counting 0 and the digits 1 to 10, so that ids
// compare as Firebird orders the keys (a shorter text as if padded with
// blanks). The top bit marks such an id; ids counted from 1 never reach it.
constexpr quint64 mark = quint64(1) << 63;
constexpr int longestKey = 17;

inline bool isKeyed(quint64 id)
{
    return (id & mark) != 0;
}

// The id of a key; none for a key that is not 1 to 17 decimal digits.
inline std::optional<quint64> fromKey(const QString &key)
{
    if (key.isEmpty() || key.size() > longestKey)
        return std::nullopt;
    quint64 value = 0;
    for (int at = 0; at < longestKey; ++at) {
        quint64 place = 0;
        if (at < key.size()) {
            const QChar c = key[at];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            place = quint64(c.unicode() - u'0') + 1;
        }
        value = value * 11 + place;
    }
    return mark | value;
}

inline QString toKey(quint64 id)
{
    quint64 value = id & ~mark;
    char digits[longestKey];
    for (int at = longestKey - 1; at >= 0; --at) {
        digits[at] = char(value % 11);
        value /= 11;
    }
    QString key;
    for (int at = 0; at < longestKey && digits[at] != 0; ++at)
        key.append(QLatin1Char(char('0' + digits[at] - 1)));
    return key;
}

} // namespace redeem::data::keyed_id
