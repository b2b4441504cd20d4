#pragma once

#include <QString>

#include <chrono>
#include <optional>

struct xcb_connection_t;

namespace redeem::os {

// Whether the toolkit could open a screen if its application object were
// made now. The toolkit aborts the whole process when none of its platforms
// opens, so this follows its choice of platform (QT_QPA_PLATFORM, else the
// session type, else X11) and asks each display it would try whether it
// answers. Platforms with nothing to ask (offscreen, for instance) count as
// usable.
//
// An X server with no client left starts afresh (Xvfb does, unless told
// -noreset) and drops the connections that arrive meanwhile: right after
// another program's last connection closes, a display that works refuses
// for a moment. So a refusing X display is asked again for a while before
// it counts as unusable, and the connection that answered stays open as
// long as this object lives: while it is open the server cannot start
// afresh, so the toolkit's own connection, opened meanwhile, is not dropped.
class DisplayCheck {
  public:
    explicit DisplayCheck(std::chrono::milliseconds patience = std::chrono::seconds(1));
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    // Why no screen can be opened, or nothing when one can.
    const std::optional<QString> &problem() const { return problem_; }

  private:
    std::optional<QString> x11Problem(std::chrono::milliseconds patience);

    std::optional<QString> problem_;
    xcb_connection_t *held_ = nullptr;
};

} // namespace redeem::os
