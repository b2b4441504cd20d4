/*
 * Splits a settings file into lines and decodes each from Big5 to classify it, keeping the
 * original bytes beside the decoded name and value. Lookups scan these lines in order, so the
 * first section or key of a name wins. withValue() leaves the document as it is and returns the
 * bytes of a new file, in which the lines it does not set are copied from their original bytes
 * rather than encoded again.
 */
#include "platform/settings/ini_document.h"

#include "platform/error.h"
#include "platform/settings/blank_text.h"
#include "platform/text/big5.h"

namespace redeem::settings {
namespace {

// Section and key names are ASCII; only ASCII letters fold, as on the
// systems whose files these are.
bool sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A name that would read back differently (or not at all) must not be written.
void checkWritable(const QString &section, const QString &key, const QString &value, const QString &where)
{
    // parseLine() trims names, so one with blanks at its edges would not be found again under the
    // same spelling.
    const bool sectionOk =
        !section.isEmpty() && !hasLineBreak(section) && trimmedBlanks(section).size() == section.size();
    // A key "a=b" would read back as the key "a", and a leading ';' or '[' would make the line a
    // comment or a section.
    const bool keyOk = !key.isEmpty() && !hasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u';') &&
                       !key.startsWith(u'[') && trimmedBlanks(key).size() == key.size();
    if (!sectionOk || !keyOk)
        throw Error(QStringLiteral("%1: the key \"%2\" of the section \"%3\" cannot be written")
                        .arg(where, key, section));
    // The rest of such a value would become a line of its own and could pass for another key or
    // section.
    if (hasLineBreak(value))
        throw Error(QStringLiteral("%1: the value of \"%2\" cannot hold a line break").arg(where, key));
}

} // namespace

IniDocument::IniDocument(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        // A last line without a newline runs to the end of the bytes and gets an empty ending.
        // Content and ending of the lines, joined in order, thus give the input back: "a=1\r\nb=2"
        // is "a=1" with "\r\n", then "b=2" with nothing.
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        QByteArray content = bytes.mid(start, end - start);
        QByteArray ending;
        if (content.endsWith("\r\n"))
            ending = "\r\n";
        else if (content.endsWith('\n'))
            ending = "\n";
        content.chop(ending.size());
        lines_.append(parseLine(content, ending));
        start = end;
    }
}

IniDocument::Line IniDocument::parseLine(const QByteArray &content, const QByteArray &ending)
{
    Line line;
    line.content = content;
    line.ending = ending;
    const QString text = big5::decode(content);
    const QStringView trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty()) {
        line.kind = LineKind::Blank;
    } else if (trimmed.front() == u';') {
        line.kind = LineKind::Comment;
    } else if (trimmed.front() == u'[') {
        // The last ']' closes the name, so "[a]b] x" names the section "a]b" and what follows is
        // ignored. Without a ']' the line is not searched for '=' either.
        const qsizetype close = trimmed.lastIndexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = trimmedBlanks(trimmed.sliced(1, close - 1)).toString();
        }
    } else if (const qsizetype equals = trimmed.indexOf(u'='); equals >= 0) {
        line.kind = LineKind::Key;
        line.name = trimmedBlanks(trimmed.first(equals)).toString();
        line.value = trimmedBlanks(trimmed.sliced(equals + 1)).toString();
        // '=' is never the second byte of a Big5 character, so the first '='
        // byte is the separator; the blanks after it stay with the name.
        qsizetype offset = content.indexOf('=') + 1;
        while (offset < content.size() && (content[offset] == ' ' || content[offset] == '\t'))
            ++offset;
        // For "Size = 12" the '=' is byte 5 and the offset becomes 7, so withValue() keeps "Size =
        // " and replaces the rest.
        line.valueOffset = offset;
    }
    return line;
}

qsizetype IniDocument::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Section && sameName(lines_[i].name, section))
            return i;
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::Section)
        ++i;
    // The index is one past the section's last line: the next header, or the line count for the
    // last section.
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, const QString &key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::Key && sameName(lines_[i].name, key))
            return i;
    return -1;
}

// New lines follow the file's own convention; a new file gets the platform's.
QByteArray IniDocument::lineEnding() const
{
    // The first line that has an ending decides, even in a file of mixed endings.
    for (const Line &line : lines_)
        if (!line.ending.isEmpty())
            return line.ending;
    return "\n";
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    const qsizetype line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return std::nullopt;
    return lines_[line].value;
}

QByteArray IniDocument::withValue(const QString &section, const QString &key, const QString &value,
                                  const QString &where) const
{
    checkWritable(section, key, value, where);
    const QByteArray eol = lineEnding();
    const QByteArray valueBytes = big5::encode(value, where);
    const QByteArray keyLine = big5::encode(key, where) + '=' + valueBytes + eol;

    const qsizetype header = findSection(section);
    // Stays -1 when the section or the key is missing, which matches no index in the loop below.
    const qsizetype existing = header < 0 ? -1 : findKey(header, key);
    // A missing key goes after the last line of its section that holds
    // something, so blank lines and comments before the next section stay there.
    qsizetype anchor = -1;
    if (header >= 0 && existing < 0) {
        // Starting from the header puts the key right under it when the section holds nothing
        // else. With "[A]", "a=1", a blank line and "[B]", the anchor is the line "a=1".
        anchor = header;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (lines_[i].kind != LineKind::Blank && lines_[i].kind != LineKind::Comment)
                anchor = i;
    }

    QByteArray bytes;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        if (i == existing) {
            // The key keeps its spelling and spacing, and the line its own ending, even where that
            // differs from eol.
            bytes += line.content.left(line.valueOffset) + valueBytes + line.ending;
            continue;
        }
        // If the anchor is an unterminated last line, a line break goes in first, or the new key
        // would run on from it.
        bytes += line.content + line.ending;
        if (i == anchor)
            bytes += (line.ending.isEmpty() ? eol : QByteArray()) + keyLine;
    }
    // A missing section is added at the end of the file. For an empty document the result is just
    // the header and the key line.
    if (header < 0) {
        if (!lines_.isEmpty() && lines_.back().ending.isEmpty())
            bytes += eol;
        bytes += '[' + big5::encode(section, where) + ']' + eol + keyLine;
    }
    return bytes;
}

} // namespace redeem::settings
