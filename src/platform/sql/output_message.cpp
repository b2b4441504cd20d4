/*
 * Turns the raw bytes of a fetched Firebird row into values. The constructor walks the result's
 * metadata once and pairs each field with a column that says where its bytes lie and how to read
 * them; `arrange` may then reorder these pairs to follow a record set's layout. After a fetch has
 * filled the message, `read` gives QVariants and `pack` writes the same columns in packed form,
 * with texts left undecoded. Both go by the columns alone, so the two lists must stay the same
 * length and order.
 */
#include "platform/sql/output_message.h"

#include "platform/text/big5.h"

#include <cmath>
#include <cstring>

namespace redeem::sql::detail {
namespace {

// A copy through memcpy reads a value at whatever alignment the message gives it, without treating
// the bytes as an object of another type.
template <typename T> T load(const unsigned char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

OutputMessage::OutputMessage(Firebird::IMessageMetadata *metadata) : metadata_(metadata)
{
    // The caller keeps its own reference; this one is counted for `metadata_`.
    metadata->addRef();
    fb::Status status;
    fb::translated([&] {
        const unsigned count = metadata->getCount(status.get());
        for (unsigned i = 0; i < count; ++i) {
            data::FieldDef field;
            field.name = big5::decode(metadata->getAlias(status.get(), i));
            field.required = !metadata->isNullable(status.get(), i);
            const unsigned type = metadata->getType(status.get(), i);
            const int scale = metadata->getScale(status.get(), i);
            const unsigned length = metadata->getLength(status.get(), i);
            // The reader starts as Null, which SQL_NULL below leaves in place. Firebird gives the
            // scale as a negative power of ten: scale -2 makes the divisor 100, so a stored 12345
            // reads as 123.45, while scale 0 makes it exactly 1.0.
            Column column{Reader::Null, metadata->getOffset(status.get(), i),
                          metadata->getNullOffset(status.get(), i), length, std::pow(10.0, -scale)};
            switch (type) {
            case SQL_TEXT:
            case SQL_VARYING:
                column.reader = type == SQL_TEXT ? Reader::Fixed : Reader::Varying;
                field.kind = data::FieldKind::Text;
                field.size = static_cast<int>(length);
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                column.reader = type == SQL_SHORT  ? Reader::Short
                                : type == SQL_LONG ? Reader::Long
                                                   : Reader::Int64;
                // A scaled integer is divided when read and so arrives as a double; its field kind
                // has to say so.
                field.kind = scale == 0 ? data::FieldKind::Integer : data::FieldKind::Float;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                column.reader = type == SQL_FLOAT ? Reader::Float : Reader::Double;
                field.kind = data::FieldKind::Float;
                break;
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TIMESTAMP:
                column.reader = type == SQL_TYPE_DATE   ? Reader::Date
                                : type == SQL_TYPE_TIME ? Reader::Time
                                                        : Reader::Timestamp;
                // Dates and times are handed on as formatted text, so their fields are of kind
                // Text.
                field.kind = data::FieldKind::Text;
                break;
            case SQL_NULL:
                field.kind = data::FieldKind::Text;
                break;
            // Types without a reader here, blobs among them, end the construction, so a statement
            // fails before a row of it is read.
            default:
                throw Error(
                    QStringLiteral("The column \"%1\" has a type (%2) that cannot be read as text or a "
                                   "number.")
                        .arg(field.name)
                        .arg(type));
            }
            fields_.append(field);
            columns_.append(column);
        }
        length_ = metadata->getMessageLength(status.get());
        buffer_.resize(length_);
    });
}

void OutputMessage::arrange(const QList<data::FieldDef> &layout)
{
    // Built aside and moved in only at the end, so that the early return below leaves the current
    // arrangement whole.
    QList<data::FieldDef> fields;
    QList<Column> columns;
    for (const data::FieldDef &wanted : layout) {
        if (wanted.calculated) {
            fields.append(wanted);
            // The Null reader is tested before the offsets are used, so the zeros here are never
            // taken for a place in the message.
            columns.append(Column{Reader::Null, 0, 0, 0, 1.0});
            continue;
        }
        // Found as the record set finds a field among the columns.
        const int column = data::indexOfField(fields_, wanted.name);
        if (column < 0)
            return;
        // A stored field keeps the definition made from the metadata, not the layout's. The column
        // keeps its offsets, so the message itself needs no new layout.
        fields.append(fields_[column]);
        columns.append(columns_[column]);
    }
    fields_ = std::move(fields);
    columns_ = std::move(columns);
}

void OutputMessage::read(QList<QVariant> &row)
{
    row.resize(columns_.size());
    for (qsizetype i = 0; i < columns_.size(); ++i)
        row[i] = value(columns_[i]);
}

QVariant OutputMessage::value(const Column &column)
{
    const unsigned char *at = buffer_.data() + column.offset;
    // The null indicator is a short of its own, and any value but zero means null. The bytes at
    // `at` are then not looked at.
    if (column.reader == Reader::Null || load<short>(buffer_.data() + column.nullOffset) != 0)
        return {};
    // An exact comparison is enough, since 10 to the power of 0 is exactly 1.0. Unscaled integers
    // stay 64-bit and keep digits that a double would round beyond 2^53.
    const bool scaled = column.divisor != 1.0;
    const auto number = [&](qint64 raw) {
        return scaled ? QVariant(static_cast<double>(raw) / column.divisor) : QVariant(raw);
    };
    switch (column.reader) {
    case Reader::Fixed:
        // Kept as stored, blanks that pad the column included.
        return text_.read(reinterpret_cast<const char *>(at), column.length);
    case Reader::Varying:
        // A varying text begins with its length as an unsigned short; only that many bytes after
        // it belong to the value, not the column's full length.
        return text_.read(reinterpret_cast<const char *>(at) + sizeof(unsigned short),
                          load<unsigned short>(at));
    case Reader::Short:
        return number(load<qint16>(at));
    case Reader::Long:
        return number(load<qint32>(at));
    case Reader::Int64:
        return number(load<qint64>(at));
    case Reader::Float:
        return static_cast<double>(load<float>(at));
    case Reader::Double:
        return load<double>(at);
    case Reader::Date:
        return dateText(at);
    case Reader::Time:
        return timeText(at);
    case Reader::Timestamp:
        // A timestamp is a date followed directly by a time, hence the step of one ISC_DATE to
        // reach the second half.
        return dateText(at) + u' ' + timeText(at + sizeof(ISC_DATE));
    case Reader::Null:
        break;
    }
    return {};
}

// Follows the same cases as `value`, so a change to how a type is read belongs in both. Each
// column writes exactly one entry, null included, which keeps the packed values in step with the
// fields. `message` may lie outside `buffer_` but must share its metadata, as the offsets come
// from there.
void OutputMessage::pack(data::PackedValuesWriter &row, const unsigned char *message)
{
    const unsigned char *buffer = message;
    for (const Column &column : columns_) {
        const unsigned char *at = buffer + column.offset;
        if (column.reader == Reader::Null || load<short>(buffer + column.nullOffset) != 0) {
            row.null();
            continue;
        }
        const auto number = [&](qint64 raw) {
            if (column.divisor != 1.0)
                row.number(static_cast<double>(raw) / column.divisor);
            else
                row.integer(raw);
        };
        switch (column.reader) {
        case Reader::Fixed:
            row.big5(reinterpret_cast<const char *>(at), column.length);
            break;
        case Reader::Varying:
            row.big5(reinterpret_cast<const char *>(at) + sizeof(unsigned short), load<unsigned short>(at));
            break;
        case Reader::Short:
            number(load<qint16>(at));
            break;
        case Reader::Long:
            number(load<qint32>(at));
            break;
        case Reader::Int64:
            number(load<qint64>(at));
            break;
        case Reader::Float:
            row.number(static_cast<double>(load<float>(at)));
            break;
        case Reader::Double:
            row.number(load<double>(at));
            break;
        case Reader::Date:
            row.text(dateText(at));
            break;
        case Reader::Time:
            row.text(timeText(at));
            break;
        case Reader::Timestamp:
            row.text(dateText(at) + u' ' + timeText(at + sizeof(ISC_DATE)));
            break;
        case Reader::Null:
            row.null();
            break;
        }
    }
}

// Dates read as the program holds them everywhere: "YYYY/MM/DD".
QString OutputMessage::dateText(const unsigned char *at) const
{
    unsigned year = 0, month = 0, day = 0;
    fb::util()->decodeDate(load<ISC_DATE>(at), &year, &month, &day);
    // Zero padding gives years up to 9999 a fixed width, so these texts sort in the order of their
    // dates.
    return QString::asprintf("%04u/%02u/%02u", year, month, day);
}

// "hh:mm:ss", with the ten-thousandths of a second only when there are any.
QString OutputMessage::timeText(const unsigned char *at) const
{
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    fb::util()->decodeTime(load<ISC_TIME>(at), &hours, &minutes, &seconds, &fractions);
    if (fractions == 0)
        return QString::asprintf("%02u:%02u:%02u", hours, minutes, seconds);
    // Four padded digits keep the fraction's place value: 500 ten-thousandths become ".0500", a
    // twentieth of a second.
    return QString::asprintf("%02u:%02u:%02u.%04u", hours, minutes, seconds, fractions);
}

} // namespace redeem::sql::detail
