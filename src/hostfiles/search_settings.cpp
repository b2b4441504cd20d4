#include "hostfiles/search_settings.h"

#include "hostfiles/host_file_names.h"
#include "platform/settings/ini_file.h"

#include <QFileInfo>

namespace redeem::hostfiles {
namespace {
const QString comboKey = QStringLiteral("Combo");
const QString radioKey = QStringLiteral("Radio");
const QString editKey = QStringLiteral("Edit");
} // namespace

SearchSettings::SearchSettings(const QString &hostDirectory, const QString &tableName)
    : path_(hostDirectory + searchSettingsFile), tableName_(tableName)
{
}

std::optional<SearchSettings::Values> SearchSettings::read() const
{
    // A missing file leaves the dialog's own starting values alone, whereas
    // a missing key inside an existing file reads as its default.
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const settings::IniFile file(path_);
    return Values{file.readInteger(tableName_, comboKey, 0), file.readInteger(tableName_, radioKey, 0),
                  file.readString(tableName_, editKey, QString())};
}

void SearchSettings::write(const Values &values) const
{
    const settings::IniFile file(path_);
    file.writeInteger(tableName_, comboKey, values.combo);
    file.writeInteger(tableName_, radioKey, values.radio);
    file.writeString(tableName_, editKey, values.edit);
}

} // namespace redeem::hostfiles
