#pragma once

#include <QString>

struct xcb_connection_t;

namespace redeem::test {

// A top-level window of another client on an X display, titled as programs
// of other toolkits title theirs: through the EWMH name in UTF-8, or only
// through the older WM_NAME. It goes when this goes.
class TitledXWindow {
  public:
    enum class Naming { NetWmName, WmNameOnly };

    TitledXWindow(const QString &display, const QString &title, Naming naming = Naming::NetWmName);
    ~TitledXWindow();
    TitledXWindow(const TitledXWindow &) = delete;
    TitledXWindow &operator=(const TitledXWindow &) = delete;

    bool exists() const { return connection_ != nullptr; }

  private:
    xcb_connection_t *connection_ = nullptr;
};

} // namespace redeem::test
