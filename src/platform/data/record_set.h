#pragma once

#include "platform/data/bookmark.h"
#include "platform/data/calculated_record.h"
#include "platform/data/deferred_rows.h"
#include "platform/data/field.h"
#include "platform/data/packed_table.h"
#include "platform/data/packed_values.h"
#include "platform/data/record_list.h"
#include "platform/data/record_set_state.h"
#include "platform/data/record_table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace redeem::data {

class RecordSet;

// What a provider is asked to fetch: the statement text and its bound values.
struct ProviderCommand {
    QString text;
    QVariantMap parameters;
    // The fields the record set declares, in its order; none when it takes
    // the provider's. A provider may hand its rows laid out as these, with a
    // calculated field's place left null and columns no field names left out.
    QList<FieldDef> fields;
};

// The handlers a record set runs around its operations. An exception from a
// "before" handler or from the new-record handler stops the operation and
// reaches its caller; the set stays as it was.
struct RecordSetHandlers {
    using Handler = std::function<void(RecordSet &)>;
    Handler onNewRecord;
    Handler beforePost;
    Handler afterPost;
    Handler beforeDelete;
    Handler afterOpen;
    Handler afterScroll;
    // Works out the calculated fields of one record; runs again whenever the
    // record is read after any change to the set.
    std::function<void(CalculatedRecord &)> onCalcFields;
};

// An in-memory working copy of rows fetched through a provider, with a
// cursor, begin and end flags, an edit state, events and bookmarks. Every
// error it raises itself is a RecordSetError under the set's name; errors of
// its handlers pass through unchanged. Notices (signals) tell bound views
// what changed: within one operation the state notice comes first, then the
// data notices; "about to" notices come before the records change.
class RecordSet : public QObject {
    Q_OBJECT

  public:
    using Handler = RecordSetHandlers::Handler;
    // A provider may hand a RecordTable; the set keeps its rows packed.
    using Provider = std::function<PackedTable(const ProviderCommand &)>;

    // With no fields given, the set takes the provider's fields at each open.
    explicit RecordSet(const QString &name, const QList<FieldDef> &fields = {}, QObject *parent = nullptr);

    const QString &name() const { return name_; }
    const QList<FieldDef> &fields() const { return fields_; }
    // Position of a field, ignoring letter case; -1 when there is none.
    int fieldIndex(const QString &fieldName) const;

    void setProvider(Provider provider) { provider_ = std::move(provider); }
    // Takes effect at the next open or re-read.
    void setCommand(const QString &text, const QVariantMap &parameters = {});
    const ProviderCommand &command() const { return command_; }

    RecordSetHandlers &handlers() { return handlers_; }
    // Runs on every assignment of the field in edit or insert state, seeing
    // the new value; an exception restores the old value and reaches the
    // code that assigned.
    void setValidator(const QString &fieldName, Handler validator);

    // The rows after those the provider gives come through `rows` from the
    // next open or re-read on: their keys as far as a move, a count or a
    // search needs them, each row's values when first read. Until every key
    // is in, the set behaves as if it held every row: a move past the last
    // key in, the last record, a locate and a record number beyond take
    // the keys they need first.
    void setDeferredRows(DeferredRows rows);
    // Whether keys of further rows may still follow.
    bool hasMoreRows() const { return isOpen() && moreKeys_; }
    // Adds up to `count` of the rows that follow at the end, known by key
    // until read; returns how many came. Bound views hear them appended;
    // the cursor, the flags and the change count stay as they are.
    int fetchMoreRows(int count);

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool canModify() const { return !readOnly_; }

    RecordSetState state() const { return state_; }
    bool isOpen() const { return state_ != RecordSetState::Closed; }
    bool isEditing() const { return state_ == RecordSetState::Edit || state_ == RecordSetState::Insert; }
    bool isBof() const { return bof_; }
    bool isEof() const { return eof_; }
    bool isEmpty() const { return records_.empty(); }
    // Whether a field was assigned since the edit or insert began; the
    // new-record handler's defaults do not count.
    bool isModified() const { return modified_; }
    // Posts and deletes since the set was opened, re-read or emptied.
    int changeCount() const { return changeCount_; }
    bool hasChanges() const { return changeCount_ > 0; }
    // Records held, a new record being inserted included; 0 when closed.
    int recordCount() const { return int(records_.size()); }
    // 1-based position of the cursor; 0 when there is no record.
    int recordNumber() const { return current_ + 1; }

    // Fetches every row and puts the cursor on the first record; does
    // nothing when already open.
    void open();
    // Discards the working copy and its changes.
    void close();
    // Fetches the rows again, keeping the cursor's record number as far as
    // the new rows allow; refused while the copy holds posted or deleted records.
    void refresh();

    void first();
    void last();
    void next();
    void prior();
    // Moves the cursor to a 1-based record number, as a grid does.
    void setRecordNumber(int number);

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const;
    void gotoBookmark(const Bookmark &bookmark);
    // Moves to the first record whose field equals the value exactly.
    bool locate(const QString &fieldName, const QVariant &value);

    // A new record at the cursor / at the end; an edit under way is posted
    // first when a field was changed and cancelled otherwise.
    void insert();
    void append();
    // Edits the current record; does nothing while editing; starts a new
    // record on an empty set.
    void edit();
    // Runs the before-post handler, then checks required fields ("Field 'X'
    // must have a value", X being the label or else the name), stores the
    // record, returns to browsing and runs the after-post handler.
    void post();
    // Restores the record being edited or drops the new record; does
    // nothing while browsing.
    void cancel();
    // Deletes the current record; while inserting, drops the new record.
    void deleteRecord();
    // Removes every record without running any handler.
    void removeAll();
    // Adds ready-made records at the end in one step, each ending as if it
    // had been appended, filled in and posted: the change count grows by one
    // a record, the set stays browsing and the cursor rests on the last
    // record added. An edit under way is finished first, as append() does.
    // No handler, validator or record updater runs and each value is kept
    // exactly as written, so every value must already be what its field
    // would hold (see assignable()). Required fields are checked as a post
    // checks them: a record lacking one stops the append with its error, the
    // records before it added. Bound views hear each record inserted, or
    // nothing while the display is suspended.
    void appendRecords(std::vector<PackedValues> records);

    // Controls holding typed text that is not yet assigned register here:
    // before a post, and before another operation finishes the edit, they
    // assign it, since it belongs to the record. An error from an updater
    // stops that operation.
    void addRecordUpdater(const QObject *owner, std::function<void()> updater);
    void removeRecordUpdaters(const QObject *owner);

    // While suspended (calls nest), no notice reaches bound views; the last
    // resume sends one full reset.
    void suspendDisplay();
    void resumeDisplay();
    bool displaySuspended() const { return suspendCount_ > 0; }

    // Fields of the current record; no record reads as null.
    QVariant value(const QString &fieldName) const;
    QString asString(const QString &fieldName) const;
    double asFloat(const QString &fieldName) const;
    qint64 asInteger(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const;
    // Assigns a field of the current record in edit or insert state. Text
    // wider than the field's size in Big5 bytes is refused, not cut.
    void setValue(const QString &fieldName, const QVariant &value);
    // The value a field would hold after setValue(fieldName, value), with the
    // same checks of kind and width and the same errors; the record set is
    // left as it is. For records made ready for appendRecords().
    QVariant assignable(const QString &fieldName, const QVariant &value) const;
    void clearValue(const QString &fieldName) { setValue(fieldName, QVariant()); }

    // Any record by 0-based row and field position, for views; out of range
    // reads as null.
    QVariant valueAt(int row, int field) const;
    // Several fields of one record at once, in the order of `fields`.
    QList<QVariant> valuesAt(int row, const QList<int> &fields) const;
    // The stored fields of a record as it keeps them, by field position
    // (calculated fields read as null), for readers of many records that
    // want texts in their Big5 bytes; valid until the record set changes.
    const PackedValues &storedValuesAt(int row) const;

  signals:
    void stateChanged(redeem::data::RecordSetState oldState, redeem::data::RecordSetState newState);
    void recordsAboutToReset();
    void recordsReset();
    void recordAboutToBeInserted(int row);
    // Rows that were there all along came in at the end: nothing else changed.
    void recordsAboutToBeAppended(int first, int last);
    void recordsAppended(int first, int last);
    void recordInserted(int row);
    void recordAboutToBeRemoved(int row);
    void recordRemoved(int row);
    // field -1: the whole record.
    void recordChanged(int row, int field);
    void cursorMoved(int row);

  private:
    friend class CalculatedRecord;

    // Values of the calculated fields, worked out for `at`.
    struct Calculated {
        QList<QVariant> values;
        quint64 at = 0;
    };
    using Record = RecordList::Record;
    using Records = RecordList::Records;

    [[noreturn]] void fail(const QString &text) const;
    int requireField(const QString &fieldName) const;
    QVariant toFieldValue(const FieldDef &field, const QVariant &value) const;
    QVariant assignableValue(const FieldDef &field, const QVariant &value) const;
    // The records of the rows; `arena` keeps their blocks when they are
    // taken as they lie.
    Records recordsFrom(PackedTable table, const QList<FieldDef> &fields,
                        std::shared_ptr<PackedArena> &arena);
    PackedTable fetch();
    void useFields(const QList<FieldDef> &fields);
    void checkActive() const;
    void checkBrowseMode();
    void updateRecord();
    void checkCanModify() const;
    void checkRequiredFields() const;
    // The first required field that `values` leaves null; none: nullptr.
    const FieldDef *missingRequiredField(const PackedValues &values) const;
    [[noreturn]] void failMissing(const FieldDef &field) const;
    void runHandler(const Handler &handler);
    void ensureCalculated(int row) const;
    // Reads the values of the rows around `row` known by key alone.
    void ensureLoaded(int row) const;
    // Adds up to `count` rows of the keys that follow to `records`, laid
    // out as `fields`; returns how many came.
    int appendKeys(RecordList &records, int count, const QList<FieldDef> &fields);
    // Takes keys until `rows` records are held or none follow.
    void fetchRowsUpTo(int rows);
    void fetchAllRows();
    // The key of a record, read without its values where it is known by key.
    QVariant keyAt(int row, int field) const;
    // Any change may alter calculated values, so all are worked out again.
    void invalidateCalculated() { ++dataVersion_; }
    // Bound views hear nothing while the display is suspended.
    template <typename... Args, typename... Values>
    void notify(void (RecordSet::*signal)(Args...), Values... values)
    {
        if (suspendCount_ == 0)
            (this->*signal)(values...);
    }

    void setState(RecordSetState state);
    void moveTo(int row, bool bof, bool eof);
    void startNewRecord(bool atEnd);
    void dropNewRecord();
    void replaceRecords(RecordList records, int current);
    int rowOf(quint64 id) const;
    quint64 currentId() const { return current_ < 0 ? 0 : records_.idAt(current_); }

    QString name_;
    QList<FieldDef> definedFields_;
    QList<FieldDef> fields_;
    QHash<QString, int> fieldPositions_;
    Provider provider_;
    ProviderCommand command_;
    RecordSetHandlers handlers_;
    QHash<QString, Handler> validators_;
    QList<std::pair<const QObject *, std::function<void()>>> recordUpdaters_;
    bool readOnly_ = false;

    // The blocks of the records of the last read; records made or changed
    // since lie apart. Declared first, so that it goes after them.
    std::shared_ptr<PackedArena> arena_;
    // Mutable: a row known by key takes its values when first read.
    mutable RecordList records_;
    DeferredRows deferred_;
    bool moreKeys_ = false;
    // The calculated fields of the records read so far, by record id: few
    // records have theirs read (a grid reads the rows it shows).
    mutable std::unordered_map<quint64, Calculated> calculated_;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    RecordSetState state_ = RecordSetState::Closed;
    bool modified_ = false;
    PackedValues valuesBeforeEdit_;
    quint64 currentBeforeInsert_ = 0;
    int changeCount_ = 0;
    quint64 nextId_ = 1;
    quint64 dataVersion_ = 1;
    int suspendCount_ = 0;
    RecordSetState stateWhenSuspended_ = RecordSetState::Closed;
};

} // namespace redeem::data
