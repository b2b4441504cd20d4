/*
 * Attaches to a database and runs queries and inserts directly through Firebird's object
 * interface. Each call starts a transaction, prepares its statement, lets fill lay the values out
 * as the input message the statement's metadata describes, and commits at the end. The calls share
 * one attachment and one status, both held in State; the status wrapper turns an engine error into
 * a thrown FbException, so no result is checked by hand.
 */
#include "raw_client.h"

#include "platform/sql/database_files.h"

#include <firebird/Interface.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace redeem::bench {
namespace {

using Firebird::IAttachment;
using Firebird::IMessageMetadata;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::ITransaction;
using Firebird::ThrowStatusWrapper;

Firebird::IMaster *master()
{
    return Firebird::fb_get_master_interface();
}

// Writes `values` into the message `metadata` describes: texts into
// VARCHAR and CHAR columns, numbers into DOUBLE PRECISION ones.
void fill(ThrowStatusWrapper *status, IMessageMetadata *metadata, const QList<QVariant> &values,
          std::vector<unsigned char> &buffer)
{
    // Zeroing clears the previous row and also the null indicators, where 0 means not null, so
    // each parameter goes in as a value, even an empty text.
    buffer.assign(metadata->getMessageLength(status), 0);
    for (unsigned i = 0; i < unsigned(values.size()); ++i) {
        unsigned char *at = buffer.data() + metadata->getOffset(status, i);
        const QVariant &value = values[int(i)];
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            const auto length = static_cast<unsigned short>(bytes.size());
            // A VARCHAR is a two-byte length followed by the bytes, with nothing to pad; the
            // length says where the text ends.
            if (metadata->getType(status, i) == SQL_VARYING) {
                std::memcpy(at, &length, sizeof length);
                std::memcpy(at + sizeof length, bytes.constData(), length);
            } else {
                // A CHAR carries no length, so the rest of the column is filled with blanks: T in
                // three bytes becomes T and two blanks.
                std::memset(at, ' ', metadata->getLength(status, i));
                std::memcpy(at, bytes.constData(), length);
            }
        } else if (metadata->getType(status, i) == SQL_DOUBLE) {
            const double number = value.toDouble();
            std::memcpy(at, &number, sizeof number);
        } else {
            // Other columns get a whole number cut to the column's own size. On a little-endian
            // machine the first bytes are the low ones, so 5 in a four-byte column is still 5.
            const qint64 number = value.toLongLong();
            std::memcpy(at, &number, metadata->getLength(status, i));
        }
    }
}

} // namespace

// Owns the status and the attachment. If attaching throws, the attachment is still null and the
// destructor only disposes of the status.
struct RawClient::State {
    ThrowStatusWrapper status{master()->getStatus()};
    IAttachment *attachment = nullptr;

    ~State()
    {
        // No exception may leave a destructor. A successful detach also gives up the interface;
        // after a failed one the reference is still held and is released here.
        try {
            if (attachment)
                attachment->detach(&status);
        } catch (const Firebird::FbException &) {
            attachment->release();
        }
        // Comes last because detach reports through this status.
        status.dispose();
    }
};

RawClient::RawClient(const sql::ConnectionParams &params) : state_(std::make_unique<State>())
{
    ThrowStatusWrapper *status = &state_->status;
    Firebird::IXpbBuilder *dpb =
        master()->getUtilInterface()->getXpbBuilder(status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(status, isc_dpb_user_name, params.user.toUtf8().constData());
    if (!params.password.isEmpty())
        dpb->insertString(status, isc_dpb_password, params.password.toUtf8().constData());
    dpb->insertString(status, isc_dpb_lc_ctype, params.charset.toLatin1().constData());
    dpb->insertInt(status, isc_dpb_sql_dialect, 3);
    // A database file is opened by the engine inside this process and by no other provider; a
    // server address needs the remote provider, so the choice is left to the configuration.
    if (!sql::isServerAddress(params.database))
        dpb->insertString(status, isc_dpb_config, "Providers=Engine12");
    Firebird::IProvider *provider = master()->getDispatcher();
    state_->attachment = provider->attachDatabase(status, params.database.toLocal8Bit().constData(),
                                                  dpb->getBufferLength(status), dpb->getBuffer(status));
    provider->release();
    dpb->dispose();
}

// Defined here because unique_ptr can destroy State only where the type is complete.
RawClient::~RawClient() = default;

qint64 RawClient::fetchAll(const char *sql, const QList<QVariant> &parameters)
{
    ThrowStatusWrapper *status = &state_->status;
    ITransaction *transaction = state_->attachment->startTransaction(status, 0, nullptr);
    IStatement *statement =
        state_->attachment->prepare(status, transaction, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *input = statement->getInputMetadata(status);
    IMessageMetadata *output = statement->getOutputMetadata(status);
    std::vector<unsigned char> in;
    fill(status, input, parameters, in);
    std::vector<unsigned char> row(output->getMessageLength(status));
    IResultSet *results = statement->openCursor(status, transaction, input, in.data(), output, 0);
    qint64 rows = 0;
    // Each row overwrites the one before in the same buffer: rows are fetched in full but not
    // decoded, and the loop ends at the first result other than a row.
    while (results->fetchNext(status, row.data()) == Firebird::IStatus::RESULT_OK)
        ++rows;
    // The cursor is closed before its statement is freed and the transaction committed. These
    // three calls also release their interfaces when they succeed; the metadata has to be released
    // separately.
    results->close(status);
    input->release();
    output->release();
    statement->free(status);
    transaction->commit(status);
    return rows;
}

void RawClient::insertAll(const char *sql, const QList<QList<QVariant>> &rows)
{
    ThrowStatusWrapper *status = &state_->status;
    ITransaction *transaction = state_->attachment->startTransaction(status, 0, nullptr);
    IStatement *statement =
        state_->attachment->prepare(status, transaction, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *input = statement->getInputMetadata(status);
    std::vector<unsigned char> in;
    // The statement and the buffer serve all rows; only the message's content changes. An empty
    // list just commits an empty transaction.
    for (const QList<QVariant> &row : rows) {
        fill(status, input, row, in);
        statement->execute(status, transaction, input, in.data(), nullptr, nullptr);
    }
    input->release();
    statement->free(status);
    transaction->commit(status);
}

} // namespace redeem::bench
