#pragma once

#include <QString>
#include <QStringDecoder>

namespace redeem::sql::detail {

// Decodes the Big5 texts of a result, value after value, with one converter:
// opening a converter per value would cost more than the fetch itself.
class Big5Reader {
  public:
    QString read(const char *bytes, qsizetype size);

  private:
    QStringDecoder decoder_{"Big5"};
};

} // namespace redeem::sql::detail
