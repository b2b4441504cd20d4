#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace redeem::settings {

// A settings file of the host directory, which several processes (and
// several users of a shared installation) read and change at once: each
// read-change-write holds an advisory lock on the file (flock), so no change
// of another process to another key is lost. A symbolic link is followed to
// the file it names, and the file keeps its owner and permissions.
class LockedFile {
  public:
    // The whole file, as the last change left it (each change replaces the
    // file whole); nothing when it is missing or cannot be read.
    static std::optional<QByteArray> read(const QString &path);

    // Opens `path` for one change under an exclusive lock, creating the file
    // when it is missing. An Error names the file when it cannot be opened
    // for writing.
    explicit LockedFile(const QString &path);
    // Unlocks; a file that this object created and never wrote is removed.
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    const QByteArray &contents() const { return contents_; }

    // Makes `bytes` the file's whole contents: they go to a temporary file
    // beside it with the same owner and permissions, reach the disk, and
    // replace the file in one rename, so a full disk or a crash leaves the
    // old file or the new one, never a mix. Where no such file can be made
    // (a directory the user cannot write or that has no room for another
    // file, or a file another user owns), an Error names the file and the
    // file stays as it is.
    void replace(const QByteArray &bytes);

  private:
    void release();
    [[noreturn]] void fail(const QString &what, const QString &why = {}) const;

    QString path_;
    QByteArray target_;
    int descriptor_ = -1;
    struct stat opened_ = {};
    bool created_ = false;
    bool written_ = false;
    QByteArray contents_;
};

} // namespace redeem::settings
