// Two clerks on one stored document, each in a process of its own against the
// private server: a save replaces the whole stored document, so a window
// whose reading another clerk has since saved over (or deleted) asks before
// it replaces that; No writes nothing and keeps the entries.

#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "server_clerks_fixture.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace redeem::cashing {
namespace {

const QString number = QStringLiteral("202612010001");

class TwoClerksOneDocument : public ServerClerksTest {
  protected:
    void SetUp() override
    {
        ServerClerksTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        for (const char *stored : {"202612010001", "202612010002"}) {
            connection->execute(
                QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, NOTE) "
                               "values (:n, '2026/12/01', 'A1', 'first')"),
                {{"n", QString::fromLatin1(stored)}});
            for (const char *note : {"1", "2"})
                connection->execute(
                    QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED, EXPDATE, "
                                   "ADVDATE, AMOUNT, RATE, CURRAMT) values (:n, :c, 'T', "
                                   "'2026/12/01', '2026/12/01', 10, 1, 10)"),
                    {{"n", QString::fromLatin1(stored)}, {"c", QString::fromLatin1(note)}});
        }
        connection1 = std::make_unique<sql::Connection>(database->params());
        connection2 = std::make_unique<sql::Connection>(database->params());
        sets = std::make_unique<DocumentRecordSets>(*connection1);
        const DocumentNumbering::ConnectionSource second = [this]() -> sql::Connection & {
            return *connection2;
        };
        numbering = std::make_unique<DocumentNumbering>(*sets, second);
        saving = std::make_unique<DocumentSaving>(*sets, *connection1, second, *numbering, boxes);
        sets->open();
    }

    // The other clerk's process replaces the lines of the document with the
    // notes FIRST_NOTE onwards.
    void otherClerkResaves(int firstNote, int lines)
    {
        const std::unique_ptr<QProcess> clerk = startClerk(
            {QStringLiteral("resave"), number, QString::number(firstNote), QString::number(lines)});
        go(clerk);
        EXPECT_EQ(finish(clerk), QStringList{number});
    }

    QStringList stored() const
    {
        QStringList found;
        for (const QList<QVariant> &row :
             connection
                 ->query(
                     QStringLiteral("select M.NOTE || ':' || S.CHK_ID from REDEEM_MASTER M join REDEEM_SUB S "
                                    "on S.MASTERBILLID = M.MASTERBILLID where M.MASTERBILLID = :n "
                                    "order by S.CHK_ID"),
                     {{"n", number}})
                 .rows)
            found << row.value(0).toString();
        return found;
    }

    // The clerk in this process edits the remark of the current document
    // and saves.
    void saveRemark(const QString &remark)
    {
        data::RecordSet &master = sets->CDS_RedeemMaster();
        master.edit();
        master.setValue(QStringLiteral("NOTE"), remark);
        master.post();
    }

    std::unique_ptr<sql::Connection> connection1, connection2;
    test::RecordingMessageBoxes boxes;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentNumbering> numbering;
    std::unique_ptr<DocumentSaving> saving;
};

TEST_F(TwoClerksOneDocument, ASaveOverAnotherClerksSaveAsksAndNoKeepsBoth)
{
    otherClerkResaves(5, 3);
    ASSERT_EQ(stored(), (QStringList{"first:5", "first:6", "first:7"}));

    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(saveRemark(QStringLiteral("mine")), SilentAbort);
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(boxes.questions.first().contains(number)) << boxes.questions.first().toStdString();
    EXPECT_EQ(sets->CDS_RedeemMaster().state(), data::RecordSetState::Edit);
    EXPECT_EQ(sets->CDS_RedeemMaster().asString(QStringLiteral("NOTE")), QStringLiteral("mine"));
    EXPECT_EQ(stored(), (QStringList{"first:5", "first:6", "first:7"})) << "No writes nothing";

    // Yes replaces the other clerk's document with this window's.
    sets->CDS_RedeemMaster().post();
    EXPECT_EQ(boxes.questions.size(), 2);
    EXPECT_EQ(stored(), (QStringList{"mine:1", "mine:2"}));
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
}

TEST_F(TwoClerksOneDocument, ADocumentAnotherClerkDeletedIsAskedAboutBeforeItIsStoredAgain)
{
    connection->execute(QStringLiteral("delete from REDEEM_SUB where MASTERBILLID = :n"), {{"n", number}});
    connection->execute(QStringLiteral("delete from REDEEM_MASTER where MASTERBILLID = :n"), {{"n", number}});

    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(saveRemark(QStringLiteral("mine")), SilentAbort);
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(boxes.questions.first().contains(QStringLiteral("刪除")))
        << boxes.questions.first().toStdString();
    EXPECT_TRUE(stored().isEmpty());
    sets->CDS_RedeemMaster().post();
    EXPECT_EQ(stored(), (QStringList{"mine:1", "mine:2"}));
}

// Another clerk's save that lands while this window's question is open is
// caught when the save writes, and asked about again: nothing either clerk
// saved is replaced unasked.
TEST_F(TwoClerksOneDocument, AnotherSaveWhileTheQuestionIsOpenIsAskedAboutAgain)
{
    for (const int lastAnswer : {ui::ResultNo, ui::ResultYes}) {
        SCOPED_TRACE(lastAnswer);
        boxes.questions.clear();
        boxes.warnings.clear();
        data::RecordSet &master = sets->CDS_RedeemMaster();
        master.close();
        sets->open();
        otherClerkResaves(5, 3);
        ASSERT_EQ(stored(), (QStringList{"first:5", "first:6", "first:7"}));

        boxes.answers = {ui::ResultYes, lastAnswer};
        boxes.whileAsking = [this] { otherClerkResaves(8, 2); };
        saveRemark(QStringLiteral("mine"));
        ASSERT_EQ(boxes.questions.size(), 2) << boxes.questions.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.questions.last().contains(number)) << boxes.questions.last().toStdString();
        if (lastAnswer == ui::ResultNo) {
            EXPECT_EQ(stored(), (QStringList{"first:8", "first:9"})) << "the later save stays";
            ASSERT_EQ(boxes.warnings.size(), 1);
            EXPECT_TRUE(boxes.warnings.first().contains(number)) << boxes.warnings.first().toStdString();
        } else {
            // The lines this window read when it opened, after the first round.
            EXPECT_EQ(stored(), (QStringList{"mine:8", "mine:9"}));
            EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        }
    }
}

// The same while the question about cheques another document holds is open:
// both stored documents hold notes 1 and 2, so saving the first asks about
// them, and the other clerk's save in the meantime is asked about after it.
TEST_F(TwoClerksOneDocument, AnotherSaveWhileTheHeldChequesQuestionIsOpenIsAskedAbout)
{
    for (const int note : {1, 2})
        connection->execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, EXPDATE, ADVDATE, AMOUNT, RATE, "
                           "CURRAMT, CHK_TYPE) values (:id, 'A1', '2026/12/01', '2026/12/01', "
                           "10, 1, 10, '1')"),
            {{"id", note}});
    boxes.answers = {ui::ResultYes, ui::ResultNo};
    boxes.whileAsking = [this] { otherClerkResaves(8, 2); };
    saveRemark(QStringLiteral("mine"));
    ASSERT_EQ(boxes.questions.size(), 2) << boxes.questions.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.questions.first().contains(QStringLiteral("202612010002")))
        << "first the notes the other document holds: " << boxes.questions.first().toStdString();
    EXPECT_TRUE(boxes.questions.last().contains(number)) << boxes.questions.last().toStdString();
    EXPECT_EQ(stored(), (QStringList{"first:8", "first:9"})) << "the other clerk's save stays";
    ASSERT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(boxes.warnings.first().contains(number)) << boxes.warnings.first().toStdString();
}

// The lines a window shows and the saving it takes them for are read
// together: a save that lands between reading the lines and reading which
// saving they belong to is asked about, not replaced.
TEST_F(TwoClerksOneDocument, ASaveBetweenReadingTheLinesAndTheirSavingIsAskedAbout)
{
    data::RecordSet &master = sets->CDS_RedeemMaster();
    master.next();
    bool once = true;
    sets->CDS_RedeemSub().handlers().afterOpen = [this, &once](data::RecordSet &) {
        if (std::exchange(once, false))
            otherClerkResaves(5, 3);
    };
    master.first();
    ASSERT_EQ(master.asString(QStringLiteral("MASTERBILLID")), number);
    EXPECT_EQ(sets->CDS_RedeemSub().recordCount(), 2) << "the window shows the lines it read";

    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(saveRemark(QStringLiteral("mine")), SilentAbort);
    EXPECT_EQ(boxes.questions.size(), 1);
    EXPECT_EQ(stored(), (QStringList{"first:5", "first:6", "first:7"}));
}

// No question where nobody else saved: saved again from the same window,
// after moving away and back, and after another window's save that this
// window has since read.
TEST_F(TwoClerksOneDocument, OnlyAnotherClerksSaveIsAskedAbout)
{
    saveRemark(QStringLiteral("one"));
    saveRemark(QStringLiteral("two"));
    data::RecordSet &master = sets->CDS_RedeemMaster();
    master.next();
    master.first();
    saveRemark(QStringLiteral("three"));
    EXPECT_TRUE(boxes.questions.isEmpty()) << boxes.questions.join(u'\n').toStdString();
    EXPECT_EQ(stored(), (QStringList{"three:1", "three:2"}));

    // The other clerk's save is asked about until this window reads it.
    otherClerkResaves(5, 1);
    master.close();
    sets->open();
    saveRemark(QStringLiteral("four"));
    EXPECT_TRUE(boxes.questions.isEmpty()) << boxes.questions.join(u'\n').toStdString();
    EXPECT_EQ(stored(), (QStringList{"four:5"}));
}

} // namespace
} // namespace redeem::cashing
