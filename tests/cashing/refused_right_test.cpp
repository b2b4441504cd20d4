// A save on the private server by a user the database refuses a right: the
// clerk is told which table, the details hold Firebird's message, and the
// diagnostic log holds one entry with the document number and the codes.

#include "cashing/diagnostic_boxes.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "platform/sql/connection.h"
#include "server_clerks_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>

#include <memory>

namespace redeem::cashing {
namespace {

// The test drives a save as a user who may do all the window needs except insert into REDEEM_SUB.
// The fixture creates that user and its grants over the inherited connection, while the record
// sets, numbering and saving run on two connections logged in as the user. No save is called by
// name: posting the master starts it, and its warning passes through DiagnosticBoxes, which leaves
// both a recorded box and a log entry. What was stored is then counted over the inherited
// connection.
const QString limitedUser = QStringLiteral("REDEEM_NO_LINES");

class RefusedRight : public ServerClerksTest {
  protected:
    void SetUp() override
    {
        ServerClerksTest::SetUp();
        // A skip or failure in the base returns only from the base's SetUp, and connection may
        // then still be null.
        if (IsSkipped() || HasFailure())
            return;
        // Firebird normally keeps users in the server's security database, so this one can outlive
        // the throwaway database; "create or alter" also copes with a user left by a run that was
        // cut short.
        connection->execute(QStringLiteral("create or alter user %1 password 'No-Lines-1' using plugin Srp")
                                .arg(limitedUser));
        // Every right the window needs but inserting lines.
        for (const char *table : {"REDEEM_MASTER", "TEMP_REDEEMID", "CHKPAY", "BANK_ACCOUNT", "ACC_DEPART",
                                  "SYS_FORMDATA", "ACC_MAIN", "ACC_MAST"})
            connection->execute(QStringLiteral("grant select, insert, update, delete on %1 to %2")
                                    .arg(QString::fromLatin1(table), limitedUser));
        // With these three rights the lines can still be read, changed and deleted, so the insert
        // alone is refused.
        connection->execute(
            QStringLiteral("grant select, update, delete on REDEEM_SUB to %1").arg(limitedUser));
    }

    void TearDown() override
    {
        // TearDown runs even after a skipped SetUp, when there is no connection and no user to
        // drop.
        if (connection)
            connection->execute(QStringLiteral("drop user %1 using plugin Srp").arg(limitedUser));
    }
};

TEST_F(RefusedRight, ASaveTheDatabaseRefusesARightNamesTheTableAndIsLogged)
{
    sql::ConnectionParams limited = database->params();
    limited.user = limitedUser;
    limited.password = QStringLiteral("No-Lines-1");
    sql::Connection connection1(limited);
    sql::Connection connection2(limited);
    DocumentRecordSets sets(connection1);
    const DocumentNumbering::ConnectionSource second = [&connection2]() -> sql::Connection & {
        return connection2;
    };
    DocumentNumbering numbering(sets, second);
    QTemporaryDir logDirectory;
    ASSERT_TRUE(logDirectory.isValid());
    const hostfiles::DiagnosticLog log(logDirectory.filePath(QStringLiteral("Redeem.log")));
    test::RecordingMessageBoxes boxes;
    data::RecordSet &master = sets.CDS_RedeemMaster();
    // The master is captured by reference, so the number is read when the context is asked for,
    // not when the boxes are built.
    DiagnosticBoxes logged(boxes, log, [&master] {
        return DiagnosticBoxes::Context{QStringLiteral("U001"), QStringLiteral("儲存F8"),
                                        master.asString(QStringLiteral("MASTERBILLID"))};
    });
    DocumentSaving saving(sets, connection1, second, numbering, logged);
    sets.open();

    master.insert();
    master.setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/17"));
    master.setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261217xxxx"));
    master.setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    data::RecordSet &lines = sets.CDS_RedeemSub();
    lines.append();
    lines.setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261217xxxx"));
    lines.setValue(QStringLiteral("CHK_ID"), QStringLiteral("11"));
    lines.setValue(QStringLiteral("EXPDATE"), QStringLiteral("2026/12/01"));
    lines.setValue(QStringLiteral("ADVDATE"), QStringLiteral("2026/12/01"));
    // Only ticked lines are stored; an unticked one would never reach the refused insert.
    lines.setValue(QStringLiteral("CHECKED"), QStringLiteral("T"));
    lines.post();
    // The line is posted first because this post runs the save.
    master.post();

    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.startsWith(QStringLiteral("交易失敗..!"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("REDEEM_SUB"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("INSERT"))) << told.toStdString();
    ASSERT_EQ(boxes.details.size(), 1);
    EXPECT_TRUE(boxes.details.first().text.contains(QStringLiteral("no permission"), Qt::CaseInsensitive))
        << boxes.details.first().details().toStdString();
    // The user may insert into REDEEM_MASTER, so a count of 0 shows that the refused line kept the
    // header out too.
    EXPECT_EQ(connection->query(QStringLiteral("select count(*) from REDEEM_MASTER"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              0)
        << "nothing is stored";

    const QList<hostfiles::DiagnosticEntry> entries = log.read();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().document, master.asString(QStringLiteral("MASTERBILLID")));
    // The code is checked besides the text because it does not depend on the message's wording.
    EXPECT_TRUE(entries.first().diagnosis.codes.contains(isc_no_priv))
        << entries.first().toText().toStdString();
}

} // namespace
} // namespace redeem::cashing
