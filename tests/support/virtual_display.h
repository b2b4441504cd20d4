#pragma once

#include <QProcess>
#include <QString>

namespace redeem::test {

// An X display of the test's own: Xvfb on a free display number, stopped
// (by its process id) when this goes.
class VirtualDisplay {
  public:
    VirtualDisplay();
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
