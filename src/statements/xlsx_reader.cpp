/*
 * Reads one sheet of a zipped XML workbook in a single forward pass and passes its rows to
 * ProfileRows, which builds the statement. The sheet's part is found first, by way of the
 * workbook's sheet list and its relations; then the shared strings are loaded, and last the sheet
 * is streamed. Cells are gathered in a list that is emptied at each row's start and handed on at
 * its end. All parts are read through the one open zip, one after another.
 */
#include "statements/profile_rows.h"
#include "statements/spreadsheet_reader.h"
#include "statements/statement_errors.h"

#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

#include <memory>

namespace redeem::statements {
namespace {

class XlsxReader {
  public:
    XlsxReader(const QString &path, const CsvProfile &profile, const ReadProgress &progress)
        : path_(path), profile_(profile), progress_(progress), zip_(path)
    {
    }

    Statement read()
    {
        if (!zip_.open(QuaZip::mdUnzip))
            fail(QStringLiteral("不是 Excel 活頁簿 (.xlsx)"));
        const QString sheet = sheetPart();
        // Must come before the sheet is read, because a cell of type "s" holds only an index into
        // this list.
        readSharedStrings();
        ProfileRows rows(profile_, path_, true);
        Part part(zip_, sheet);
        if (!part.open())
            fail(QStringLiteral("活頁簿缺少工作表 %1").arg(sheet));
        QXmlStreamReader xml(&part);
        int row = 0;
        QList<Cell> cells;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // The row is handed on at its end tag, when its cells are complete. With three header
            // lines, the first row added is number 4.
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
                if (row > profile_.headerLines)
                    rows.add(row, cells);
                // Progress is given in bytes of the part, as the number of rows is not known
                // before the end.
                if (progress_ && row % progressStep == 0)
                    progress_(part.pos(), part.size());
            } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row")) {
                // A row's number may be left out when it follows the one before.
                const int numbered = xml.attributes().value(QLatin1String("r")).toInt();
                // A missing number reads as 0. After row 5, an unnumbered row thus becomes 6,
                // while a row numbered 9 jumps there and the rows between are not added.
                row = numbered > 0 ? numbered : row + 1;
                cells.clear();
            } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
                readCell(xml, cells);
            }
        }
        // The loop also ends on malformed or cut-off XML, so without this test a partly read sheet
        // would pass as a whole one.
        if (xml.hasError())
            fail(QStringLiteral("工作表無法讀出: %1").arg(xml.errorString()));
        return rows.finish();
    }

  private:
    // One part of the zip, read as a stream.
    class Part : public QuaZipFile {
      public:
        // Choosing the part moves the zip's current file, which open() then uses, so a Part must
        // be opened before another is constructed on the same zip.
        Part(QuaZip &zip, const QString &name) : QuaZipFile(&zip) { found_ = zip.setCurrentFile(name); }
        bool open() { return found_ && QuaZipFile::open(QIODevice::ReadOnly); }

      private:
        bool found_ = false;
    };

    [[noreturn]] void fail(const QString &problem) const { throw StatementError(path_, problem); }

    // The profile's sheet: the workbook lists the sheets in their order,
    // each with the relation that names its part.
    QString sheetPart()
    {
        QString relation;
        {
            // The inner block closes this part before the relations are opened, since a QuaZip
            // archive has one current file at a time.
            Part workbook(zip_, QStringLiteral("xl/workbook.xml"));
            if (!workbook.open())
                fail(QStringLiteral("不是 Excel 活頁簿 (.xlsx)"));
            QXmlStreamReader xml(&workbook);
            int index = 0;
            while (!xml.atEnd()) {
                // The counter rises only on sheet elements, because && stops at the first false
                // test; for sheet 2 the loop acts on the second one.
                if (xml.readNext() == QXmlStreamReader::StartElement &&
                    xml.name() == QLatin1String("sheet") && ++index == profile_.sheet) {
                    // The name is compared without its namespace prefix, so "r:id" matches
                    // whatever prefix the file declares, while "sheetId" does not.
                    for (const QXmlStreamAttribute &attribute : xml.attributes())
                        if (attribute.name() == QLatin1String("id"))
                            relation = attribute.value().toString();
                    break;
                }
            }
            if (relation.isEmpty())
                fail(QStringLiteral("活頁簿沒有第 %1 個工作表").arg(profile_.sheet));
        }
        Part relations(zip_, QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!relations.open())
            fail(QStringLiteral("不是 Excel 活頁簿 (.xlsx)"));
        QXmlStreamReader xml(&relations);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relation) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash counts from the root of the zip, others from xl/:
                // "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" both give
                // "xl/worksheets/sheet2.xml".
                return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
        fail(QStringLiteral("活頁簿沒有第 %1 個工作表").arg(profile_.sheet));
    }

    void readSharedStrings()
    {
        Part strings(zip_, QStringLiteral("xl/sharedStrings.xml"));
        if (!strings.open())
            return; // a workbook of numbers only
        QXmlStreamReader xml(&strings);
        while (!xml.atEnd()) {
            // Each si adds one entry, even an empty one, as cells refer to strings by position.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                sharedStrings_ << text(xml);
        }
    }

    // The text of an element's runs (t, or r/t), leaving out the phonetic
    // guides (rPh).
    static QString text(QXmlStreamReader &xml)
    {
        QString text;
        // Counts the open elements below the starting one. For si/r/t, r raises it to 1, t is
        // consumed whole, the end of r lowers it to 0, and the end of si stops the loop. The
        // reader is left on that end tag, where the callers' loops carry on.
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && depth-- == 0)
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("t")) {
                text += xml.readElementText();
            } else if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
            } else {
                ++depth;
                continue;
            }
        }
        return text;
    }

    static int columnOf(QStringView reference)
    {
        int column = 0;
        for (const QChar character : reference) {
            if (!character.isLetter())
                break;
            // Letters are digits of base 26 running from 1 to 26: "AB12" gives 1, then 1 * 26 + 2
            // = 28. A reference without letters gives 0.
            column = column * 26 + (character.toUpper().unicode() - 'A' + 1);
        }
        return column;
    }

    void readCell(QXmlStreamReader &xml, QList<Cell> &cells) const
    {
        const int column = columnOf(xml.attributes().value(QLatin1String("r")));
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                inlineText = text(xml);
            else
                xml.skipCurrentElement();
        }
        Cell cell;
        // An index past the end of the list gives an empty text.
        if (type == QLatin1String("s"))
            cell.text = sharedStrings_.value(value.toInt());
        else if (type == QLatin1String("inlineStr"))
            cell.text = inlineText;
        else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("b"))
            cell.text = value;
        else {
            cell.text = value;
            // A cell that has only a style and no value is left as empty text, not taken for a
            // number.
            cell.number = !value.isEmpty();
        }
        if (column < 1)
            return;
        // A sheet may leave out empty cells. If D follows A, the list grows from one cell to four,
        // and D lands at index 3.
        while (cells.size() < column)
            cells.append(Cell());
        cells[column - 1] = cell;
    }

    QString path_;
    CsvProfile profile_;
    // Held by reference, so the caller's object must outlive the reader; readXlsx keeps the reader
    // only for its one call.
    const ReadProgress &progress_;
    QuaZip zip_;
    QStringList sharedStrings_;
};

} // namespace

Statement readXlsx(const QString &path, const CsvProfile &profile, const ReadProgress &progress)
{
    return XlsxReader(path, profile, progress).read();
}

} // namespace redeem::statements
