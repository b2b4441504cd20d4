/*
 * Tells server addresses from file paths, and creates or drops a whole database through an
 * attachment opened for that one call.
 */
#include "platform/sql/database_files.h"

#include "platform/sql/attach.h"
#include "platform/sql/firebird_api.h"

#include <QRegularExpression>

namespace redeem::sql {

bool isServerAddress(const QString &database)
{
    // "host:/data/a.fdb" and "host/3050:/data/a.fdb" match; "/data/a.fdb" does not, since no name
    // stands before its first slash.
    static const QRegularExpression serverPrefix(QStringLiteral("^[^/:]+(/[^/:]+)?:"));
    return serverPrefix.match(database).hasMatch();
}

void createDatabase(const ConnectionParams &params, const QString &defaultCharset, PageWrites writes)
{
    fb::Ref<Firebird::IAttachment> attachment(
        detail::attach(params, detail::AttachMode::Create, {defaultCharset, writes == PageWrites::Forced}));
    fb::Status status;
    fb::translated([&] { attachment->detach(status.get()); });
    // Reached only when the detach succeeded and released the interface itself; after a failure
    // the Ref still releases it.
    attachment.forget();
}

void dropDatabase(const ConnectionParams &params)
{
    fb::Ref<Firebird::IAttachment> attachment(detail::attach(params, detail::AttachMode::Open));
    fb::Status status;
    fb::translated([&] { attachment->dropDatabase(status.get()); });
    attachment.forget();
}

} // namespace redeem::sql
