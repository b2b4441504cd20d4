#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace redeem::test {

// Sets (or, given a null value, clears) one environment variable for the
// length of a scope and puts the earlier state back when the scope ends,
// whichever way it ends: an assertion that fails on the way out cannot
// leave the variable (DISPLAY, say, naming a server already stopped) to the
// tests after it.
class ScopedVariable {
  public:
    ScopedVariable(const char *name, const QByteArray &value)
        : name_(name),
          previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

    void set(const QByteArray &value) const
    {
        if (value.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, value);
    }

  private:
    const char *name_;
    std::optional<QByteArray> previous_;
};

} // namespace redeem::test
