#include "platform/sql/firebird_api.h"

#include "platform/text/big5.h"

#include <ibase.h>

namespace redeem::sql::fb {

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

ParameterBlock::ParameterBlock(unsigned kind)
    : builder_(util()->getXpbBuilder(status_.get(), kind, nullptr, 0))
{
}

ParameterBlock::~ParameterBlock()
{
    builder_->dispose();
}

void ParameterBlock::addTag(unsigned char tag)
{
    builder_->insertTag(status_.get(), tag);
}

void ParameterBlock::addInt(unsigned char tag, int value)
{
    builder_->insertInt(status_.get(), tag, value);
}

void ParameterBlock::addText(unsigned char tag, const QByteArray &value)
{
    builder_->insertString(status_.get(), tag, value.constData());
}

unsigned ParameterBlock::length()
{
    return builder_->getBufferLength(status_.get());
}

const unsigned char *ParameterBlock::buffer()
{
    return builder_->getBuffer(status_.get());
}

namespace {
const QString connectionLostAdvice =
    QStringLiteral("The connection to the database is lost; close this window and open it again.");
} // namespace

SqlError toSqlError(const Firebird::FbException &failure, MessageText text, const QString &prefix)
{
    Firebird::IStatus *status = failure.getStatus();
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, status);
    const QByteArray raw(buffer);
    const QString message = text == MessageText::Big5 ? big5::decode(raw) : QString::fromLocal8Bit(raw);

    QList<qint64> codes;
    const intptr_t *vector = status->getErrors();
    // The vector holds (kind, value) entries, a counted string (kind, length,
    // pointer); the texts and numbers that fill in a message sit between the
    // error codes.
    for (int i = 0; vector[i] != isc_arg_end; i += vector[i] == isc_arg_cstring ? 3 : 2)
        if (vector[i] == isc_arg_gds)
            codes.append(vector[i + 1]);
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    char state[6] = {};
    fb_sqlstate(state, vector);
    const QString sqlState = QString::fromLatin1(state, qsizetype(qstrnlen(state, sizeof state)));
    // The engine's text says what broke, not what the clerk can do: a lost
    // attachment never comes back, so every later command would fail alike.
    if (SqlError(QString(), sqlCode, codes).isConnectionLost())
        return SqlError(prefix + message + u'\n' + connectionLostAdvice, sqlCode, codes, sqlState, message);
    return SqlError(prefix + message, sqlCode, codes, sqlState, message);
}

} // namespace redeem::sql::fb
