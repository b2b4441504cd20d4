#pragma once
// A broken promise of a reader is a finding: say which and end the run so
// that libFuzzer keeps the input that caused it.

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace redeem::fuzz {

[[noreturn]] inline void broken(const char *promise, const QString &detail = {})
{
    std::fprintf(stderr, "broken promise: %s %s\n", promise, qPrintable(detail));
    std::abort();
}

} // namespace redeem::fuzz
