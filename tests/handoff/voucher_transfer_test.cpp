// The voucher step of a stored cashing document on a real database: the
// voucher program handed the document with the link on, the voucher removed
// from both voucher tables with the link off.

#include "handoff/voucher_transfer.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "support/recording_program_launcher.h"

#include <gtest/gtest.h>

namespace redeem::handoff {
namespace {

const QString question = QStringLiteral("傳票已拋轉是否確定重拋. now?");

class VoucherTransferTest : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        // Document 0001 has voucher V1 with two rows; another document's
        // voucher V2 shares nothing with it.
        addVoucher("V1", "202612170001");
        addVoucher("V2", "202612170002");
    }

    void addVoucher(const char *voucher, const char *document)
    {
        connection->execute(
            QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) "
                           "values (:voucher, :document, 'S', 'remark')"),
            {{"voucher", QString::fromLatin1(voucher)}, {"document", QString::fromLatin1(document)}});
        for (int item : {1, 2})
            connection->execute(
                QStringLiteral("insert into ACC_MAST (MASTERBILLID, ITEM_NO) values (:voucher, :item)"),
                {{"voucher", QString::fromLatin1(voucher)}, {"item", item}});
    }

    // The vouchers left, as "number:rows in ACC_MAST".
    QStringList vouchers() const
    {
        const data::RecordTable rows =
            sql::Connection(database.params())
                .query(QStringLiteral("select m.MASTERBILLID, (select count(*) from "
                                      "ACC_MAST r where r.MASTERBILLID = "
                                      "m.MASTERBILLID) from ACC_MAIN m order by 1"));
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row.value(0).toString() + u':' + row.value(1).toString();
        return found;
    }

    // The transfer as the window runs it: given the document's first
    // cashing voucher, as the window's header looks it up.
    void transfer(const QString &document, bool linked)
    {
        const data::RecordTable found = connection->query(
            QStringLiteral("select first 1 MASTERBILLID, REMARK from ACC_MAIN where SOURCE_ID = :document "
                           "and SOURCE_FLAG = 'S'"),
            {{"document", document}});
        VoucherInfo voucher;
        if (!found.rows.isEmpty())
            voucher = {found.rows[0][0].toString(), found.rows[0][1].toString(), true};
        const VoucherInfo left =
            VoucherTransfer(*connection, programs, boxes).transfer(document, linked, voucher);
        // Removed with the link off, kept with it on.
        EXPECT_EQ(left.exists, voucher.exists && linked);
    }

    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    test::RecordingProgramLauncher programs;
    test::RecordingMessageBoxes boxes;
};

TEST_F(VoucherTransferTest, LinkOnHandsTheDocumentToTheVoucherProgram)
{
    const struct {
        const char *document;
        QList<int> answers;
        QStringList questions;
        QStringList arguments; // empty: nothing started
    } cases[] = {
        {"202612170003", {}, {}, {"202612170003", "S"}},
        {"202612170001", {ui::ResultNo}, {question}, {}},
        {"202612170001", {ui::ResultYes}, {question}, {"202612170001", "S"}},
        {"", {}, {}, {"S"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        programs.starts.clear();
        boxes.questions.clear();
        boxes.answers = c.answers;
        transfer(QString::fromLatin1(c.document), true);
        EXPECT_EQ(boxes.questions, c.questions);
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(programs.starts.isEmpty());
        } else {
            ASSERT_EQ(programs.starts.size(), 1);
            EXPECT_EQ(programs.starts[0].fileName, QStringLiteral("Vouchpost.exe"));
            EXPECT_EQ(programs.starts[0].arguments, c.arguments);
        }
    }
    // The window never removes a voucher while the link is on.
    EXPECT_EQ(vouchers(), (QStringList{"V1:2", "V2:2"}));
}

TEST_F(VoucherTransferTest, LinkOffRemovesTheDocumentsVoucherFromBothTablesOnly)
{
    transfer(QStringLiteral("202612170003"), false);
    EXPECT_EQ(vouchers(), (QStringList{"V1:2", "V2:2"}));
    transfer(QStringLiteral("202612170001"), false);
    EXPECT_EQ(vouchers(), QStringList{"V2:2"});
    EXPECT_TRUE(programs.starts.isEmpty());
    EXPECT_TRUE(boxes.questions.isEmpty());
}

TEST_F(VoucherTransferTest, AFailedRemovalLeavesTheVoucherWhole)
{
    // The second table refuses the delete: the first table's row stays too.
    connection->execute(QStringLiteral("create exception NO_DELETE 'voucher rows are locked'"));
    connection->execute(QStringLiteral("create trigger KEEP_ROWS for ACC_MAST before delete as begin "
                                       "exception NO_DELETE; end"));
    try {
        transfer(QStringLiteral("202612170001"), false);
        ADD_FAILURE() << "the refused delete was not reported";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("voucher rows are locked")))
            << error.message().toStdString();
    }
    EXPECT_EQ(vouchers(), (QStringList{"V1:2", "V2:2"}));
}

} // namespace
} // namespace redeem::handoff
