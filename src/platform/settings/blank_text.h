#pragma once

#include <QStringView>

namespace redeem::settings {

// Blanks that settings files ignore around names and values. Only ASCII
// blanks count: an ideographic space is part of a Chinese value.
inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

inline QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace redeem::settings
