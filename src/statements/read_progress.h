#pragma once

#include <QtGlobal>

#include <functional>

namespace redeem::statements {

// Told now and then how far a reading has come: `done` of `total` (bytes,
// characters or rows, as the reader counts). It ends the reading by raising
// an exception of its own, which the reader lets through: that is how the
// clerk's cancel reaches a reading on another thread. Empty: nobody asks.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// How often, in entries, lines or rows, a reader tells its progress.
constexpr int progressStep = 512;

} // namespace redeem::statements
