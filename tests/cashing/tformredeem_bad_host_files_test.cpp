// The cashing window over a host directory whose files the host broke: each
// fault is told in an error box that names the file, the window still opens
// and runs the commands its rights allow, and no file of the directory is
// written over with less than it held (the window writes only its own key of
// "Bill.ini").

#include "redeem_window_fixture.h"
#include "support/unprivileged_files.h"

#include <QDir>
#include <QMap>
#include <QTest>

namespace redeem::cashing {
namespace {

// A failed assertion returns from this helper alone, and the caller carries on with the failure
// recorded. The file is flushed and closed when the function ends.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that must
// tell the two apart need another check.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The content is read in full before writing truncates the file. The division rounds down, so 101
// bytes leave 50, and an empty file stays empty.
void keepFirstHalf(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    writeBytes(path, bytes.first(bytes.size() / 2));
}

// Power.dat as a host writes it, with the given text in place of the row.
QByteArray powerFile(const QByteArray &row)
{
    // The header declares eight fields, so a row is a JSON array of eight values in this order. In
    // the row with "1" in quotes the text lands on the sixth field, S_BROWSE, which is declared as
    // an integer.
    return R"({"fields":[{"name":"Form_name","type":"text"},{"name":"S_INSERT","type":"integer"},)"
           R"({"name":"S_DELETE","type":"integer"},{"name":"S_EDIT","type":"integer"},)"
           R"({"name":"S_POST","type":"integer"},{"name":"S_BROWSE","type":"integer"},)"
           R"({"name":"S_PRINT","type":"integer"},{"name":"S_AGREE","type":"integer"}],"rows":[)" +
           row + "]}";
}

// The declared type of ACC_LINK is a parameter so that it can contradict the row: "integer" with
// the value "Y" is valid JSON but does not fit its own header.
QByteArray signInFile(const QByteArray &accLinkType, const QByteArray &row)
{
    return R"({"fields":[{"name":"DEP_NO","type":"text"},{"name":"ACC_LINK","type":")" + accLinkType +
           R"("}],"rows":[)" + row + "]}";
}

// One fault and what the window must make of it. The fault is applied before the window exists.
// When no error is expected at creation, the test requires that there is no error box at all. A
// null userId skips the check of the user, whereas an empty one requires the user id to be empty.
struct BadFileCase {
    const char *name;
    const char *file;
    std::function<void(const QString &path)> breakFile;
    bool errorAtCreation;   // an error box naming the file while the window is created
    bool commandsWork;      // F5 starts a new document
    bool readOnlyDirectory; // the directory and its files cannot be written
    const char *userId;     // the signed-in user read, where it matters
};

// GoogleTest finds this through the namespace of the type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const BadFileCase &c, std::ostream *out)
{
    *out << c.name;
}

class BadHostFile : public TFormRedeemTest, public testing::WithParamInterface<BadFileCase> {
  protected:
    // Maps each plain file name to its content, so two states of the directory can be compared
    // with one ==. Subdirectories and hidden files are not listed.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(hostDirectory).entryList(QDir::Files))
            files.insert(name, readBytes(hostDirectory + name));
        return files;
    }

    void makeReadOnly() const
    {
        // Both levels are needed. Read-only files stop writing in place, and a directory without
        // write permission stops files from being created, removed or renamed in it.
        for (const QString &name : QDir(hostDirectory).entryList(QDir::Files))
            ASSERT_TRUE(QFile::setPermissions(hostDirectory + name,
                                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The directory above stays reachable for the unprivileged user.
        ASSERT_TRUE(QFile::setPermissions(hostRoot.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ExeOwner | QFile::ReadOther |
                                                               QFile::ExeOther));
        ASSERT_TRUE(QFile::setPermissions(hostDirectory, QFile::ReadOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther));
    }

    // Removing a file needs write permission on its directory and not on the file, so the files
    // can stay read-only. This also runs after an assertion has ended the test early.
    void TearDown() override
    {
        // QTemporaryDir must be able to remove what it made.
        QFile::setPermissions(hostDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The key goes to a memo inside the window, as when a clerk presses it while typing, so the
    // window has to pick up a function key that a child control receives first.
    static void press(TFormRedeem &window, Qt::Key key)
    {
        QWidget *memo = window.findChild<QWidget *>(QStringLiteral("DBMemo1"));
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        QTest::keyClick(memo, key);
    }
};

TEST_P(BadHostFile, IsReportedByNameAndNothingIsWrittenOverWithLess)
{
    const BadFileCase &c = GetParam();
    const QString file = QString::fromLatin1(c.file);
    c.breakFile(hostDirectory + file);
    if (c.readOnlyDirectory)
        makeReadOnly();
    // Taken after the fault is applied, so "nothing lost" means that the broken content itself
    // survives, byte for byte, for someone to repair.
    const QMap<QString, QByteArray> before = snapshot();

    auto window = createWindow();
    if (c.errorAtCreation) {
        // This must stop the test when the list is empty, because first() on the next line needs
        // an element.
        ASSERT_EQ(boxes.errors.size(), 1) << boxes.errors.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.errors.first().contains(file)) << boxes.errors.first().toStdString();
    } else {
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    }
    if (c.userId) {
        // The expected text is read as UTF-8 because one case contains U+FFFD, which Latin-1
        // cannot hold.
        EXPECT_EQ(signIn.currentUserId, QString::fromUtf8(c.userId));
    }

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Boxes shown during creation are set aside here, so the checks below judge the key press
    // alone.
    const qsizetype errorsBefore = boxes.errors.size();
    press(*window, Qt::Key_F5);
    const data::RecordSet &headers = window->recordSets().CDS_RedeemMaster();
    if (c.commandsWork) {
        EXPECT_EQ(headers.state(), data::RecordSetState::Insert);
        EXPECT_EQ(boxes.errors.size(), errorsBefore) << boxes.errors.join(u'\n').toStdString();
    } else {
        EXPECT_EQ(headers.state(), data::RecordSetState::Browse);
        // The refusal may come as an error or as a notice, so both lists are added up.
        EXPECT_GT(boxes.errors.size() + boxes.notices.size(), errorsBefore) << "the refusal is told";
    }

    {
        // Permission bits do not stop a process that runs as root, so the read-only cases need the
        // close to happen with an ordinary user's file access. The guard ends with this block,
        // before the directory is read again.
        const test::UnprivilegedFiles clerk;
        window->close();
    }
    EXPECT_FALSE(window->isVisible()) << "the window closes, whatever became of Bill.ini";
    if (c.readOnlyDirectory) {
        // The read-only cases expect no error at creation or from F5, so an error in the list now
        // comes from closing.
        ASSERT_FALSE(boxes.errors.isEmpty());
        EXPECT_TRUE(boxes.errors.last().contains(QStringLiteral("Bill.ini")))
            << boxes.errors.last().toStdString();
    }

    const QMap<QString, QByteArray> after = snapshot();
    // Walks the files that were there before, so a file that the close creates is tolerated here.
    // The whole-map comparison at the end rules that out for the read-only cases.
    for (auto kept = before.cbegin(); kept != before.cend(); ++kept) {
        SCOPED_TRACE(kept.key().toStdString());
        ASSERT_TRUE(after.contains(kept.key()));
        if (kept.key() == QLatin1String("Bill.ini")) {
            // The one key the window writes may change; every other line stays.
            for (const QByteArray &line : kept.value().split('\n')) {
                // Splitting at the newline leaves a carriage return on the line, so a changed line
                // ending would fail too. Presence is checked, not order.
                if (!line.startsWith("acc_check")) {
                    EXPECT_TRUE(after[kept.key()].contains(line)) << line.toStdString();
                }
            }
        } else {
            EXPECT_EQ(after[kept.key()], kept.value()) << "only Bill.ini is the module's to write";
        }
    }
    if (c.readOnlyDirectory) {
        EXPECT_EQ(after, before);
    }
}

const auto notABitmap = [](const QString &path) { writeBytes(path, "GIF89a, not a bitmap"); };
const auto emptied = [](const QString &path) { writeBytes(path, {}); };
// Removal fails when the file is not there, so this also proves that the fixture had supplied it.
const auto missing = [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); };

// The outcome follows the file. Without readable rights the new-document command is refused. A
// broken sign-in record or picture costs one error box but leaves the commands working, and the
// user id is still read because it comes from Kestrel.ini. A bad choice in Bill.ini raises no box
// at creation.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadHostFile,
    testing::Values(
        BadFileCase{"PowerMissing", "Power.dat", missing, true, false, false, nullptr},
        BadFileCase{"PowerEmpty", "Power.dat", emptied, true, false, false, nullptr},
        BadFileCase{"PowerTruncated", "Power.dat", keepFirstHalf, true, false, false, nullptr},
        BadFileCase{
            "PowerRightAsText", "Power.dat",
            [](const QString &path) { writeBytes(path, powerFile(R"(["FormRedeem",1,1,1,1,"1",1,1])")); },
            true, false, false, nullptr},
        BadFileCase{
            "PowerNotBig5", "Power.dat",
            [](const QString &path) { writeBytes(path, powerFile("[\"FormRedeem\xa4\",1,1,1,1,1,1,1]")); },
            true, false, false, nullptr},
        BadFileCase{"SignInMissing", "Kestrel.dat", missing, true, true, false, "U001"},
        BadFileCase{"SignInEmpty", "Kestrel.dat", emptied, true, true, false, "U001"},
        BadFileCase{"SignInTruncated", "Kestrel.dat", keepFirstHalf, true, true, false, "U001"},
        BadFileCase{"SignInLinkAsNumber", "Kestrel.dat",
                    [](const QString &path) { writeBytes(path, signInFile("integer", R"(["D01","Y"])")); },
                    true, true, false, "U001"},
        BadFileCase{"SignInNotBig5", "Kestrel.dat",
                    [](const QString &path) { writeBytes(path, signInFile("text", "[\"D01\xa4\",\"Y\"]")); },
                    true, true, false, "U001"},
        BadFileCase{"UserFileTruncated", "Kestrel.ini",
                    [](const QString &path) { writeBytes(path, "[privite]\nUSE"); }, false, true, false, ""},
        // The broken character stays visible rather than dropped, so a new
        // document refuses it as its maker instead of storing another id.
        BadFileCase{"UserIdNotBig5", "Kestrel.ini",
                    [](const QString &path) { writeBytes(path, "[privite]\nUSERID=U0\xa4\n"); }, false, false,
                    false, "U0\uFFFD"},
        BadFileCase{"CheckedPictureNotABitmap", "Bitmap1.bmp", notABitmap, true, true, false, nullptr},
        BadFileCase{"UncheckedPictureEmpty", "Bitmap2.bmp", emptied, true, true, false, nullptr},
        BadFileCase{"BackgroundTruncated", "Bitmap3.bmp",
                    [](const QString &path) {
                        // A bitmap starts with a 14-byte file header, so 20 bytes end inside the
                        // header that follows it: the file is recognisable as a bitmap but has no
                        // usable size or pixels.
                        const QByteArray bytes = readBytes(path);
                        writeBytes(path, bytes.first(20));
                    },
                    true, true, false, nullptr},
        BadFileCase{"ChoiceNotBig5", "Bill.ini",
                    [](const QString &path) {
                        // The undecodable byte sits in another program's section, and the window
                        // must still rewrite its own key without altering that line or the comment
                        // at the end.
                        writeBytes(path,
                                   "[Other]\r\nname=\xa4\"x\r\n[FormRedeem]\r\nacc_check=1\r\n; kept\r\n");
                    },
                    false, true, false, nullptr},
        BadFileCase{"ChoiceNotANumber", "Bill.ini",
                    [](const QString &path) { writeBytes(path, "[FormRedeem]\nacc_check=yes please\n"); },
                    false, true, false, nullptr},
        BadFileCase{
            "ReadOnlyDirectoryWithChoice", "Bill.ini",
            [](const QString &path) { writeBytes(path, "[FormRedeem]\nacc_check=0\n[Other]\nx=1\n"); }, false,
            true, true, "U001"},
        BadFileCase{"ReadOnlyDirectoryWithoutChoice", "Bill.ini", [](const QString &) {}, false, true, true,
                    "U001"}),
    [](const testing::TestParamInfo<BadFileCase> &info) { return info.param.name; });

} // namespace
} // namespace redeem::cashing
