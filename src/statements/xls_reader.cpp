/*
 * Reads one sheet of a binary Excel workbook through FreeXL and passes its rows to ProfileRows,
 * which builds the statement. The workbook is opened and the sheet checked and selected before a
 * cell is read, since FreeXL reads from the active sheet. Each value becomes a Cell of text and a
 * flag telling whether it is a number.
 */
#include "statements/profile_rows.h"
#include "statements/spreadsheet_reader.h"
#include "statements/statement_errors.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <freexl.h>

namespace redeem::statements {
namespace {

// A workbook opened by FreeXL, closed with it.
class Workbook {
  public:
    explicit Workbook(const QString &path)
        : opened_(freexl_open(QFile::encodeName(path).constData(), &handle_))
    {
    }
    ~Workbook() { freexl_close(handle_); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    bool isOpen() const { return opened_ == FREEXL_OK; }
    const void *handle() const { return handle_; }

  private:
    // Must stay declared before opened_: members are initialised in this order, and freexl_open,
    // run for opened_, writes the handle here. The other way round, nullptr would overwrite it.
    const void *handle_ = nullptr;
    int opened_;
};

Cell cellOf(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return {QString::number(value.value.int_value), true};
    case FREEXL_CELL_DOUBLE:
        // Seventeen significant digits give back the stored double.
        return {QLocale::c().toString(value.value.double_value, 'g', 17), true};
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        // FreeXL writes a date cell as "YYYY-MM-DD"; it is given on as the
        // serial number a spreadsheet stores.
        const QDate date =
            QDate::fromString(QString::fromLatin1(value.value.text_value).left(10), Qt::ISODate);
        // Day 0 is 1899-12-30, so 2026-12-18 gives 46374. A time of day was cut off with left(10).
        return {QString::number(QDate(1899, 12, 30).daysTo(date)), true};
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return {QString::fromUtf8(value.value.text_value), false};
    default:
        return {};
    }
}

} // namespace

Statement readXls(const QString &path, const CsvProfile &profile, const ReadProgress &progress)
{
    Workbook workbook(path);
    if (!workbook.isOpen())
        throw StatementError(path, QStringLiteral("不是 Excel 活頁簿 (.xls)"));
    unsigned int sheets = 0;
    // A sheet number of 0 must be refused here, or the subtraction below would wrap round.
    if (freexl_get_info(workbook.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK ||
        profile.sheet < 1 || unsigned(profile.sheet) > sheets)
        throw StatementError(path, QStringLiteral("活頁簿沒有第 %1 個工作表").arg(profile.sheet));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(workbook.handle(), unsigned(profile.sheet - 1)) != FREEXL_OK ||
        freexl_worksheet_dimensions(workbook.handle(), &rowCount, &columnCount) != FREEXL_OK)
        throw StatementError(path, QStringLiteral("第 %1 個工作表無法讀出").arg(profile.sheet));
    ProfileRows rows(profile, path, true);
    // FreeXL counts rows from 0, so with three header lines the first row read is index 3,
    // reported as row 4.
    for (unsigned int row = unsigned(std::max(0, profile.headerLines)); row < rowCount; ++row) {
        if (progress && row % progressStep == 0)
            progress(row, rowCount);
        QList<Cell> cells;
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue value;
            // A cell that cannot be read still takes its place, so that later columns keep their
            // positions.
            cells << (freexl_get_cell_value(workbook.handle(), row, column, &value) == FREEXL_OK
                          ? cellOf(value)
                          : Cell());
        }
        rows.add(int(row + 1), cells);
    }
    return rows.finish();
}

} // namespace redeem::statements
