#pragma once

#include <QApplication>
#include <memory>

namespace redeem::module {

// Makes sure a Qt application object exists while the window runs. A host
// written without Qt has none: then one is created for the call and
// destroyed again before returning, so the host can unload the module.
class ApplicationScope {
  public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope &) = delete;
    ApplicationScope &operator=(const ApplicationScope &) = delete;

  private:
    std::unique_ptr<QApplication> owned_;
};

} // namespace redeem::module
