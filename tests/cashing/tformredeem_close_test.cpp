// Closing the cashing window in one process: what every way of closing
// stores, what it drops, and the connections the window holds.

#include "platform/settings/ini_file.h"
#include "redeem_window_fixture.h"

#include <QCheckBox>
#include <QDir>

namespace redeem::cashing {
namespace {

// Runs four ways of closing against three ticks, twelve windows in all. The expected file differs
// from the starting one in a single character at most, so a close that reformatted, reordered or
// dropped a line would fail.
TEST_F(TFormRedeemTest, EveryCloseStoresTheTickAndLeavesTheRestOfBillIni)
{
    struct Case {
        const char *name;
        std::function<void(TFormRedeem &)> close;
        int result;
    };
    // The done() case goes through a QDialog reference, so it shows that a caller who knows just
    // the base class still reaches the storing code through the virtual call.
    const Case closes[] = {
        {"title-bar close", &closeFromTitleBar, QDialog::Rejected},
        {"reject", [](TFormRedeem &w) { w.reject(); }, QDialog::Rejected},
        {"done(cancel)", [](QDialog &w) { w.done(QDialog::Rejected); }, QDialog::Rejected},
        {"accept", [](TFormRedeem &w) { w.accept(); }, QDialog::Accepted},
    };
    struct Tick {
        const char *accLink;
        bool ticked;
        const char *stored;
    };
    // The file starts with acc_check=1, so a row that expects 0 passes only if the close really
    // wrote. The row that expects 1 shows that a tick is not lost.
    const Tick ticks[] = {{"Y", true, "1"}, {"Y", false, "0"}, {"y", false, "0"}};
    for (const Case &c : closes) {
        for (const Tick &tick : ticks) {
            SCOPED_TRACE(std::string(c.name) + ", ACC_LINK " + tick.accLink +
                         (tick.ticked ? ", ticked" : ""));
            test::writeSignInRecord(hostDirectory,
                                    {{QStringLiteral("DEP_NO"), QStringLiteral("D01")},
                                     {QStringLiteral("ACC_LINK"), QString::fromLatin1(tick.accLink)}});
            // Written afresh for each window because the previous close changed it. The same key
            // in [FormOther] must keep its 1, which catches a search by key that ignores the
            // section.
            writeBillIni("; remembered choices\r\n[FormOther]\r\nacc_check=1\r\n\r\n"
                         "[FormRedeem]\r\nnote=kept\r\nacc_check=1\r\n[Last]\r\nx=y\r\n");
            auto window = createWindow();
            // A disabled box is left alone, as a user could not change it. What is stored then is
            // the state the window gave it.
            if (window->CheckBox1->isEnabled())
                window->CheckBox1->setChecked(tick.ticked);

            EXPECT_EQ(runUntil(*window, c.close), c.result);
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(billIni(), QByteArray("; remembered choices\r\n[FormOther]\r\nacc_check=1\r\n\r\n"
                                            "[FormRedeem]\r\nnote=kept\r\nacc_check=") +
                                     tick.stored + "\r\n[Last]\r\nx=y\r\n");
        }
    }
}

TEST_F(TFormRedeemTest, ClosingCreatesBillIniWhenThereIsNone)
{
    auto window = createWindow();
    runUntil(*window, &closeFromTitleBar);
    // The default "<missing>" is a value the window would not store, so it tells a key that was
    // never written from a stored 0.
    EXPECT_EQ(
        settings::IniFile(billIniPath()).readString(windowName, QStringLiteral("acc_check"), "<missing>"),
        QStringLiteral("0"));
}

TEST_F(TFormRedeemTest, AWindowThatCannotStoreTheTickStillCloses)
{
    // A directory in the file's place cannot be opened for writing even by root, so the failure
    // does not depend on who runs the test.
    ASSERT_TRUE(QDir().mkpath(billIniPath()));
    auto window = createWindow();
    EXPECT_EQ(runUntil(*window, &closeFromTitleBar), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
}

// Both passes share the one stored row. It must come through each of them unchanged, which is also
// what makes it a valid start for the next pass.
TEST_F(TFormRedeemTest, ClosingDropsTheDocumentBeingEnteredWithoutAsking)
{
    execute(
        QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, NOTE) values ('202612160001', 'stored')"));
    struct Case {
        const char *name;
        std::function<void(data::RecordSet &)> start;
    };
    const Case cases[] = {
        {"new document", [](data::RecordSet &headers) { headers.insert(); }},
        {"stored document", [](data::RecordSet &headers) { headers.edit(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = createWindow();
        data::RecordSet &headers = window->recordSets().CDS_RedeemMaster();
        c.start(headers);
        headers.setValue(QStringLiteral("NOTE"), QStringLiteral("typed"));

        EXPECT_EQ(runUntil(*window, &closeFromTitleBar), QDialog::Rejected);
        // The window and its connections are gone before a new connection reads the table, so the
        // query sees what was really committed.
        window.reset();
        const data::RecordTable stored =
            sql::Connection(database.params())
                .query(QStringLiteral("select MASTERBILLID, NOTE from REDEEM_MASTER"));
        ASSERT_EQ(stored.rows.size(), 1);
        EXPECT_EQ(stored.rows[0][1].toString(), QStringLiteral("stored"));
        EXPECT_TRUE(boxes.questions.isEmpty()) << boxes.questions.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    }
}

TEST_F(TFormRedeemTest, TheSecondConnectionIsAttachedOnFirstUseOnly)
{
    // The query opens a connection of its own and leaves it out of the count, along with the
    // server's system attachments.
    const auto otherAttachments = [this] {
        const data::RecordTable count =
            sql::Connection(database.params())
                .query(QStringLiteral("select count(*) from MON$ATTACHMENTS where "
                                      "MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID <> "
                                      "CURRENT_CONNECTION"));
        return count.rows.value(0).value(0).toLongLong();
    };
    auto window = createWindow();
    runUntil(*window, &closeFromTitleBar);
    // Closing hides the window but does not destroy it, so its first connection is still attached.
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(otherAttachments(), 1);

    // Called twice on purpose: the second call must return the connection already made, so the
    // count rises by one and not by two.
    window->SQLConnection2();
    window->SQLConnection2();
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(otherAttachments(), 2);

    window.reset();
    EXPECT_EQ(otherAttachments(), 0) << "both connections go with the window";
}

} // namespace
} // namespace redeem::cashing
