#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace redeem::settings {

// An initialisation file of the host directory, read and written one key at a
// time. Every read goes to the disk, since the host may change the file at any
// moment; every write changes the file at once, under a lock shared with the
// other processes that use it (see LockedFile).
class IniFile {
  public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    // A missing or unreadable file, section or key gives `defaultValue`.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Text that is not a number (see parseProfileInteger) also gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer with default 1 or 0; any non-zero number is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Sets one key, creating the file, the section and the key as needed and
    // leaving every other line as it was. A text that Big5 cannot hold, or a
    // file that cannot be read or written, raises an Error naming the file,
    // and the file stays as it was.
    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    void writeBool(const QString &section, const QString &key, bool value) const;
    // Sets several keys of one section in one change of the file: another
    // process sees all of them changed or none, and when any of them cannot be
    // written (the same errors as above) the file keeps every old value.
    void writeStrings(const QString &section, const QList<std::pair<QString, QString>> &keysAndValues) const;

  private:
    QString path_;
};

} // namespace redeem::settings
