/*
 * Times the bare statements behind four window tasks through `RawClient`, as a floor for the
 * module's own times. A `FloorPlan` carries the expected row counts and the parameters, and can
 * pass through a file so that another process runs the same tasks. `FloorTasks::seconds` runs one
 * task by its kind: opening uses a fresh client, the others share `kept_`. `expect` checks row
 * counts inside the timed work, so a wrong count throws instead of giving a time.
 */
#include "floor_tasks.h"

#include "bench_data.h"
#include "raw_client.h"

#include <QDataStream>
#include <QFile>

#include <chrono>
#include <stdexcept>

namespace redeem::bench {
namespace {

// The statements the window runs, as its record sets and its save run them.
const char *const headerQuery = "select * from REDEEM_MASTER order by MASTERBILLID";
const char *const linesQuery = "select * from REDEEM_SUB where MASTERBILLID = ?";
const char *const departmentQuery = "select * from ACC_DEPART";
// Which saving of a document the window shows: asked at every move.
const char *const versionQuery = "select RDB$RECORD_VERSION as WRITTEN_BY, M.* from REDEEM_MASTER M "
                                 "where M.MASTERBILLID = ?";
// The window's own selection, marks of held cheques included.
const char *const candidateQuery =
    "select CHKPAY.*, (select min(S.MASTERBILLID || '') from REDEEM_SUB S "
    "where S.CHK_ID = cast(CHKPAY.ID as varchar(20)) and S.CHECKED starting with 'T' "
    "and S.MASTERBILLID <> ?) as CASHED_IN "
    "from CHKPAY where ACNT_ID = ? and ADVDATE <= ? and CHK_TYPE = '0' order by ID";
// What the window shows of a header once its account is chosen: the
// department's name and the voucher made of the document, if any.
const char *const departmentNameQuery = "select DEP_NAME from ACC_DEPART where DEP_NO = ?";
const char *const voucherQuery = "select * from ACC_MAIN where SOURCE_ID = ? and SOURCE_FLAG = 'S'";
// What a save asks before it writes: which of the account's notes other
// documents hold ticked.
const char *const heldQuery = "select S.CHK_ID || '', min(S.MASTERBILLID || '') from CHKPAY C "
                              "join REDEEM_SUB S on S.CHK_ID = cast(C.ID as varchar(20)) "
                              "where C.ACNT_ID = ? and S.CHECKED starting with 'T' "
                              "and S.MASTERBILLID <> ? group by 1";
// Thirteen placeholders: a ticked row of the plan must hold the last twelve values in this order,
// and `seconds` puts the document number in front.
const char *const lineInsert =
    "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, PROVIDER_ID, PROVIDER_NAME, "
    "EXPDATE, ADVDATE, AMOUNT, MONEY_ID, RATE, CURRAMT, REMARK, KEYINTIME, CHECKED) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Generated documents have numbers made only of digits, so this prefix picks out the floor's own
// lines.
const char *const floorLinesDelete = "delete from REDEEM_SUB where MASTERBILLID starting with 'RAW'";
// Read once deleted, so that the engine clears them away before the next
// save rather than during it.
const char *const floorLinesLeft = "select count(*) from REDEEM_SUB where MASTERBILLID starting with 'RAW'";

// Must stand in the order of FloorTask's values, since `taskName` and `taskNamed` convert between
// the two by index.
const char *const names[] = {"open", "last", "select", "save"};

// Throws on a mismatch, for example "floor: headers: 99 rows, not 100".
void expect(qint64 rows, qint64 wanted, const char *what)
{
    if (rows != wanted)
        throw std::runtime_error(std::string("floor: ") + what + ": " + std::to_string(rows) + " rows, not " +
                                 std::to_string(wanted));
}

template <typename Work> double timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void FloorPlan::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QDataStream out(&file);
    // The fields are stored without names, so `read` must take them in this same order and with
    // the same types.
    out << documents << firstDocument << lastDocument << lastDocumentLines << candidates << ticked;
}

FloorPlan FloorPlan::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QDataStream in(&file);
    FloorPlan plan;
    in >> plan.documents >> plan.firstDocument >> plan.lastDocument >> plan.lastDocumentLines >>
        plan.candidates >> plan.ticked;
    // A file cut short shows up only here, because the stream sets a status and does not throw.
    if (in.status() != QDataStream::Ok)
        throw std::runtime_error("broken plan " + path.toStdString());
    return plan;
}

const char *taskName(FloorTask task)
{
    return names[int(task)];
}

FloorTask taskNamed(const QByteArray &name)
{
    // The match is exact, so "Open" or a name with a trailing space is refused.
    for (int task = 0; task < int(std::size(names)); ++task)
        if (name == names[task])
            return FloorTask(task);
    throw std::runtime_error("no floor task " + name.toStdString());
}

FloorTasks::FloorTasks(const sql::ConnectionParams &params, FloorPlan plan)
    : params_(params), plan_(std::move(plan))
{
}

// Defined here, where RawClient is a complete type, as destroying `kept_` needs.
FloorTasks::~FloorTasks() = default;

double FloorTasks::seconds(FloorTask task)
{
    if (task == FloorTask::Open)
        return timed([&] {
            // The client lives inside the timed work, so creating and destroying it are measured
            // along with the queries.
            RawClient raw(params_);
            expect(raw.fetchAll(headerQuery), plan_.documents, "headers");
            raw.fetchAll(linesQuery, {plan_.firstDocument});
            expect(raw.fetchAll(versionQuery, {plan_.firstDocument}), 1, "first header");
            raw.fetchAll(departmentQuery);
        });
    // Made before the clock starts, so that the first of the other tasks does not pay for
    // attaching.
    if (!kept_)
        kept_ = std::make_unique<RawClient>(params_);
    RawClient &raw = *kept_;
    switch (task) {
    case FloorTask::Last:
        return timed([&] {
            expect(raw.fetchAll(linesQuery, {plan_.lastDocument}), plan_.lastDocumentLines, "last lines");
            expect(raw.fetchAll(versionQuery, {plan_.lastDocument}), 1, "last header");
        });
    case FloorTask::Select:
        return timed([&] {
            // The values follow the order of the question marks, where the document number in the
            // inner select comes first. No generated document has this number, so the `<>` leaves
            // none of them out.
            expect(raw.fetchAll(candidateQuery,
                                {QByteArray("20310630xxxx"), benchAccount.toLatin1(), cashingDate.toLatin1()}),
                   plan_.candidates, "candidates");
            expect(raw.fetchAll(departmentNameQuery, {QByteArray("D1")}), 1, "department");
            raw.fetchAll(voucherQuery, {QByteArray("20310630xxxx")});
        });
    default: {
        // Each save gets a number of its own: RAW1, then RAW2 and so on.
        const QByteArray number = "RAW" + QByteArray::number(++saves_);
        // A copy, since `plan_.ticked` must stay without a number for the next save.
        QList<QList<QVariant>> rows = plan_.ticked;
        for (QList<QVariant> &row : rows)
            row.prepend(number);
        const double seconds = timed([&] {
            // Ticked lines left from an earlier save would be found here as held by another
            // document, which is why they are deleted after each one.
            expect(raw.fetchAll(heldQuery, {benchAccount.toLatin1(), number}), 0, "notes held elsewhere");
            raw.insertAll(lineInsert, rows);
        });
        // Clearing up is outside the timed work. The single empty list stands for one run of a
        // statement without parameters.
        raw.insertAll(floorLinesDelete, {{}});
        raw.fetchAll(floorLinesLeft);
        return seconds;
    }
    }
}

} // namespace redeem::bench
