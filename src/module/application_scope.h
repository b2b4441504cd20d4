#pragma once

#include <QApplication>
#include <QString>

#include <memory>
#include <optional>

namespace redeem::module {

// Makes sure a Qt application object exists while the window runs, and that
// the window's closing never ends the host's own event loop. A host written
// without Qt has none: then one is created for the call and destroyed again
// before returning, so the host can unload the module.
class ApplicationScope {
  public:
    // Why no window can be shown in this process, or nothing when one can:
    // a host whose application object has no widgets, or, for a host without
    // one, a display that is missing or does not answer (the toolkit would
    // abort the whole host on it). When a display answers, its connection
    // stays open until the next ApplicationScope has made its application
    // object, so that the display cannot start afresh in between.
    static std::optional<QString> problem();

    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope &) = delete;
    ApplicationScope &operator=(const ApplicationScope &) = delete;

  private:
    std::unique_ptr<QApplication> owned_;
    bool hostQuitsOnLastWindow_ = false;
};

} // namespace redeem::module
