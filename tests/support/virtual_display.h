#pragma once

#include <QProcess>
#include <QString>

namespace redeem::test {

// An X display of the test's own: Xvfb on a free display number, stopped
// (by its process id) when this goes.
class VirtualDisplay {
  public:
    // Whether the server starts afresh each time its last client leaves, as
    // Xvfb does by default (xvfb-run, for one) and refuses connections
    // meanwhile; the tests' displays do not unless asked.
    enum class Resets { Never, WhenLastClientLeaves };

    explicit VirtualDisplay(Resets resets = Resets::Never);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Whether the display is up; otherwise why() tells why not.
    bool isUp() const { return !name_.isEmpty(); }
    const QString &why() const { return why_; }
    // ":N", for DISPLAY.
    const QString &name() const { return name_; }

  private:
    QProcess server_;
    QString name_;
    QString why_;
};

} // namespace redeem::test
