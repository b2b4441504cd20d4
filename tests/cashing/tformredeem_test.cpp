// The cashing window's creation in one process: what building it opens, the
// creation steps in their order and where a failing step stops them, and the
// accounting-link box.

#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "redeem_window_fixture.h"

#include <QCheckBox>
#include <QDir>

#include <optional>

namespace redeem::cashing {
namespace {

// Building alone opens both record sets and leaves the box as constructed, while the registration
// row appears once the creation handler runs. The header expectations show where the cursor lands,
// and the line expectation shows that the detail set is already open for that header.
TEST_F(TFormRedeemTest, BuildingOpensTheDocumentsBeforeTheCreationHandlerRuns)
{
    // The higher number is inserted first, so landing on 202612160001 below cannot come from
    // insertion order.
    for (const char *number : {"202612160002", "202612160001"})
        execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID) values (:n)"), {{"n", number}});
    // The line belongs to 202612160001 alone, so reading cheque 901 shows that the detail set
    // follows the current header.
    execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID) values ('202612160001', '901')"));

    auto window = buildWindow();
    data::RecordSet &headers = window->recordSets().CDS_RedeemMaster();
    EXPECT_EQ(window->objectName(), windowName);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->DataSource1->recordSet(), &headers);
    EXPECT_EQ(headers.recordCount(), 2);
    EXPECT_EQ(headers.asString(QStringLiteral("MASTERBILLID")), QStringLiteral("202612160001"));
    EXPECT_EQ(window->recordSets().CDS_RedeemSub().asString(QStringLiteral("CHK_ID")), QStringLiteral("901"));
    EXPECT_TRUE(registrations().isEmpty()) << "the creation handler has not run yet";
    // Enabled and ticked is the box's state before the creation handler touches it. The failing
    // cases further down expect the same pair whenever the handler stops before the link step.
    EXPECT_TRUE(window->CheckBox1->isEnabled());
    EXPECT_TRUE(window->CheckBox1->isChecked());
}

// An unreadable database makes the constructor itself throw, unlike a failing creation step, which
// ends in an error box.
TEST_F(TFormRedeemTest, BuildingFailsWithAnErrorWhenTheDocumentsCannotBeRead)
{
    const testsupport::ThrowawayDatabase withoutTables;
    struct Case {
        const char *name;
        sql::ConnectionParams params;
        QString named; // part of the error's text
    };
    // Copying the working parameters and changing the path alone ties the failure to the missing
    // file.
    sql::ConnectionParams missing = database.params();
    missing.database = testsupport::embeddedTestDirectory() + QStringLiteral("/missing.fdb");
    const Case cases[] = {
        {"no database file", missing, QStringLiteral("missing.fdb")},
        {"database without the module's tables", withoutTables.params(), QStringLiteral("REDEEM_MASTER")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The window is built directly, because each case needs its own connection parameters.
            // The lambda holds a reference to the case, which outlives the window.
            TFormRedeem window(RedeemEnvironment{hostDirectory, [&c] { return c.params; }, boxes, signIn});
            ADD_FAILURE() << "the window was built";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(c.named)) << error.message().toStdString();
        }
    }
}

// A row counts as this window's own when its name matches exactly, letter case included. An
// existing row keeps its caption and master table even where they differ from the window's.
TEST_F(TFormRedeemTest, TheWindowRegistersItselfOnlyWhenNoRowHasItsName)
{
    struct Case {
        const char *name;
        // Each row must hold exactly three fields parted by bars, because the loop splits it and
        // reads indexes 0 to 2 unchecked.
        QStringList before; // name|caption|master table
        QStringList after;
    };
    const QString ours = windowName + u'|' + caption + QStringLiteral("|PROVIDER");
    const Case cases[] = {
        {"no row yet", {}, {ours}},
        {"row kept as it is", {"FormRedeem|舊標題|OTHER"}, {"FormRedeem|舊標題|OTHER"}},
        {"other windows only", {"FormOther|其他|X"}, {"FormOther|其他|X", ours}},
        {"name in other letter case", {"formredeem|x|y"}, {ours, "formredeem|x|y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so rows left by the previous case would spoil the next one's
        // expected list.
        execute(QStringLiteral("delete from SYS_FORMDATA"));
        for (const QString &row : c.before) {
            const QStringList values = row.split(u'|');
            execute(QStringLiteral("insert into SYS_FORMDATA values (:name, :caption, :master)"),
                    {{"name", values[0]}, {"caption", values[1]}, {"master", values[2]}});
        }
        createWindow();
        // The lists are compared in order. In the last case the newly inserted row is expected
        // before the older lower-case one, so expected rows cannot simply be listed as they were
        // inserted.
        EXPECT_EQ(registrations(), c.after);
        createWindow();
        EXPECT_EQ(registrations(), c.after) << "a second window inserts nothing";
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    }
}

TEST_F(TFormRedeemTest, CreationReadsTheSignInValuesAndPictures)
{
    test::writeSignedInUser(hostDirectory, QStringLiteral("U042"));
    test::writeSignInRecord(hostDirectory, {{QStringLiteral("ACC_LINK"), QStringLiteral("Y")},
                                            {QStringLiteral("DEP_NO"), QStringLiteral("財務")},
                                            {QStringLiteral("EXTRA"), QStringLiteral("ignored")}});
    // The unusual 13 by 11 size lets the check below tell that the picture came from this file.
    test::writePicture(hostDirectory, QStringLiteral("Bitmap1.bmp"), QSize(13, 11));

    auto window = createWindow();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(signIn.currentUserId, QStringLiteral("U042"));
    EXPECT_EQ(signIn.currentDepNo, QStringLiteral("財務"));
    EXPECT_EQ(signIn.accLinkFlag, QStringLiteral("Y"));
    EXPECT_EQ(window->CheckedGlyph.size(), QSize(13, 11));
    EXPECT_FALSE(window->UncheckedGlyph.isNull());
    EXPECT_FALSE(window->CellBackground.isNull());
    EXPECT_EQ(window->GetPower(windowName, QStringLiteral("S_BROWSE")), 1);
}

// What a creation handler got done before it stopped.
struct CreationCase {
    const char *name;
    std::function<void(const QString &hostDirectory)> breakFiles;
    const char *errorNames; // part of the one error box's text; none when null
    bool registered;
    QString userId;
    // Pictures load in the order checked glyph, unchecked glyph, cell background, so a count is
    // enough to say which ones are present.
    int picturesLoaded;
    // An empty optional skips the check, whereas an empty string is itself an expected value, as
    // in the case without records.
    std::optional<QString> depNo; // not checked when empty
    QString accLink;
    bool boxEnabled;
    bool boxTicked;
};

// The assertion returns from this helper alone. The test records the failure but carries on with
// its case. The directory must end in a slash, since the name is appended directly.
void removeFile(const QString &directory, const char *name)
{
    ASSERT_TRUE(QFile::remove(directory + QString::fromLatin1(name))) << name;
}

// The cases pin the order: Power.dat, then registration and user, then the three pictures, then
// Kestrel.dat, then the box. With Bitmap2.bmp missing, for example, the row and U001 are in place
// and one picture is loaded, but the department stays OLD-DEP and the box stays enabled and
// ticked. A missing Kestrel.ini stops nothing; it just leaves the user empty.
TEST_F(TFormRedeemTest, ACreationStepThatFailsStopsTheLaterOnes)
{
    // The previous window's values, which a stopped handler leaves in place.
    const hostfiles::SignInValues previous{QStringLiteral("OLD-USER"), QStringLiteral("OLD-DEP"),
                                           QStringLiteral("N")};
    const CreationCase cases[] = {
        {"every file in place", [](const QString &) {}, nullptr, true, "U001", 3, "D01", "Y", true, false},
        {"no Power.dat", [](const QString &d) { removeFile(d, "Power.dat"); }, "Power.dat", false, "OLD-USER",
         0, "OLD-DEP", "N", true, true},
        {"no Kestrel.ini", [](const QString &d) { removeFile(d, "Kestrel.ini"); }, nullptr, true, "", 3,
         "D01", "Y", true, false},
        {"user under section \"private\"",
         [](const QString &d) {
             // The old file goes first, so that no user written under its usual section can
             // satisfy the lookup.
             removeFile(d, "Kestrel.ini");
             test::writeSignedInUser(d, QStringLiteral("U009"), QStringLiteral("private"));
         },
         nullptr, true, "", 3, "D01", "Y", true, false},
        {"no Bitmap1.bmp", [](const QString &d) { removeFile(d, "Bitmap1.bmp"); }, "Bitmap1.bmp", true,
         "U001", 0, "OLD-DEP", "N", true, true},
        {"no Bitmap2.bmp", [](const QString &d) { removeFile(d, "Bitmap2.bmp"); }, "Bitmap2.bmp", true,
         "U001", 1, "OLD-DEP", "N", true, true},
        {"Bitmap3.bmp not a bitmap",
         [](const QString &d) {
             // The file exists but cannot be decoded, which must stop the handler just as a
             // missing picture does. Truncating drops the valid bitmap's bytes.
             QFile file(d + QStringLiteral("Bitmap3.bmp"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a picture");
         },
         "Bitmap3.bmp", true, "U001", 2, "OLD-DEP", "N", true, true},
        {"no Kestrel.dat", [](const QString &d) { removeFile(d, "Kestrel.dat"); }, "Kestrel.dat", true,
         "U001", 3, "OLD-DEP", "N", true, true},
        {"Kestrel.dat without ACC_LINK",
         [](const QString &d) {
             test::writeSignInRecord(d, {{QStringLiteral("DEP_NO"), QStringLiteral("D02")}});
         },
         "ACC_LINK", true, "U001", 3, std::nullopt, "N", true, true},
        {"Kestrel.dat without records",
         [](const QString &d) {
             // Clearing the rows keeps the columns. An empty table is therefore no error, unlike a
             // missing ACC_LINK column: both values become empty and the box ends up disabled and
             // unticked.
             data::RecordTable table = data::readSavedRecordSet(d + QStringLiteral("Kestrel.dat"));
             table.rows.clear();
             data::writeSavedRecordSet(d + QStringLiteral("Kestrel.dat"), table);
         },
         nullptr, true, "U001", 3, "", "", false, false},
    };
    for (const CreationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks its own copy of the host files, so the fixture's directory stays whole
        // for the next one.
        QTemporaryDir caseRoot;
        const QString directory = caseRoot.path() + u'/';
        for (const QString &file : QDir(hostDirectory).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(hostDirectory + file, directory + file));
        c.breakFiles(directory);
        execute(QStringLiteral("delete from SYS_FORMDATA"));
        boxes.errors.clear();
        // The sign-in values are shared by all cases, so they are reset to recognisable old ones;
        // any that survive show a step that was not reached.
        signIn = previous;

        TFormRedeem window(RedeemEnvironment{directory, [this] { return database.params(); }, boxes, signIn});
        // The handler reports a failing step through the message boxes instead of throwing, so the
        // checks below can inspect the half-created window.
        window.runFormCreate();

        if (c.errorNames) {
            ASSERT_EQ(boxes.errors.size(), 1);
            EXPECT_TRUE(boxes.errors.first().contains(QString::fromLatin1(c.errorNames)))
                << boxes.errors.first().toStdString();
        } else {
            EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        }
        EXPECT_EQ(registrations().size(), c.registered ? 1 : 0);
        EXPECT_EQ(signIn.currentUserId, c.userId);
        // A count of 1 expands to true, false, false, so a picture loaded after the failing one
        // would also be caught.
        EXPECT_EQ(QList<bool>({!window.CheckedGlyph.isNull(), !window.UncheckedGlyph.isNull(),
                               !window.CellBackground.isNull()}),
                  QList<bool>({c.picturesLoaded > 0, c.picturesLoaded > 1, c.picturesLoaded > 2}));
        if (c.depNo) {
            EXPECT_EQ(signIn.currentDepNo, *c.depNo);
        }
        EXPECT_EQ(signIn.accLinkFlag, c.accLink);
        EXPECT_EQ(window.CheckBox1->isEnabled(), c.boxEnabled);
        EXPECT_EQ(window.CheckBox1->isChecked(), c.boxTicked);
    }
}

// The box is enabled for the exact flag "Y" alone; "y" and "YES" leave it disabled and unticked
// whatever the file says. When enabled, it is ticked for any non-zero number: 2 and 0x10 (16) tick
// it, while 0, abc, a missing file or another section do not. Section and key names match in any
// letter case.
TEST_F(TFormRedeemTest, TheRememberedChoiceCountsOnlyWhenTheLinkIsAllowed)
{
    struct Case {
        const char *accLink;
        const char *billIni; // null: no file
        bool enabled;
        bool ticked;
    };
    const Case cases[] = {
        {"Y", nullptr, true, false},
        {"Y", "[FormRedeem]\nacc_check=1\n", true, true},
        {"Y", "[FormRedeem]\nacc_check=0\n", true, false},
        {"Y", "[FormRedeem]\nacc_check=2\n", true, true},
        {"Y", "[FormRedeem]\nacc_check=0x10\n", true, true},
        {"Y", "[FormRedeem]\nacc_check=abc\n", true, false},
        {"Y", "[FormOther]\nacc_check=1\n", true, false},
        {"Y", "[formredeem]\nACC_CHECK=1\n", true, true},
        {"y", "[FormRedeem]\nacc_check=1\n", false, false},
        {"", "[FormRedeem]\nacc_check=1\n", false, false},
        {"N", "[FormRedeem]\nacc_check=1\n", false, false},
        {"YES", "[FormRedeem]\nacc_check=1\n", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("ACC_LINK \"") + c.accLink + "\", Bill.ini " +
                     (c.billIni ? c.billIni : "missing"));
        test::writeSignInRecord(hostDirectory,
                                {{QStringLiteral("DEP_NO"), QStringLiteral("D01")},
                                 {QStringLiteral("ACC_LINK"), QString::fromLatin1(c.accLink)}});
        // A file left by an earlier case would defeat one that expects none. The result is ignored
        // because there may be nothing to remove.
        QFile::remove(billIniPath());
        if (c.billIni)
            writeBillIni(c.billIni);

        // The window is created after both files are in place, because the creation handler reads
        // them.
        auto window = createWindow();
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        EXPECT_EQ(window->CheckBox1->isEnabled(), c.enabled);
        EXPECT_EQ(window->CheckBox1->isChecked(), c.ticked);
    }
}

} // namespace
} // namespace redeem::cashing
