// The diagnostic log as the administrator reads it: each failure one whole
// JSON line with the database's own words, rotated at its size, silent when
// its logging category is turned off.

#include "hostfiles/diagnostic_log.h"

#include "platform/os/shared_log_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using redeem::Diagnosis;
using redeem::hostfiles::DiagnosticEntry;
using redeem::hostfiles::DiagnosticLog;

namespace {

// The messages that reach Qt's message handler while it lives, with their
// categories, as a host's own handler would see them.
class CapturedMessages {
  public:
    // The list outlives each object, so it is emptied here; otherwise messages captured by an
    // earlier test would be counted in this one.
    CapturedMessages() : previous_(qInstallMessageHandler(&record)) { messages().clear(); }
    // Captures that overlap must end in the reverse order of their start, or a handler already
    // given up would be installed again.
    ~CapturedMessages() { qInstallMessageHandler(previous_); }
    // A copy would put the previous handler back a second time, at a moment when another one may
    // be in place.
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    struct Message {
        QString category;
        QString text;
    };
    // Qt's handler is a plain function without an object behind it, so the messages are kept in a
    // static list that it can reach.
    static QList<Message> &messages()
    {
        static QList<Message> captured;
        return captured;
    }

  private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // The context holds a bare pointer to the category name, so the text is copied for use
        // after the handler has returned.
        messages().append({QString::fromLatin1(context.category), text});
    }

    QtMessageHandler previous_;
};

// A fixed offset of 28800 seconds makes the expected text independent of the machine's time zone.
// The 345 milliseconds appear in the JSON time but not in the text for a person.
const QDateTime morning(QDate(2026, 12, 18), QTime(8, 1, 2, 345), QTimeZone(8 * 3600));

// Every field is filled, and the texts contain line breaks, quotation marks and Chinese, so an
// entry stays on one line only if the breaks are escaped. Tests tell entries apart by `document`.
DiagnosticEntry refusedSave(const QString &document, const QDateTime &time = morning)
{
    DiagnosticEntry entry;
    entry.time = time;
    entry.user = QStringLiteral("A001");
    entry.window = QStringLiteral("FormRedeem");
    entry.operation = QStringLiteral("儲存F8");
    entry.document = document;
    entry.told = QStringLiteral("交易失敗..!\n票據 CHK0001 沒有到期日。");
    entry.diagnosis.text = QStringLiteral("validation error for column \"REDEEM_SUB\".\"EXPDATE\", value "
                                          "\"*** null ***\"\n觸發器拒絕了這一列");
    entry.diagnosis.codes = {335544347, 335544665};
    entry.diagnosis.sqlState = QStringLiteral("23000");
    entry.diagnosis.sqlCode = -625;
    return entry;
}

// A file that cannot be opened gives the same empty result as an empty one, so a test about
// existence has to ask QFile::exists.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document numbers of the entries a file holds, in its order.
QStringList documentsIn(const QString &path)
{
    QStringList documents;
    for (const QByteArray &line : contentsOf(path).split('\n')) {
        // The last line break leaves an empty piece after the split, which is not an entry. A line
        // that is not JSON is not skipped but adds an empty string, so damage shows up in the
        // comparison.
        if (!line.isEmpty())
            documents << QJsonDocument::fromJson(line).object().value(QStringLiteral("document")).toString();
    }
    return documents;
}

// The counterpart of documentsIn for entries that came through DiagnosticLog::read, so both can be
// compared with the same kind of list.
QStringList documentsOf(const QList<DiagnosticEntry> &entries)
{
    QStringList documents;
    for (const DiagnosticEntry &entry : entries)
        documents << entry.document;
    return documents;
}

class DiagnosticLogTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString logPath() const { return dir.filePath(QLatin1String(DiagnosticLog::fileName)); }

    QTemporaryDir dir;
};

TEST_F(DiagnosticLogTest, AnEntryIsOneJsonLineReadBackWhole)
{
    const DiagnosticEntry entry = refusedSave(QStringLiteral("20261218001"));
    // Installed before the write, because the message is sent during it.
    CapturedMessages captured;
    DiagnosticLog(logPath()).write(entry);

    const QByteArray contents = contentsOf(logPath());
    // One line break in all, and that at the very end, shows that the breaks inside the texts were
    // escaped.
    ASSERT_EQ(contents.count('\n'), 1) << contents.toStdString();
    ASSERT_TRUE(contents.endsWith('\n'));
    EXPECT_TRUE(contents.contains(QStringLiteral("交易失敗").toUtf8())) << "UTF-8, not escaped";
    const QJsonObject object = QJsonDocument::fromJson(contents).object();
    // QJsonObject gives its keys sorted, so this list says which keys exist, not in what order
    // they were written.
    EXPECT_EQ(object.keys(),
              QStringList({"database", "document", "operation", "time", "told", "user", "window"}));
    EXPECT_EQ(object.value(QStringLiteral("time")).toString(),
              QStringLiteral("2026-12-18T08:01:02.345+08:00"));
    const QJsonObject database = object.value(QStringLiteral("database")).toObject();
    EXPECT_EQ(database.keys(), QStringList({"codes", "message", "sqlcode", "sqlstate"}));
    EXPECT_EQ(database.value(QStringLiteral("sqlstate")).toString(), QStringLiteral("23000"));

    // A second log object does the reading, so the values can only have come from the file.
    const QList<DiagnosticEntry> read = DiagnosticLog(logPath()).read();
    ASSERT_EQ(read.size(), 1);
    const DiagnosticEntry &back = read.constFirst();
    EXPECT_EQ(back.time, entry.time);
    // Comparing two QDateTime values compares the instant alone, and 00:01:02.345 UTC would be
    // equal too. The offset therefore needs its own check.
    EXPECT_EQ(back.time.offsetFromUtc(), 8 * 3600);
    EXPECT_EQ(back.user, entry.user);
    EXPECT_EQ(back.window, entry.window);
    EXPECT_EQ(back.operation, entry.operation);
    EXPECT_EQ(back.document, entry.document);
    EXPECT_EQ(back.told, entry.told);
    EXPECT_EQ(back.diagnosis.text, entry.diagnosis.text);
    EXPECT_EQ(back.diagnosis.codes, entry.diagnosis.codes);
    EXPECT_EQ(back.diagnosis.sqlState, entry.diagnosis.sqlState);
    EXPECT_EQ(back.diagnosis.sqlCode, entry.diagnosis.sqlCode);

    // A host's message handler sees the entry once, through the category.
    ASSERT_EQ(CapturedMessages::messages().size(), 1);
    EXPECT_EQ(CapturedMessages::messages()[0].category, QStringLiteral("redeem.diagnostics"));
    EXPECT_TRUE(CapturedMessages::messages()[0].text.contains(QStringLiteral("20261218001")));
    EXPECT_TRUE(CapturedMessages::messages()[0].text.contains(QStringLiteral("335544347")));
}

TEST_F(DiagnosticLogTest, AnEntryWithoutItsTimeIsWrittenWithTheTimeOfWriting)
{
    DiagnosticEntry entry = refusedSave(QStringLiteral("20261218001"));
    // An invalid time is how an entry says that it has none.
    entry.time = QDateTime();
    // The time is stored in milliseconds, and the lower bound leaves one of them as slack.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    DiagnosticLog(logPath()).write(entry);

    const QList<DiagnosticEntry> read = DiagnosticLog(logPath()).read();
    ASSERT_EQ(read.size(), 1);
    EXPECT_GE(read[0].time, before);
    EXPECT_LE(read[0].time, QDateTime::currentDateTime());
}

TEST_F(DiagnosticLogTest, ForAPersonTheTimeComesFirstThenWhoWhereWhatAndTheDatabasesWords)
{
    EXPECT_EQ(
        refusedSave(QStringLiteral("20261218001")).toText(),
        QStringLiteral("2026-12-18T08:01:02+08:00  user A001  window FormRedeem  operation 儲存F8  "
                       "document 20261218001\n"
                       "told: 交易失敗..!\n"
                       "票據 CHK0001 沒有到期日。\n"
                       "validation error for column \"REDEEM_SUB\".\"EXPDATE\", value \"*** null ***\"\n"
                       "觸發器拒絕了這一列\n"
                       "Firebird error codes: 335544347, 335544665\n"
                       "SQLSTATE: 23000\n"
                       "SQLCODE: -625"));
    // With no document number and no diagnosis, their parts must vanish completely, labels and
    // line breaks included.
    DiagnosticEntry plain = refusedSave({});
    plain.diagnosis = Diagnosis{};
    EXPECT_EQ(plain.toText(), QStringLiteral("2026-12-18T08:01:02+08:00  user A001  window FormRedeem  "
                                             "operation 儲存F8\n"
                                             "told: 交易失敗..!\n"
                                             "票據 CHK0001 沒有到期日。"));
}

TEST_F(DiagnosticLogTest, RotationKeepsTheNewestEntriesInTheFileAndThePreviousInTheRotatedOne)
{
    // Entries of one length, three to a file.
    const qint64 entryLength =
        QJsonDocument(refusedSave(QStringLiteral("D1")).toJson()).toJson(QJsonDocument::Compact).size() + 1;
    // The limit is three entries exactly, with each one's line break counted in entryLength.
    const DiagnosticLog log(logPath(), 3 * entryLength);
    // Numbers of one digit keep all entries equally long; D10 would be a byte longer and upset the
    // count. Eight entries bring two rotations: D1 to D3 are moved out first and then lost when D4
    // to D6 take their place, leaving D7 and D8 in the current file.
    for (int n = 1; n <= 8; ++n)
        log.write(refusedSave(QStringLiteral("D%1").arg(n)));

    EXPECT_EQ(documentsIn(logPath()), QStringList({"D7", "D8"}));
    EXPECT_EQ(documentsIn(redeem::os::rotatedLogPath(logPath())), QStringList({"D4", "D5", "D6"}));
    // Reading joins both files with the rotated one first, so the entries come oldest first.
    EXPECT_EQ(documentsOf(log.read()), QStringList({"D4", "D5", "D6", "D7", "D8"}));
}

TEST_F(DiagnosticLogTest, TheCategoryTurnedOffWritesNothingAnywhere)
{
    // Filter rules hold for the whole process, so they are reset below before anything else is
    // logged.
    QLoggingCategory::setFilterRules(QStringLiteral("redeem.diagnostics.warning=false"));
    {
        CapturedMessages captured;
        DiagnosticLog(logPath()).write(refusedSave(QStringLiteral("20261218001")));
        EXPECT_TRUE(CapturedMessages::messages().isEmpty());
    }
    QLoggingCategory::setFilterRules({});
    // Checked by existence, because an empty file created by the write would also be wrong.
    EXPECT_FALSE(QFile::exists(logPath()));

    // Turned on again, the same entry is written.
    CapturedMessages captured;
    DiagnosticLog(logPath()).write(refusedSave(QStringLiteral("20261218001")));
    EXPECT_EQ(documentsIn(logPath()), QStringList({"20261218001"}));
}

TEST_F(DiagnosticLogTest, ALogThatCannotBeWrittenIsSaidThroughTheCategoryAndTheEntryStillGoesThere)
{
    // The parent directory does not exist, so opening fails for root as well, which a test based
    // on permissions could not promise.
    const QString path = dir.filePath(QStringLiteral("missing/Redeem.log"));
    CapturedMessages captured;
    DiagnosticLog(path).write(refusedSave(QStringLiteral("20261218001")));

    // The order matters: first the complaint about the file, then the entry itself, so its content
    // is not lost.
    ASSERT_EQ(CapturedMessages::messages().size(), 2);
    EXPECT_TRUE(CapturedMessages::messages()[0].text.startsWith(
        QStringLiteral("The diagnostic log %1 cannot be written").arg(path)))
        << CapturedMessages::messages()[0].text.toStdString();
    EXPECT_TRUE(CapturedMessages::messages()[1].text.contains(QStringLiteral("20261218001")));
}

TEST_F(DiagnosticLogTest, ReadingPassesOverLinesThatAreNotEntriesAndKeepsThoseSinceATime)
{
    // Builds the line without DiagnosticLog::write, so the files can be laid out by hand with
    // damaged lines between good ones.
    const auto line = [](const QString &document, int hour) {
        const DiagnosticEntry entry =
            refusedSave(document, QDateTime(QDate(2026, 12, 18), QTime(hour, 0), QTimeZone(8 * 3600)));
        return QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact) + '\n';
    };
    QFile rotated(redeem::os::rotatedLogPath(logPath()));
    ASSERT_TRUE(rotated.open(QIODevice::WriteOnly));
    rotated.write(line(QStringLiteral("D7"), 7) + "not JSON\n");
    rotated.close();
    QFile current(logPath());
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    // In order: an array, an object without a time, one whose time cannot be read, an empty line,
    // two good entries, and a last line cut off in the middle as an interrupted write would leave
    // it.
    current.write("[1, 2]\n{\"document\": \"no time\"}\n{\"time\": \"yesterday\"}\n\n" + line("D8", 8) +
                  line("D9", 9) + "{\"time\": \"2026-12-18T10:00:00+08:00\", \"doc");
    current.close();

    const DiagnosticLog log(logPath());
    EXPECT_EQ(documentsOf(log.read()), QStringList({"D7", "D8", "D9"}));
    // Midnight UTC is 08:00 at this offset, exactly the time of D8, so the limit itself is
    // included. D7 lies an hour earlier and drops out.
    EXPECT_EQ(documentsOf(log.read(QDateTime(QDate(2026, 12, 18), QTime(0, 0), Qt::UTC))),
              QStringList({"D8", "D9"}));
    EXPECT_EQ(documentsOf(log.read(QDateTime(QDate(2026, 12, 18), QTime(9, 0), QTimeZone(8 * 3600)))),
              QStringList({"D9"}));
}

TEST_F(DiagnosticLogTest, TheHostDirectorysLogIsRedeemLogBesideTheProgram)
{
    EXPECT_EQ(DiagnosticLog::inHostDirectory().filePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Redeem.log"));
}

} // namespace
