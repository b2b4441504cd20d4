#pragma once

#include <QString>
#include <dlfcn.h>

namespace redeem::os {

// A shared library held open exactly as long as this object lives, so the
// library is unloaded on every path out of the scope that opened it.
class SharedLibrary {
  public:
    // A path without '/' goes through the system's library search.
    explicit SharedLibrary(const QString &path, int mode = RTLD_NOW | RTLD_LOCAL);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // The system loader's reason, when the library could not be opened.
    const QString &loadError() const { return loadError_; }

    // The entry `name` as a function of type `Function`, or null when the
    // library exports no such name.
    template <typename Function> Function *entry(const char *name) const
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

  private:
    void *symbol(const char *name) const;

    void *handle_ = nullptr;
    QString loadError_;
};

} // namespace redeem::os
