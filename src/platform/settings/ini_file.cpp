#include "platform/settings/ini_file.h"

#include "platform/settings/ini_document.h"
#include "platform/settings/locked_file.h"
#include "platform/settings/profile_integer.h"

#include <utility>

namespace redeem::settings {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QByteArray> bytes = LockedFile::read(path_);
    if (!bytes)
        return defaultValue;
    return IniDocument(*bytes).value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QByteArray> bytes = LockedFile::read(path_);
    if (!bytes)
        return defaultValue;
    const std::optional<QString> text = IniDocument(*bytes).value(section, key);
    return text ? parseProfileInteger(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &keysAndValues) const
{
    // Read, change and write under one lock, so that a change another
    // process makes meanwhile is neither lost nor overwritten. Every key is
    // set on the bytes in memory first: a value that cannot be written stops
    // the change before the file is touched.
    LockedFile file(path_);
    QByteArray bytes = file.contents();
    for (const auto &[key, value] : keysAndValues)
        bytes = IniDocument(bytes).withValue(section, key, value, path_);
    file.replace(bytes);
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
