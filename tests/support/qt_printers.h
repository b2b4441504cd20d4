#pragma once
// Lets GoogleTest show Qt texts, and containers of them, as readable text in
// its failure messages instead of raw bytes.

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
