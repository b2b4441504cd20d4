/*
 * Lays a record table out as text in three passes: every value becomes a string, each column's
 * width is taken from its widest string, and the strings are padded and joined with two blanks.
 * The rule is made in the second pass, since its dashes depend on the widths.
 */
#include "admin/record_table_printer.h"

#include "admin/display_width.h"

#include <QLocale>

#include <algorithm>

namespace redeem::admin {
namespace {

QString cellText(const QVariant &value, data::FieldKind kind)
{
    if (!value.isValid())
        return {};
    // The shortest form that reads back as the same double, so 0.1 prints as 0.1 and not with its
    // rounding digits.
    if (kind == data::FieldKind::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

QString padded(const QString &text, int width, bool alignRight)
{
    const QString blanks(std::max(0, width - displayWidth(text)), u' ');
    return alignRight ? blanks + text : text + blanks;
}

} // namespace

QString formatRecordTable(const data::RecordTable &table)
{
    QList<QStringList> lines{{}, {}};
    for (const data::FieldDef &field : table.fields)
        lines[0].append(field.name);
    for (const QList<QVariant> &row : table.rows) {
        QStringList cells;
        for (qsizetype f = 0; f < table.fields.size(); ++f)
            cells.append(cellText(row.value(f), table.fields[f].kind));
        lines.append(cells);
    }

    QList<int> widths;
    for (qsizetype f = 0; f < table.fields.size(); ++f) {
        int width = 0;
        // The rule line has no cell for this column yet; value() then gives an empty text of width
        // 0, so it doesn't affect the maximum.
        for (const QStringList &line : lines)
            width = std::max(width, displayWidth(line.value(f)));
        widths.append(width);
        lines[1].append(QString(width, u'-'));
    }

    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        for (qsizetype f = 0; f < line.size(); ++f)
            cells.append(padded(line[f], widths[f], table.fields[f].kind != data::FieldKind::Text));
        // No blanks at the end of a line: the last column is padded for nothing.
        QString joined = cells.join(QStringLiteral("  "));
        // This also drops blanks that end the last cell's own text.
        while (joined.endsWith(u' '))
            joined.chop(1);
        text += joined + u'\n';
    }
    return text;
}

} // namespace redeem::admin
