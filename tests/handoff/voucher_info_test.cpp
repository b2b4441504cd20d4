// The voucher made from a cashing document, looked up by the document's
// number on a real database.

#include "handoff/voucher_info.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace redeem::handoff {
namespace {

class VoucherInfoTest : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        // One document with a cashing voucher, one whose only voucher has
        // another source flag, and a number that holds a quote.
        for (const auto &[voucher, source, flag, remark] :
             {std::tuple{"V0001", "202612170001", "S", "兌現 12/17"},
              {"V0002", "202612170002", "R", "收款"},
              {"V0003", "O'Brien", "S", "quoted"}})
            connection->execute(
                QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) "
                               "values (:voucher, :source, :flag, :remark)"),
                {{"voucher", QString::fromUtf8(voucher)},
                 {"source", QString::fromUtf8(source)},
                 {"flag", QString::fromUtf8(flag)},
                 {"remark", QString::fromUtf8(remark)}});
    }

    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
};

TEST_F(VoucherInfoTest, FindsTheCashingVoucherOfADocumentOnly)
{
    const struct {
        const char *document;
        const char *number;
        const char *summary;
    } cases[] = {
        {"202612170001", "V0001", "兌現 12/17"},
        {"202612170002", "", ""},
        {"202612179999", "", ""},
        {"O'Brien", "V0003", "quoted"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const VoucherInfo found = findVoucher(*connection, QString::fromUtf8(c.document));
        EXPECT_EQ(found.number, QString::fromUtf8(c.number)) << c.document;
        EXPECT_EQ(found.summary, QString::fromUtf8(c.summary)) << c.document;
    }
}

} // namespace
} // namespace redeem::handoff
