// The creation steps as a host run shows them: the accounting-link box from
// the sign-in record and "Bill.ini", and the files whose absence stops the
// creation handler.

#include "module_host.h"
#include "support/host_files.h"

#include <QFile>
#include <gtest/gtest.h>

namespace redeem::test {
namespace {

// Each test builds its own ModuleHost, changes the files in the host directory, runs the C host
// once with the default options and then compares what the probe saw with what the run left on
// disk and in the database. The parameterized cases vary the sign-in record and the stored tick,
// while the two single tests take away one file read at creation. The host must finish and
// ShowForm return 0 in all of them, so a creation step that fails shows in the boxes, in the
// window's state and in the stored data, not in the result.
struct LinkCase {
    const char *name;
    const char *accLink;
    const char *storedTick; // "acc_check" before the run; null: no "Bill.ini"
    QStringList box;        // enabled, ticked
    const char *storedAfter;
};

void PrintTo(const LinkCase &c, std::ostream *out)
{
    *out << c.name;
}

class AccountingLink : public testing::TestWithParam<LinkCase> {};

TEST_P(AccountingLink, BoxFollowsTheSignInRecordAndTheStoredChoice)
{
    const LinkCase &c = GetParam();
    const ModuleHost host;
    writeSignInRecord(host.directory(), {{QStringLiteral("DEP_NO"), QStringLiteral("D01")},
                                         {QStringLiteral("ACC_LINK"), QString::fromLatin1(c.accLink)}});
    if (c.storedTick) {
        // The file object lives in this block alone, so its destructor has flushed and closed
        // "Bill.ini" before the host process starts and reads it.
        QFile bill(host.directory() + QStringLiteral("Bill.ini"));
        ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
        bill.write(QByteArray("[FormRedeem]\nacc_check=") + c.storedTick + '\n');
    }
    const HostRun run = host.run();
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0"}));
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.value(0).join(u' ').toStdString();
    ASSERT_EQ(run.windows.size(), 1);
    EXPECT_EQ(run.windows[0].mid(0, 2), c.box);
    // The close writes the box as it stands, so a forbidden link also overwrites the stored
    // choice: with "y" and "1" the box comes up disabled and unticked, and "0" is left.
    EXPECT_EQ(host.rememberedTick(), QString::fromLatin1(c.storedAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, AccountingLink,
                         testing::Values(LinkCase{"LinkAllowedNoFile", "Y", nullptr, {"1", "0"}, "0"},
                                         LinkCase{"LinkAllowedTicked", "Y", "1", {"1", "1"}, "1"},
                                         LinkCase{"LowerCaseForbids", "y", "1", {"0", "0"}, "0"},
                                         LinkCase{"EmptyForbids", "", "1", {"0", "0"}, "0"}),
                         [](const testing::TestParamInfo<LinkCase> &info) { return info.param.name; });

TEST(ShowFormCreation, AMissingUntickedPictureIsReportedAndTheBoxStaysAsDesigned)
{
    const ModuleHost host;
    // The assertion on the removal also proves that the fixture had put the file there; without it
    // a renamed picture would leave nothing to test.
    ASSERT_TRUE(QFile::remove(host.directory() + QStringLiteral("Bitmap2.bmp")));
    const HostRun run = host.run();
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0"}));
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_EQ(run.boxes[0][0], QStringLiteral("critical"));
    EXPECT_TRUE(run.boxes[0][1].contains(QStringLiteral("Bitmap2.bmp"))) << run.boxes[0][1].toStdString();
    ASSERT_EQ(run.windows.size(), 1);
    // An undisturbed run with this sign-in record and no "Bill.ini" shows "1", "0", so the tick
    // here tells that the handler stopped before it set the box.
    EXPECT_EQ(run.windows[0].mid(0, 2), QStringList({"1", "1"}));
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("1")) << "the close stores the tick as it stands";
    EXPECT_EQ(host.registrations().size(), 1) << "registration comes before the pictures";
}

TEST(ShowFormCreation, AMissingPermissionTableStopsBeforeTheRegistration)
{
    const ModuleHost host;
    ASSERT_TRUE(QFile::remove(host.directory() + QStringLiteral("Power.dat")));
    const HostRun run = host.run();
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0"}));
    // Just the first box is examined, so further boxes after it do not fail the test.
    ASSERT_FALSE(run.boxes.isEmpty());
    EXPECT_EQ(run.boxes[0][0], QStringLiteral("critical"));
    EXPECT_TRUE(run.boxes[0][1].contains(QStringLiteral("Power.dat"))) << run.boxes[0][1].toStdString();
    ASSERT_EQ(run.windows.size(), 1) << "the window is still shown";
    EXPECT_EQ(run.windows[0].mid(0, 2), QStringList({"1", "1"}));
    EXPECT_TRUE(host.registrations().isEmpty());
}

} // namespace
} // namespace redeem::test
