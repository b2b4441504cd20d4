/*
 * Turns parameter values into the byte message Firebird takes as a statement's input. The
 * constructor records how the engine describes each parameter; bind() matches the given names to
 * positions and makes a Bound of each value, and writeBound() lays these into the buffer. When a
 * value needs another wire form than the last one had, adopt() first builds new metadata and
 * offsets. Name matches, wire forms and buffer outlive a call, so a loop over many rows mostly
 * repeats just the conversion and the writing.
 */
#include "platform/sql/input_message.h"

#include "platform/data/field_value.h"
#include "platform/text/big5.h"

#include <algorithm>
#include <cstring>

namespace redeem::sql::detail {
namespace {

// Dates and times go as text that Firebird reads; this is room for any of
// them, so that the layout stays the same from one value to the next.
constexpr unsigned dateTextRoom = 32;
// Their text is plain ASCII, in no particular character set.
constexpr unsigned charSetNone = 0;
// The longest text one parameter can carry.
constexpr qsizetype longestText = 32765;

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// Whole numbers, truth values and single characters bind as whole numbers.
bool isIntegral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return data::sourceOf(value) == data::Source::Integer;
    }
}

bool isText(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

bool isDateOrTime(unsigned type)
{
    return type == SQL_TYPE_DATE || type == SQL_TYPE_TIME || type == SQL_TIMESTAMP;
}

bool isNumber(unsigned type)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

// Copies the bytes, so the place in the message needs no particular alignment for T.
template <typename T> void store(unsigned char *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

} // namespace

InputMessage::InputMessage(Firebird::IMessageMetadata *described, const QStringList &names)
    : names_(names), describedMetadata_(described)
{
    // Takes a reference of its own, as adopt() needs the description long after the constructor;
    // the caller keeps its reference.
    described->addRef();
    fb::Status status;
    fb::translated([&] {
        const unsigned count = described->getCount(status.get());
        // The names list has one entry for each named position, so "a = ? and b = :b" gives a
        // count of 2 against one name and is refused.
        if (count != static_cast<unsigned>(names.size()))
            throw Error(
                QStringLiteral("The statement mixes \"?\" with named parameters; name every parameter."));
        for (unsigned i = 0; i < count; ++i)
            described_.append({described->getType(status.get(), i), described->getLength(status.get(), i),
                               described->getCharSet(status.get(), i), described->getScale(status.get(), i)});
    });
}

void InputMessage::bind(const Params &params)
{
    if (!resolvedFor(params)) {
        QStringList given;
        for (qsizetype i = 0; i < params.size(); ++i)
            given.append(params.name(i));
        // Raises on a name that does not fit, before either member changes, so sources_ and
        // givenNames_ keep belonging together.
        sources_ = sourcesOf(given);
        givenNames_ = given;
    }
    bound_.resize(names_.size());
    for (qsizetype i = 0; i < names_.size(); ++i)
        bound_[i] = bindOne(i, params.value(sources_[i]));
    writeBound();
}

void InputMessage::bind(const RowValues &row)
{
    // The same list of names row after row is known by where it lies.
    const QStringList &given = row.names();
    // Equal size and equal address mean the same shared list, which spares comparing the strings.
    // A list stored elsewhere is still recognised by its contents.
    const bool known = sources_.size() == names_.size() &&
                       ((given.size() == givenNames_.size() && given.constData() == givenNames_.constData()) ||
                        given == givenNames_);
    if (!known)
        sources_ = sourcesOf(given);
    // Holding the list keeps its storage alive, so the address compared above cannot come to
    // belong to another list. It also takes over the address of an equal list, which makes the
    // next row's check the quick one.
    givenNames_ = given;
    bound_.resize(names_.size());
    for (qsizetype i = 0; i < names_.size(); ++i)
        bindRowValue(i, row.value(sources_[i]), bound_[i]);
    writeBound();
}

void InputMessage::writeBound()
{
    // Without metadata there is no buffer yet, so the first call builds one even for a statement
    // with no parameters.
    bool sameWires = metadata_.get() != nullptr;
    for (qsizetype i = 0; i < bound_.size() && sameWires; ++i)
        sameWires = bound_[i].wire == wires_[i];
    if (!sameWires) {
        QList<Wire> wires;
        for (const Bound &bound : bound_)
            wires.append(bound.wire);
        // Must come before the writing: it may move offsets and resize the buffer. All values are
        // written afterwards, not just those whose form changed.
        adopt(wires);
    }
    for (qsizetype i = 0; i < bound_.size(); ++i)
        write(i, bound_[i]);
}

bool InputMessage::resolvedFor(const Params &params) const
{
    if (sources_.size() != names_.size() || params.size() != givenNames_.size())
        return false;
    // The comparison minds letter case; names that differ in case alone are simply matched anew.
    for (qsizetype i = 0; i < params.size(); ++i)
        if (params.name(i) != givenNames_[i])
            return false;
    return true;
}

// Gives, for each position in the statement, the index of its value among the given names. Both
// directions are checked: a given name the statement lacks raises, and so does a parameter without
// a value. A name used twice takes the same value twice: names ID, NAME, ID with "name", "id"
// given yield 1, 0, 1.
QList<qsizetype> InputMessage::sourcesOf(const QStringList &given) const
{
    for (const QString &name : given)
        if (!names_.contains(name, Qt::CaseInsensitive))
            throw Error(QStringLiteral("The statement has no parameter %1.").arg(quoted(name)));
    QList<qsizetype> sources;
    for (const QString &name : names_) {
        // As written first, then letter case aside.
        qsizetype source = given.indexOf(name);
        for (qsizetype i = 0; source < 0 && i < given.size(); ++i)
            if (given[i].compare(name, Qt::CaseInsensitive) == 0)
                source = i;
        if (source < 0)
            throw Error(QStringLiteral("No value was given for the parameter %1.").arg(quoted(name)));
        sources.append(source);
    }
    return sources;
}

// The described type, not the value's, picks the way: text and dates travel as text, numbers as a
// 64-bit integer or a double. For other types just a null passes, in the form the engine
// described. SQL_NULL also takes a value, because the null flag is all that is sent for it.
InputMessage::Bound InputMessage::bindOne(qsizetype position, const QVariant &value) const
{
    const Described &described = described_[position];
    if (isText(described.type))
        return bindText(position, value, described.charSet, described.length);
    if (isDateOrTime(described.type))
        return bindText(position, value, charSetNone, dateTextRoom);
    if (isNumber(described.type))
        return bindNumber(position, value);
    if (!value.isNull() && described.type != SQL_NULL)
        throw Error(QStringLiteral("The parameter %1 has a type (%2) that cannot be given as text or a number.")
                        .arg(quoted(names_[position]))
                        .arg(described.type));
    Bound bound;
    bound.wire = {described.type, described.length, described.charSet, described.scale, 0};
    bound.null = value.isNull();
    return bound;
}

InputMessage::Bound InputMessage::bindText(qsizetype position, const QVariant &value, unsigned charSet,
                                           unsigned minimumLength) const
{
    Bound bound;
    bound.null = value.isNull();
    qsizetype size = 0;
    // Bytes are taken as already encoded and go out unchanged; any other value is converted to
    // text first.
    if (!bound.null && value.typeId() == QMetaType::QByteArray) {
        bound.text = value.toByteArray();
        size = bound.text.size();
    } else if (!bound.null) {
        QString text = value.toString();
        if (big5::isAscii(text)) {
            // Most values: written straight into the message, no copy made.
            bound.from = TextFrom::Plain;
            // An ASCII character is one byte in Big5 too, so the character count is the byte
            // count.
            size = text.size();
            bound.plainText = std::move(text);
        } else {
            // The parameter is named only for a text that fails: naming it for
            // every value of a long insert loop would cost more than the value.
            std::optional<QByteArray> bytes = big5::encodeStrictly(text);
            bound.text =
                bytes ? *std::move(bytes)
                      : big5::encode(text, QStringLiteral("parameter %1").arg(quoted(names_[position])));
            size = bound.text.size();
        }
    }
    bound.wire = textWire(position, size, charSet, minimumLength);
    return bound;
}

InputMessage::Wire InputMessage::textWire(qsizetype position, qsizetype size, unsigned charSet,
                                          unsigned minimumLength) const
{
    if (size > longestText)
        throw Error(QStringLiteral("The text of the parameter %1 is longer than %2 bytes.")
                        .arg(quoted(names_[position]))
                        .arg(longestText));
    // A text longer than its place is Firebird's to judge: it reports the
    // truncation rather than have it cut short here.
    unsigned length = std::max({minimumLength, static_cast<unsigned>(size), 1U});
    // A place once widened stays wide, so that changing text lengths do not rebuild the metadata
    // for each row. With a described length of 10, a text of 25 bytes widens it to 25, and a
    // following one of 12 keeps 25. Before the first adopt() there are no wires to look at. The 1
    // above gives even an empty text a length.
    if (position < wires_.size() && wires_[position].type == SQL_VARYING)
        length = std::max(length, wires_[position].length);
    return {SQL_VARYING, length, charSet, 0, 0};
}

InputMessage::Bound InputMessage::bindNumber(qsizetype position, const QVariant &value) const
{
    const Described &described = described_[position];
    // Decides the form of a null only, since each branch for a real value sets its own. A null in
    // a whole-number column then keeps the integer form its neighbours use. A NUMERIC(10,2) has
    // scale -2 and does not count as one.
    const bool integerColumn =
        described.scale == 0 &&
        (described.type == SQL_SHORT || described.type == SQL_LONG || described.type == SQL_INT64);
    Bound bound;
    bound.null = value.isNull();
    bool integer = integerColumn;
    if (bound.null) {
        // Only the null flag counts.
    } else if (isIntegral(value)) {
        // Sent with scale 0 whatever the column's scale, leaving the conversion to Firebird: 5 for
        // a NUMERIC(10,2) is stored as 5.00.
        integer = true;
        bound.integer = value.toLongLong();
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        integer = false;
        bound.real = value.toDouble();
    } else {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first, so that long ones keep all their digits: "12" goes as an
        // integer, "12.5" fails here and goes as a double, "abc" or an empty text fails both and
        // raises.
        bound.integer = text.toLongLong(&ok);
        integer = ok;
        if (!ok)
            bound.real = text.toDouble(&ok);
        // Of the values that reach this branch, only a QString may be read as a number; other
        // types raise even if their text would parse.
        if (!ok || value.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The value \"%1\" of the parameter %2 is not a number.")
                            .arg(value.toString(), quoted(names_[position])));
    }
    bound.wire =
        integer ? Wire{SQL_INT64, sizeof(qint64), 0, 0, 0} : Wire{SQL_DOUBLE, sizeof(double), 0, 0, 0};
    return bound;
}

// Fills the Bound in place for the common pairs, text bytes into text or date parameters and
// numbers into numeric ones. Other pairs go through bindOne() and its checks. As the Bound is
// reused from row to row, each short way must set every member that write() reads for its form.
void InputMessage::bindRowValue(qsizetype position, const RowValues::Value &value, Bound &bound) const
{
    const Described &described = described_[position];
    switch (value.kind) {
    case RowValues::Kind::Big5:
        if (isText(described.type) || isDateOrTime(described.type)) {
            const bool text = isText(described.type);
            bound.wire = textWire(position, qsizetype(value.bytes.size()), text ? described.charSet : charSetNone,
                                  text ? described.length : dateTextRoom);
            bound.null = false;
            bound.from = TextFrom::Borrowed;
            // Points into the row's own bytes without a copy; they must stay put until
            // writeBound() at the end of the same bind().
            bound.bytes = value.bytes;
            return;
        }
        bound = bindOne(position, QByteArray::fromRawData(value.bytes.data(), qsizetype(value.bytes.size())));
        return;
    case RowValues::Kind::Number:
        if (isNumber(described.type)) {
            // A row's number goes as a double even into a whole-number column, so the form does
            // not depend on the value.
            bound.wire = {SQL_DOUBLE, sizeof(double), 0, 0, 0};
            bound.null = false;
            bound.real = value.number;
            return;
        }
        bound = bindOne(position, value.number);
        return;
    case RowValues::Kind::Text:
        bound = bindOne(position, value.text);
        return;
    case RowValues::Kind::Null:
        bound = bindOne(position, QVariant());
        return;
    }
}

void InputMessage::adopt(const QList<Wire> &wires)
{
    fb::Status status;
    fb::translated([&] {
        // The builder starts from the engine's description, and each field is then overridden with
        // the form chosen for its value.
        fb::Ref<Firebird::IMetadataBuilder> builder(describedMetadata_->getBuilder(status.get()));
        for (qsizetype i = 0; i < wires.size(); ++i) {
            const Wire &wire = wires[i];
            const unsigned index = static_cast<unsigned>(i);
            builder->setType(status.get(), index, wire.type);
            builder->setLength(status.get(), index, wire.length);
            builder->setCharSet(status.get(), index, wire.charSet);
            builder->setScale(status.get(), index, wire.scale);
            builder->setSubType(status.get(), index, wire.subType);
        }
        metadata_ = fb::Ref<Firebird::IMessageMetadata>(builder->getMetadata(status.get()));
        offsets_.clear();
        nullOffsets_.clear();
        for (qsizetype i = 0; i < wires.size(); ++i) {
            // The metadata decides where each value and its null flag lie, so the offsets are read
            // back rather than computed; one longer text can shift those behind it.
            offsets_.append(metadata_->getOffset(status.get(), static_cast<unsigned>(i)));
            nullOffsets_.append(metadata_->getNullOffset(status.get(), static_cast<unsigned>(i)));
        }
        buffer_.resize(metadata_->getMessageLength(status.get()));
    });
    // Set last, after the calls above have succeeded, because writeBound() takes wires_ for the
    // layout the buffer has.
    wires_ = wires;
}

void InputMessage::write(qsizetype position, const Bound &bound)
{
    unsigned char *const message = buffer_.data();
    // Firebird's null flag is a short: -1 for null, 0 for a value. Bytes left from an earlier row
    // may stay behind a null, as they are not read.
    store<short>(message + nullOffsets_[position], bound.null ? -1 : 0);
    if (bound.null)
        return;
    unsigned char *const at = message + offsets_[position];
    switch (bound.wire.type) {
    case SQL_VARYING:
        switch (bound.from) {
        case TextFrom::Plain:
            // A varying text is a two-byte length followed by its bytes, with no closing zero.
            // textWire() has refused anything over 32765 bytes, so the length fits.
            store<unsigned short>(at, static_cast<unsigned short>(bound.plainText.size()));
            // Only ASCII text comes this way, so the low byte holds the whole character.
            std::transform(bound.plainText.cbegin(), bound.plainText.cend(), at + sizeof(unsigned short),
                           [](QChar c) { return static_cast<unsigned char>(c.unicode()); });
            break;
        case TextFrom::Borrowed:
            store<unsigned short>(at, static_cast<unsigned short>(bound.bytes.size()));
            std::memcpy(at + sizeof(unsigned short), bound.bytes.data(), bound.bytes.size());
            break;
        case TextFrom::Owned:
            store<unsigned short>(at, static_cast<unsigned short>(bound.text.size()));
            std::memcpy(at + sizeof(unsigned short), bound.text.constData(), bound.text.size());
            break;
        }
        break;
    case SQL_INT64:
        store<qint64>(at, bound.integer);
        break;
    case SQL_DOUBLE:
        store<double>(at, bound.real);
        break;
    // Reached for a value given to an SQL_NULL parameter: the flag written above is the whole
    // message.
    default:
        break;
    }
}

} // namespace redeem::sql::detail
