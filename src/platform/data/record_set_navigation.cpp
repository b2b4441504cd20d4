// Cursor moves of a record set. Each move first finishes an edit under way
// (post when changed, cancel otherwise) and ends with the after-scroll handler.

#include "platform/data/record_set.h"

namespace redeem::data {

void RecordSet::moveTo(int row, bool bof, bool eof)
{
    current_ = row;
    bof_ = bof;
    eof_ = eof;
    notify(&RecordSet::cursorMoved, current_);
}

void RecordSet::first()
{
    checkBrowseMode();
    moveTo(isEmpty() ? -1 : 0, true, isEmpty());
    runHandler(handlers_.afterScroll);
}

void RecordSet::last()
{
    checkBrowseMode();
    fetchAllRows();
    moveTo(recordCount() - 1, isEmpty(), true);
    runHandler(handlers_.afterScroll);
}

void RecordSet::next()
{
    checkBrowseMode();
    // A step is tried only while the end is not yet known; a step that finds
    // no record stays put and marks the end.
    if (eof_)
        return;
    fetchRowsUpTo(current_ + 2);
    const bool atEnd = current_ + 1 >= recordCount();
    moveTo(atEnd ? current_ : current_ + 1, false, atEnd);
    runHandler(handlers_.afterScroll);
}

void RecordSet::prior()
{
    checkBrowseMode();
    if (bof_)
        return;
    const bool atStart = current_ <= 0;
    moveTo(atStart ? current_ : current_ - 1, atStart, false);
    runHandler(handlers_.afterScroll);
}

void RecordSet::setRecordNumber(int number)
{
    checkBrowseMode();
    if (number == recordNumber())
        return;
    fetchRowsUpTo(number);
    if (number < 1 || number > recordCount())
        fail(QStringLiteral("Record not found"));
    moveTo(number - 1, false, false);
    runHandler(handlers_.afterScroll);
}

Bookmark RecordSet::bookmark() const
{
    return Bookmark(currentId());
}

bool RecordSet::bookmarkValid(const Bookmark &bookmark) const
{
    return bookmark.isValid() && rowOf(bookmark.id_) >= 0;
}

void RecordSet::gotoBookmark(const Bookmark &bookmark)
{
    checkBrowseMode();
    const int row = bookmark.isValid() ? rowOf(bookmark.id_) : -1;
    if (row < 0)
        fail(QStringLiteral("Record not found"));
    moveTo(row, false, false);
    runHandler(handlers_.afterScroll);
}

bool RecordSet::locate(const QString &fieldName, const QVariant &value)
{
    checkBrowseMode();
    const int field = requireField(fieldName);
    const QVariant wanted = toFieldValue(fields_[field], value);
    // Rows not yet known are searched once the known ones are.
    for (int row = 0; row < recordCount() || (hasMoreRows() && fetchMoreRows(8192) > 0); ++row) {
        if (keyAt(row, field) == wanted) {
            moveTo(row, false, false);
            runHandler(handlers_.afterScroll);
            return true;
        }
    }
    return false;
}

} // namespace redeem::data
