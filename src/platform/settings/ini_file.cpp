#include "platform/settings/ini_file.h"

#include "platform/error.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/profile_integer.h"

#include <QFile>
#include <QSaveFile>

#include <utility>

namespace redeem::settings {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    return IniDocument(file.readAll()).value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const std::optional<QString> text = IniDocument(file.readAll()).value(section, key);
    return text ? parseProfileInteger(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    QByteArray current;
    if (QFile::exists(path_)) {
        // A file that exists but cannot be read must not be replaced by one
        // holding only the new key.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("%1: the file cannot be read (%2)").arg(path_, file.errorString()));
        current = file.readAll();
    }
    const QByteArray updated = IniDocument(current).withValue(section, key, value, path_);

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(updated) != updated.size() || !file.commit())
        throw Error(QStringLiteral("%1: the file cannot be written (%2)").arg(path_, file.errorString()));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace redeem::settings
