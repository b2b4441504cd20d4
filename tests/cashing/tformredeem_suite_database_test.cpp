// The cashing window on a database the suite made: no unique key on the
// counter's date, no index on the lines' cheque number, a column of the
// suite's own in every table, wider texts among the notes and NULLs where the
// suite leaves them. The clerk's whole path works on it before and after the
// administrator's upgrade; what the window cannot work with is said at once.

#include "admin/admin_commands.h"
#include "platform/error.h"
#include "redeem_window_fixture.h"
#include "search_commands.h"
#include "support/suite_database.h"
#include "window_controls.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace redeem::cashing {
namespace {

class SuiteDatabaseWindow : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostRoot.isValid());
        testsupport::createSuiteTables(database.params());
        testsupport::fillSuiteSample(database.params());
        test::writeWindowFiles(hostDirectory);
    }

    QStringList stored(const QString &statement) const
    {
        const data::RecordTable rows = sql::Connection(database.params()).query(statement);
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row.value(0).toString();
        return found;
    }

    void upgrade() const
    {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        ASSERT_EQ(admin::runAdminCommand({QStringLiteral("upgrade-database"), database.params().database},
                                         outStream, errStream),
                  0)
            << err.toStdString();
    }

    // A new document of today on `account`, its notes listed.
    std::unique_ptr<TFormRedeem> newDocument(const char *account)
    {
        auto window = shownWindow();
        press(*window, Qt::Key_F5);
        window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QString::fromLatin1(account));
        settle();
        return window;
    }

    // Starts of the voucher program, each as its arguments.
    QStringList voucherStarts() const
    {
        QStringList found;
        for (const test::ProgramStart &start : static_cast<test::RecordingProgramLauncher &>(*programs).starts)
            if (start.fileName.endsWith(QStringLiteral("Vouchpost.exe")))
                found << start.arguments.join(u' ');
        return found;
    }
};

TEST_F(SuiteDatabaseWindow, TheClerksWholePathWorksBeforeAndAfterTheUpgrade)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (const char *sequence : {"0001", "0002"}) {
        const QString saved = today + QString::fromLatin1(sequence);
        SCOPED_TRACE(saved.toStdString());
        const bool upgraded = saved.endsWith(u'2');
        if (upgraded)
            upgrade();
        boxes = {};
        auto window = newDocument("A001");
        window->CheckBox1->setChecked(true);
        EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), 3);
        tick(*window, 0);
        tick(*window, 2);
        press(*window, Qt::Key_F8);
        settle();
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        // The cheques the first document holds are found, with or without
        // the index, and the clerk is asked before they are cashed again.
        EXPECT_EQ(boxes.questions.size(), upgraded ? 1 : 0);
        EXPECT_EQ(stored(QStringLiteral("select MASTERBILLID || '|' || ACNT_NO || '|' || MAIN_ACCNO || '|' || "
                                        "cast(TOTAL_AMOUNT as integer) from REDEEM_MASTER where SITE_MEMO is null "
                                        "and MASTERBILLID = '%1'")
                             .arg(saved)),
                  QStringList{saved + QStringLiteral("|004-001-123456|1102-01|5000")});
        // The payee the suite left NULL is stored empty.
        EXPECT_EQ(stored(QStringLiteral("select CHK_ID || '|' || PROVIDER_NAME || '|' || CHECKED from REDEEM_SUB "
                                        "where MASTERBILLID = '%1' order by CHK_ID")
                             .arg(saved)),
                  (QStringList{QStringLiteral("501||T"), QStringLiteral("503|永豐餘紙業|T")}));
        EXPECT_EQ(voucherStarts().value(voucherStarts().size() - 1), saved + QStringLiteral(" S"));

        // Saved again with a remark: the same number, the same lines.
        press(*window, Qt::Key_F7);
        window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("NOTE"), QStringLiteral("再存"));
        press(*window, Qt::Key_F8);
        settle();
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        EXPECT_EQ(stored(QStringLiteral("select NOTE from REDEEM_MASTER where MASTERBILLID = '%1'").arg(saved)),
                  QStringList{QStringLiteral("再存")});
        EXPECT_EQ(stored(QStringLiteral("select count(*) from REDEEM_SUB where MASTERBILLID = '%1'").arg(saved)),
                  QStringList{QStringLiteral("2")});

        // Found again through the header search, among the suite's columns.
        search(*window, "N8", [&saved](TFrmgetdata &dialog) {
            find(dialog, 0, 0, saved);
            QTest::mouseClick(control<QPushButton>(dialog, "BTCMDOK"), Qt::LeftButton);
        });
        EXPECT_EQ(window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID")), saved);
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        window->close();
    }

    // Deleted: the document and its lines go.
    auto window = shownWindow();
    ASSERT_EQ(window->recordSets().CDS_RedeemMaster().recordCount(), 2);
    press(*window, Qt::Key_F6);
    settle();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REDEEM_MASTER")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REDEEM_SUB")), QStringList{QStringLiteral("2")});
}

TEST_F(SuiteDatabaseWindow, ANoteWiderThanTheLineStopsTheSelectionNamingBothWidths)
{
    auto window = shownWindow();
    press(*window, Qt::Key_F5);
    data::RecordSet &master = window->recordSets().CDS_RedeemMaster();
    try {
        master.setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A009"));
        ADD_FAILURE() << "the note was selected";
    } catch (const Error &error) {
        for (const char *named : {"901", "PROVIDER_NAME", "60", "50"})
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(named)))
                << named << " in " << error.message().toStdString();
    }
    for (int row = 0; row < window->recordSets().CDS_RedeemSub().recordCount(); ++row)
        EXPECT_NE(window->recordSets().CDS_RedeemSub().valueAt(row, 1).toString(), QStringLiteral("901"))
            << "no line holds the note cut";
}

TEST_F(SuiteDatabaseWindow, ATableOrColumnTheWindowNeedsIsNamedOnceAndNothingIsWritten)
{
    struct Case {
        const char *change;
        const char *named;
    };
    const QList<Case> cases = {
        {"alter table REDEEM_SUB drop CHECKED", "REDEEM_SUB.CHECKED"},
        {"drop table TEMP_REDEEMID", "TEMP_REDEEMID"},
    };
    for (const Case &c : cases) {
        execute(QString::fromLatin1(c.change));
        try {
            createWindow();
            ADD_FAILURE() << "the window opened without " << c.named;
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.named))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("redeem-admin check-database")))
                << error.message().toStdString();
        }
    }
    EXPECT_TRUE(registrations().isEmpty()) << "the window registered itself";
}

} // namespace
} // namespace redeem::cashing
