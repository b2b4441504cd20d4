/*
 * Ties one dlopen() handle to an object; after a failed load the handle stays null and lookups
 * give null.
 */
#include "platform/os/shared_library.h"

#include <QFile>

namespace redeem::os {

SharedLibrary::SharedLibrary(const QString &path, int mode)
    : handle_(dlopen(QFile::encodeName(path).constData(), mode))
{
    // dlerror() tells of the latest failure, so it is read before another dl call.
    if (!handle_)
        loadError_ = QString::fromLocal8Bit(dlerror());
}

SharedLibrary::~SharedLibrary()
{
    if (handle_)
        dlclose(handle_);
}

void *SharedLibrary::symbol(const char *name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace redeem::os
