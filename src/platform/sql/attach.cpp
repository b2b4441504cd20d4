#include "platform/sql/attach.h"

#include "platform/sql/database_files.h"
#include "platform/sql/firebird_api.h"

#include <QFile>

namespace redeem::sql::detail {
namespace {

constexpr int sqlDialect = 3;
constexpr int newDatabasePageSize = 8192;

} // namespace

Firebird::IAttachment *attach(const ConnectionParams &params, AttachMode mode, const NewDatabase &created)
{
    const bool creating = mode == AttachMode::Create;
    try {
        fb::ParameterBlock dpb(Firebird::IXpbBuilder::DPB);
        if (!params.user.isEmpty())
            dpb.addText(isc_dpb_user_name, params.user.toUtf8());
        if (!params.password.isEmpty())
            dpb.addText(isc_dpb_password, params.password.toUtf8());
        if (!params.role.isEmpty())
            dpb.addText(isc_dpb_sql_role_name, params.role.toUtf8());
        dpb.addText(isc_dpb_lc_ctype, params.charset.toLatin1());
        dpb.addInt(isc_dpb_sql_dialect, sqlDialect);
        // With a valid password a plain path would silently go through a
        // server that holds the file; an embedded database means this process.
        if (!isServerAddress(params.database))
            dpb.addText(isc_dpb_config, QByteArrayLiteral("Providers=Engine12"));
        if (creating) {
            dpb.addInt(isc_dpb_page_size, newDatabasePageSize);
            dpb.addText(isc_dpb_set_db_charset, created.defaultCharset.toLatin1());
            dpb.addInt(isc_dpb_force_write, created.forcedWrites ? 1 : 0);
        }
        fb::Status status;
        const fb::Ref<Firebird::IProvider> provider(fb::master()->getDispatcher());
        const QByteArray file = QFile::encodeName(params.database);
        return creating
                   ? provider->createDatabase(status.get(), file.constData(), dpb.length(), dpb.buffer())
                   : provider->attachDatabase(status.get(), file.constData(), dpb.length(), dpb.buffer());
    } catch (const Firebird::FbException &failure) {
        const QString what = creating ? QStringLiteral("Cannot create the database \"%1\":\n")
                                      : QStringLiteral("Cannot connect to the database \"%1\":\n");
        throw fb::toSqlError(failure, fb::MessageText::Local, what.arg(params.database));
    }
}

} // namespace redeem::sql::detail
