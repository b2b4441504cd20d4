#pragma once

#include <QStringView>

namespace redeem::admin {

// Terminal cells the text takes: Chinese, Japanese and Korean characters and
// full-width forms take two, combining marks none, everything else one.
int displayWidth(QStringView text);

} // namespace redeem::admin
