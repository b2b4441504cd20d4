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
    // One change for the three keys: a text that cannot be stored, or a file
    // that cannot be written, leaves the dialog's last settings as they were,
    // never a field from this search with a text from an earlier one.
    settings::IniFile(path_).writeStrings(tableName_, {{comboKey, QString::number(values.combo)},
                                                       {radioKey, QString::number(values.radio)},
                                                       {editKey, values.edit}});
}

} // namespace redeem::hostfiles
