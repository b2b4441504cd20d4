#pragma once

#include "platform/data/field.h"
#include "platform/data/packed_values.h"
#include "platform/sql/firebird_api.h"
#include "platform/sql/message_buffer.h"
#include "platform/text/big5_reader.h"

#include <QList>
#include <QVariant>

namespace redeem::sql::detail {

// The row buffer of a statement's result and how each column of it turns
// into a typed, nullable value. Made once per result and reused for every
// row.
class OutputMessage {
  public:
    // Takes its own reference to `metadata`, as the statement describes it.
    explicit OutputMessage(Firebird::IMessageMetadata *metadata);

    const QList<data::FieldDef> &fields() const { return fields_; }
    Firebird::IMessageMetadata *metadata() const { return metadata_.get(); }
    unsigned char *buffer() { return buffer_.data(); }
    unsigned length() const { return length_; }

    // Reads the row as `layout`'s fields from now on: a stored field as the
    // column of its name (letter case aside), a calculated one as null,
    // columns no field names left out. Nothing changes when a stored field
    // has no column.
    void arrange(const QList<data::FieldDef> &layout);
    // The values of the row in the buffer, into `row` (resized to fit).
    void read(QList<QVariant> &row);
    // The values of the row in the buffer, packed as a record set keeps
    // them: texts stay in their Big5 bytes, each value of its field's kind.
    void pack(data::PackedValuesWriter &row) { pack(row, buffer_.data()); }
    // The same of a row fetched into `message`, laid out as the buffer.
    void pack(data::PackedValuesWriter &row, const unsigned char *message);

  private:
    enum class Reader { Fixed, Varying, Short, Long, Int64, Float, Double, Date, Time, Timestamp, Null };
    struct Column {
        Reader reader;
        unsigned offset;
        unsigned nullOffset;
        unsigned length;
        // 10 to the power of minus the scale: what a scaled integer is divided by.
        double divisor;
    };

    QVariant value(const Column &column);
    QString dateText(const unsigned char *at) const;
    QString timeText(const unsigned char *at) const;

    fb::Ref<Firebird::IMessageMetadata> metadata_;
    QList<data::FieldDef> fields_;
    QList<Column> columns_;
    MessageBuffer buffer_;
    unsigned length_ = 0;
    big5::ValueReader text_;
};

} // namespace redeem::sql::detail
