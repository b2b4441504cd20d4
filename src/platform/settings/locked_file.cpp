#include "platform/settings/locked_file.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace redeem::settings {
namespace {

// As many links as the system itself follows before it gives up.
constexpr int linkLimit = 40;

int lockWaiting(int descriptor, int operation)
{
    int result;
    do
        result = ::flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool readAll(int descriptor, QByteArray &bytes)
{
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

// The file a chain of symbolic links ends at; it need not exist yet.
QString linkTarget(const QString &path)
{
    QString target = path;
    for (int links = 0; QFileInfo(target).isSymLink(); ++links) {
        if (links == linkLimit)
            throw Error(QStringLiteral("%1: the file cannot be written (too many symbolic links)").arg(path));
        target = QFileInfo(target).symLinkTarget();
    }
    return target;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::optional<QByteArray> LockedFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    if (!readAll(file.handle(), bytes))
        return std::nullopt;
    return bytes;
}

LockedFile::LockedFile(const QString &path) : path_(path), target_(QFile::encodeName(linkTarget(path)))
{
    // The lock is taken on the file that stands under the name at the time;
    // a writer that renamed a new file over it meanwhile makes us start again.
    for (;;) {
        int descriptor = ::open(target_.constData(), O_RDWR | O_CLOEXEC);
        bool created = false;
        if (descriptor < 0 && errno == ENOENT) {
            descriptor = ::open(target_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            created = descriptor >= 0;
            if (descriptor < 0 && errno == EEXIST)
                continue;
        }
        if (descriptor < 0)
            fail(QStringLiteral("written"));
        struct stat named = {};
        if (lockWaiting(descriptor, LOCK_EX) != 0 || ::fstat(descriptor, &opened_) != 0) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            fail(QStringLiteral("locked"));
        }
        if (::stat(target_.constData(), &named) == 0 && sameFile(named, opened_)) {
            descriptor_ = descriptor;
            created_ = created;
            break;
        }
        ::close(descriptor);
    }
    if (!readAll(descriptor_, contents_)) {
        const int error = errno;
        release();
        errno = error;
        fail(QStringLiteral("read"));
    }
}

LockedFile::~LockedFile()
{
    release();
}

void LockedFile::release()
{
    if (created_ && !written_)
        ::unlink(target_.constData());
    ::close(descriptor_);
}

void LockedFile::replace(const QByteArray &bytes)
{
    // Written anywhere but a new file, a disk without room or a crash would
    // leave the file half new and half old; without a new file beside it,
    // the write is refused and the file stays as it is.
    const qsizetype slash = target_.lastIndexOf('/');
    QByteArray temporary = target_.left(slash + 1) + '.' + target_.mid(slash + 1) + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        fail(QStringLiteral("written"), QStringLiteral("no new file can be made beside it"));
    // Only root may give a file to another user; the owner goes before the
    // permissions, since a change of owner may clear some of them.
    if (::fchown(descriptor, opened_.st_uid, opened_.st_gid) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.constData());
        errno = error;
        fail(QStringLiteral("written"), QStringLiteral("it cannot be replaced keeping its owner"));
    }
    bool done = ::fchmod(descriptor, opened_.st_mode & 07777) == 0 && writeAll(descriptor, bytes) &&
                ::fsync(descriptor) == 0;
    done = ::close(descriptor) == 0 && done;
    if (!done || ::rename(temporary.constData(), target_.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        fail(QStringLiteral("written"));
    }
    written_ = true;
}

void LockedFile::fail(const QString &what, const QString &why) const
{
    const QString cause =
        why.isEmpty() ? qt_error_string(errno) : why + QStringLiteral(": ") + qt_error_string(errno);
    throw Error(QStringLiteral("%1: the file cannot be %2 (%3)").arg(path_, what, cause));
}

} // namespace redeem::settings
