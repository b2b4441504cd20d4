#pragma once

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace redeem::test {

// While it lives, this thread opens files with the rights of the
// unprivileged user "nobody", as a clerk's session would: root passes every
// permission check, a read-only directory included. An ordinary user needs
// no change.
class UnprivilegedFiles {
  public:
    UnprivilegedFiles()
    {
        if (::geteuid() == 0)
            if (const passwd *nobody = ::getpwnam("nobody"))
                ::setfsuid(nobody->pw_uid);
    }
    ~UnprivilegedFiles()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
    }
    UnprivilegedFiles(const UnprivilegedFiles &) = delete;
    UnprivilegedFiles &operator=(const UnprivilegedFiles &) = delete;
};

} // namespace redeem::test
