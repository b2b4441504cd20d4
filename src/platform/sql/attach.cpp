/*
 * Turns connection parameters into a live Firebird attachment. The form of the database name
 * decides the route: a server address goes through the client, anything else through the engine in
 * this process, which is prepared before the first Firebird call made here. Both opening and
 * creating fill one parameter block, and failures on either route leave as an SqlError that starts
 * with the same sentence naming the database. The caller receives the attachment with a reference
 * of its own and has to detach or release it.
 */
#include "platform/sql/attach.h"

#include "platform/sql/database_files.h"
#include "platform/sql/embedded_engine.h"
#include "platform/sql/firebird_api.h"

#include <QFile>

namespace redeem::sql::detail {
namespace {

constexpr int sqlDialect = 3;
constexpr int newDatabasePageSize = 8192;

// A program whose engine runs in Firebird's default mode (Super) takes the
// file for itself; this one is refused at once rather than kept waiting.
const QString exclusiveOpenAdvice =
    QStringLiteral("\nAnother program has the database open for itself: close that program, or let the "
                   "programs share the database through a Firebird server.");

} // namespace

Firebird::IAttachment *attach(const ConnectionParams &params, AttachMode mode, const NewDatabase &created)
{
    const bool creating = mode == AttachMode::Create;
    const QString what = (creating ? QStringLiteral("Cannot create the database \"%1\":\n")
                                   : QStringLiteral("Cannot connect to the database \"%1\":\n"))
                             .arg(params.database);
    const bool embedded = !isServerAddress(params.database);
    if (embedded) {
        // Kept apart from the block below, which catches only Firebird's exceptions: a failure
        // here is an Error, rethrown with SQL code 0 and no Firebird codes, so callers handle one
        // type.
        try {
            useEmbeddedEngineFor(params.database);
        } catch (const Error &failure) {
            throw SqlError(what + failure.message(), 0, {});
        }
    }
    try {
        fb::ParameterBlock dpb(Firebird::IXpbBuilder::DPB);
        // Empty credentials and an empty role are left out of the block rather than sent as empty
        // texts.
        if (!params.user.isEmpty())
            dpb.addText(isc_dpb_user_name, params.user.toUtf8());
        if (!params.password.isEmpty())
            dpb.addText(isc_dpb_password, params.password.toUtf8());
        if (!params.role.isEmpty())
            dpb.addText(isc_dpb_sql_role_name, params.role.toUtf8());
        dpb.addText(isc_dpb_lc_ctype, params.charset.toLatin1());
        dpb.addInt(isc_dpb_sql_dialect, sqlDialect);
        // Zero or a negative number sends no timeout, which leaves Firebird's own default in
        // force.
        if (params.connectTimeoutSeconds > 0)
            dpb.addInt(isc_dpb_connect_timeout, params.connectTimeoutSeconds);
        // With a valid password a plain path would silently go through a
        // server that holds the file; an embedded database means this process.
        if (embedded)
            dpb.addText(isc_dpb_config, QByteArrayLiteral("Providers=Engine12"));
        else if (params.wireCompression)
            dpb.addText(isc_dpb_config, QByteArrayLiteral("WireCompression=true"));
        // These describe a new file only; an existing database keeps the page size, character set
        // and write mode it has.
        if (creating) {
            dpb.addInt(isc_dpb_page_size, newDatabasePageSize);
            dpb.addText(isc_dpb_set_db_charset, created.defaultCharset.toLatin1());
            dpb.addInt(isc_dpb_force_write, created.forcedWrites ? 1 : 0);
        }
        fb::Status status;
        const fb::Ref<Firebird::IProvider> provider(fb::master()->getDispatcher());
        // Held in a variable because the call below takes a bare pointer into these bytes.
        const QByteArray file = QFile::encodeName(params.database);
        return creating
                   ? provider->createDatabase(status.get(), file.constData(), dpb.length(), dpb.buffer())
                   : provider->attachDatabase(status.get(), file.constData(), dpb.length(), dpb.buffer());
    } catch (const Firebird::FbException &failure) {
        const SqlError error = fb::toSqlError(failure, fb::MessageText::Local, what);
        // The advice is added only for the embedded engine, and the new error keeps the SQL code
        // and Firebird codes, so callers can still test for them.
        if (embedded && error.hasCode(isc_already_opened))
            throw SqlError(error.message() + exclusiveOpenAdvice, error.sqlCode(), error.codes());
        throw error;
    }
}

} // namespace redeem::sql::detail
