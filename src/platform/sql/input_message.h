#pragma once

#include "platform/sql/firebird_api.h"
#include "platform/sql/message_buffer.h"
#include "platform/sql/params.h"
#include "platform/sql/row_values.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace redeem::sql::detail {

// The parameter buffer of a statement: binds named values to the positions
// the statement describes, converted as each position asks. The buffer and
// its layout are kept while the values fit them.
class InputMessage {
  public:
    // `names` gives the placeholder name of each position of `described`.
    InputMessage(Firebird::IMessageMetadata *described, const QStringList &names);

    void bind(const Params &params);
    void bind(const RowValues &row);
    Firebird::IMessageMetadata *metadata() const { return metadata_.get(); }
    unsigned char *buffer() { return buffer_.data(); }

  private:
    // How a position travels: Firebird converts it to what the statement
    // needs, reporting its own errors (truncation, overflow).
    struct Wire {
        unsigned type = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        int scale = 0;
        int subType = 0;
        bool operator==(const Wire &) const = default;
    };
    struct Described {
        unsigned type;
        unsigned length;
        unsigned charSet;
        int scale;
    };

    // Where a text's bytes are written from.
    enum class TextFrom {
        Owned,    // `text`, in Big5
        Plain,    // `plainText`, plain ASCII, byte for byte
        Borrowed, // `bytes`, Big5 that the caller keeps
    };
    // One value ready to be written: its wire and its converted content.
    struct Bound {
        Wire wire;
        bool null = false;
        TextFrom from = TextFrom::Owned;
        QString plainText;
        QByteArray text;
        std::string_view bytes;
        qint64 integer = 0;
        double real = 0;
    };

    // Whether the positions already know where `params` keeps their values:
    // a loop binding the same names row after row matches them once.
    bool resolvedFor(const Params &params) const;
    // For each position, the index of its value among `given`.
    QList<qsizetype> sourcesOf(const QStringList &given) const;
    Bound bindOne(qsizetype position, const QVariant &value) const;
    Bound bindText(qsizetype position, const QVariant &value, unsigned charSet, unsigned minimumLength) const;
    Bound bindNumber(qsizetype position, const QVariant &value) const;
    // A row's value into `bound`, reusing what it holds; the common texts
    // and numbers without a QVariant.
    void bindRowValue(qsizetype position, const RowValues::Value &value, Bound &bound) const;
    // The wire of a text of `size` bytes at `position`.
    Wire textWire(qsizetype position, qsizetype size, unsigned charSet, unsigned minimumLength) const;
    // Lays the message out for the values in `bound_` and writes them.
    void writeBound();
    void adopt(const QList<Wire> &wires);
    void write(qsizetype position, const Bound &bound);

    QStringList names_;
    // The names of the values last bound, in the order given, and for each
    // position the index of its value among them.
    QStringList givenNames_;
    QList<qsizetype> sources_;
    // The values being written, kept from one row to the next.
    QList<Bound> bound_;
    QList<Described> described_;
    fb::Ref<Firebird::IMessageMetadata> describedMetadata_;
    QList<Wire> wires_;
    fb::Ref<Firebird::IMessageMetadata> metadata_;
    QList<unsigned> offsets_;
    QList<unsigned> nullOffsets_;
    MessageBuffer buffer_;
};

} // namespace redeem::sql::detail
