// Clerks saving at the same moment on one Firebird server: each clerk is a
// thread with its own two attachments, as two windows would have, going
// through the real save path.

#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"

#include <QDate>
#include <QSet>
#include <barrier>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace redeem::cashing {
namespace {

using data::RecordSet;

// Two threads save documents into one throwaway database, and the tests then check that the
// counter table and the saved rows show no number lost or given twice. SetUp builds the tables,
// runClerks gives each thread its own Clerk and gathers what went wrong, and the fixture's
// separate connection reads the result after the threads are joined. This constant sizes both the
// thread list and each test's barrier. The two must agree, or a barrier would wait for an arrival
// that never comes.
constexpr int clerks = 2;

// One clerk's window: the record sets and the rules on two attachments.
class Clerk {
  public:
    // The callables capture `this`, so a Clerk has to stay at one address for its whole life. Both
    // fetch connection2_ only when called.
    explicit Clerk(const sql::ConnectionParams &params)
        : connection1_(params), connection2_(params), sets_(connection1_),
          numbering_(sets_, [this]() -> sql::Connection & { return connection2_; }),
          saving_(
              sets_, connection1_, [this]() -> sql::Connection & { return connection2_; }, numbering_, boxes_)
    {
        sets_.open();
    }

    // A new document of one ticked note, saved; its number, or none when
    // the save raised.
    QString saveDocument(const QString &date, int note)
    {
        // A failed save is noted and the clerk goes on with the next document; an exception let
        // through would end all its remaining work.
        try {
            return trySaveDocument(date, note);
        } catch (const std::exception &error) {
            problems_ << QString::fromUtf8(error.what());
            // Gives up the half-made header, so the next document does not start on top of it.
            sets_.CDS_RedeemMaster().cancel();
            return {};
        }
    }

    // A new document given `date`, then cancelled.
    void startDocument(const QString &date)
    {
        RecordSet &master = sets_.CDS_RedeemMaster();
        try {
            master.insert();
            // Assigning the date to a header in insert state is what makes the date's counter row;
            // no post is needed.
            master.setValue(QStringLiteral("BILL_DATE"), date);
        } catch (const std::exception &error) {
            problems_ << QString::fromUtf8(error.what());
        }
        // Stands outside the try so that the header is given up whether or not the date was
        // accepted.
        master.cancel();
    }

    const QStringList &problems() const { return problems_; }
    const test::RecordingMessageBoxes &boxes() const { return boxes_; }

  private:
    // Fills in header and line under the placeholder number "xxxx", then posts. The real number
    // exists only after the header's post.
    QString trySaveDocument(const QString &date, int note)
    {
        RecordSet &master = sets_.CDS_RedeemMaster();
        RecordSet &lines = sets_.CDS_RedeemSub();
        master.insert();
        master.setValue(QStringLiteral("BILL_DATE"), date);
        master.setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("xxxx"));
        master.setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        lines.removeAll();
        lines.append();
        lines.setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("xxxx"));
        lines.setValue(QStringLiteral("CHK_ID"), QString::number(note));
        lines.setValue(QStringLiteral("EXPDATE"), date);
        lines.setValue(QStringLiteral("ADVDATE"), date);
        lines.setValue(QStringLiteral("CURRAMT"), 10.0);
        lines.setValue(QStringLiteral("CHECKED"), QStringLiteral("T"));
        // The line is posted before the header, because the header's post sets off the save and
        // the line has to be in the set by then.
        lines.post();
        master.setValue(QStringLiteral("TOTAL_CURRAMT"), 10.0);
        master.post();
        // Read back after the post, when the placeholder has given way to the number handed out.
        return master.asString(QStringLiteral("MASTERBILLID"));
    }

    // Declaration order matters: the attachments and boxes_ are built before the sets and rules
    // that are given them, and destroyed after them.
    sql::Connection connection1_;
    sql::Connection connection2_;
    test::RecordingMessageBoxes boxes_;
    DocumentRecordSets sets_;
    DocumentNumbering numbering_;
    DocumentSaving saving_;
    QStringList problems_;
};

class ClerksAtOnce : public testsupport::PrivateServerTest {
  protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before server() is used.
        if (IsSkipped() || HasFailure())
            return;
        database = std::make_unique<testsupport::ThrowawayDatabase>(server());
        schema::createModuleTables(database->params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database->params());
        // Every saved document names this account. 200 documents of 10.0 come to 2,000, small
        // beside 1e9.
        connection->execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT) values ('A1', 1e9)"));
    }

    // Runs `work` as every clerk at once, the clerks meeting at `meeting`;
    // what went wrong. A clerk who cannot start leaves the meetings, so the
    // other does not wait for ever.
    QStringList runClerks(std::barrier<> &meeting, const std::function<void(Clerk &, int)> &work)
    {
        // `problems` and `guard` are captured by reference, so they must outlive the threads; the
        // joins below see to that.
        QStringList problems;
        std::mutex guard;
        std::vector<std::thread> threads;
        for (int index = 0; index < clerks; ++index)
            threads.emplace_back([&, index] {
                try {
                    // Built inside the thread and the try: a failed attachment becomes a reported
                    // problem, where an exception leaving a thread would end the whole program.
                    Clerk clerk(database->params());
                    work(clerk, index);
                    const QStringList shown = clerk.problems() + clerk.boxes().warnings;
                    const std::lock_guard lock(guard);
                    problems += shown;
                } catch (const std::exception &error) {
                    // Lowers the expected arrivals for this meeting and all later ones. With two
                    // clerks, one dropping out lets the other pass alone.
                    meeting.arrive_and_drop();
                    const std::lock_guard lock(guard);
                    problems << QString::fromUtf8(error.what());
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        return problems;
    }

    qint64 count(const QString &statement)
    {
        // A result without rows counts as 0, since value(0) falls back to an empty default.
        return connection->query(statement).rows.value(0).value(0).toLongLong();
    }

    std::unique_ptr<testsupport::ThrowawayDatabase> database;
    std::unique_ptr<sql::Connection> connection;
};

TEST_F(ClerksAtOnce, SavingDocumentsOfOneDateGivesEveryOneItsOwnNumber)
{
    constexpr int documents = 100;
    const QString date = QStringLiteral("2026/12/17");
    QSet<QString> numbers;
    std::mutex guard;
    std::barrier start(clerks);
    const QStringList problems = runClerks(start, [&](Clerk &clerk, int index) {
        // The clerks meet only once, before the first save; after that their 100 saves each
        // overlap as they fall.
        start.arrive_and_wait();
        for (int document = 0; document < documents; ++document) {
            // Clerk 0 uses notes 0 to 99 and clerk 1 notes 100 to 199, so no two documents share a
            // cheque.
            const QString number = clerk.saveDocument(date, index * documents + document);
            // Locked only after the save, so that the test's own mutex does not put the saves in a
            // queue.
            const std::lock_guard lock(guard);
            numbers.insert(number);
        }
    });

    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // A number given twice, or the empty one of a failed save, would leave the set short of 200.
    EXPECT_EQ(numbers.size(), clerks * documents);
    EXPECT_TRUE(numbers.contains(QStringLiteral("202612170001")));
    EXPECT_TRUE(numbers.contains(QStringLiteral("202612170200")));
    // LAST_ID holds the next number to give: 200 saves starting at 1 leave 201, so none was
    // skipped.
    EXPECT_EQ(count(QStringLiteral("select LAST_ID from TEMP_REDEEMID where BILL_DATE = '2026/12/17'")),
              clerks * documents + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEMP_REDEEMID")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(distinct MASTERBILLID) from REDEEM_MASTER")),
              clerks * documents);
    EXPECT_EQ(count(QStringLiteral("select count(distinct MASTERBILLID) from REDEEM_SUB")),
              clerks * documents);
}

TEST_F(ClerksAtOnce, TheFirstDocumentOfANewDateMakesOneCounterRow)
{
    constexpr int rounds = 50;
    std::barrier round(clerks);
    const QStringList problems = runClerks(round, [&](Clerk &clerk, int) {
        for (int day = 0; day < rounds; ++day) {
            // Meeting before every date makes both clerks reach for the same missing row together,
            // 50 times over.
            round.arrive_and_wait();
            clerk.startDocument(QDate(2027, 1, 1).addDays(day).toString(QStringLiteral("yyyy/MM/dd")));
        }
    });

    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEMP_REDEEMID")), rounds);
    // Fifty rows with fifty different dates rule out doubles, and LAST_ID still at 1 shows that
    // cancelled documents took no number.
    EXPECT_EQ(count(QStringLiteral("select count(distinct BILL_DATE) from TEMP_REDEEMID where LAST_ID = 1")),
              rounds);
}

} // namespace
} // namespace redeem::cashing
