#pragma once

#include <QString>
#include <QStringDecoder>

namespace redeem::big5 {

// Decodes many short Big5 values one after another (the texts of a query
// result) with one converter: opening a converter per value would cost more
// than the fetch itself.
class ValueReader {
  public:
    QString read(const char *bytes, qsizetype size);

  private:
    QStringDecoder decoder_{"Big5"};
};

} // namespace redeem::big5
