// What the header shows beside the document's own fields, looked up on a
// real database: the department's name and the voucher made from the
// document.

#include "cashing/header_lookups.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

namespace redeem::cashing {
namespace {

// Checks the header lookups against rows in a throwaway Firebird database. Google Test builds a
// new fixture for each test, so SetUp seeds one department and three vouchers afresh, and a test
// may add rows without disturbing the next. The tests pass a department number and a document
// number to HeaderLookups::find and compare the name and voucher that come back.
class HeaderLookupsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        connection->execute(
            QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')"));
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
    // Opened in SetUp once the tables exist. Declared after the database so that it is destroyed
    // first, while the database it is connected to is still there.
    std::unique_ptr<sql::Connection> connection;
};

TEST_F(HeaderLookupsTest, FindsTheDepartmentByItsExactNumberAndTheCashingVoucherOfTheDocumentOnly)
{
    // The rows run in order on one HeaderLookups, so a miss right after a hit shows that nothing
    // of the previous answer is left behind: `d01` differs from D01 only in case, and V0002 is
    // stored for its document but with flag R. An empty string in the last three columns means
    // that nothing is to be found.
    const struct {
        const char *department;
        const char *document;
        const char *departmentName;
        const char *number;
        const char *summary;
    } cases[] = {
        {"D01", "202612170001", "財務部", "V0001", "兌現 12/17"},
        {"d01", "202612170002", "", "", ""},
        {"", "202612179999", "", "", ""},
        {"D01", "O'Brien", "財務部", "V0003", "quoted"},
        {"D02", "", "", "", ""},
    };
    // One statement serves every showing of a header.
    HeaderLookups lookups(*connection);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.department) + " " + c.document);
        const HeaderLookup found =
            lookups.find(QString::fromUtf8(c.department), QString::fromUtf8(c.document));
        EXPECT_EQ(found.departmentName, QString::fromUtf8(c.departmentName));
        EXPECT_EQ(found.voucher.number, QString::fromUtf8(c.number));
        EXPECT_EQ(found.voucher.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(found.voucher.exists, *c.number != '\0');
    }
}

TEST_F(HeaderLookupsTest, WhatAnotherClerkStoresMeanwhileIsSeenTheNextTime)
{
    HeaderLookups lookups(*connection);
    // The empty answer has to come first: if the lookups kept that result, or a view of the tables
    // from before the inserts, the second call on the same object would fail.
    EXPECT_EQ(lookups.find(QStringLiteral("D09"), QStringLiteral("202612170009")).voucher.number, QString());
    sql::Connection other(database.params());
    other.execute(QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D09', '總務部')"));
    other.execute(QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) "
                                 "values ('V0009', '202612170009', 'S', 'later')"));
    const HeaderLookup found = lookups.find(QStringLiteral("D09"), QStringLiteral("202612170009"));
    EXPECT_EQ(found.departmentName, QStringLiteral("總務部"));
    EXPECT_EQ(found.voucher.number, QStringLiteral("V0009"));
}

} // namespace
} // namespace redeem::cashing
