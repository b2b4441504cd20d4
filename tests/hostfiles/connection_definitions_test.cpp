/*
 * Writes small definition files into temporary directories, asks ConnectionDefinitions for one
 * definition by name, and checks either the parameters it gives or the words of the Error it
 * throws. The main test is driven by a table: each row fixes the file's content, its permissions
 * and the password variable before the lookup, because the outcome depends on all three together.
 * Timeouts and wire compression take the same path with small tables of their own. The last test
 * reads no values at all and learns from the error message which path was used.
 */
#include "hostfiles/connection_definitions.h"
#include "platform/error.h"
#include "platform/os/host_directory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <sys/stat.h>

using redeem::Error;
using redeem::hostfiles::ConnectionDefinitions;
using redeem::sql::ConnectionParams;

namespace {

// The two passwords differ so that a comparison shows which source won. This one has to match the
// text spelled out in the file contents below, or the check that errors never quote it would
// search for something no file holds.
constexpr const char *filePassword = "Fi1e-Secret";
constexpr const char *environmentPassword = "Env-Secret";

// Sets or clears the password variable for one test and restores it after.
class PasswordVariable {
  public:
    // The old value is saved in the initializer, before the body changes the variable. Asking
    // first whether it is set keeps a variable that was set but empty apart from one that was not
    // set, since qgetenv gives an empty array for both.
    explicit PasswordVariable(const char *value)
        : saved_(qEnvironmentVariableIsSet(ConnectionDefinitions::passwordVariable)
                     ? std::optional(qgetenv(ConnectionDefinitions::passwordVariable))
                     : std::nullopt)
    {
        // Null removes the variable, so that a password in the environment of whoever runs the
        // tests cannot decide a case. An empty string is not null and would leave the variable
        // set.
        if (value)
            qputenv(ConnectionDefinitions::passwordVariable, value);
        else
            qunsetenv(ConnectionDefinitions::passwordVariable);
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT or
    // leaves by an exception.
    ~PasswordVariable()
    {
        if (saved_)
            qputenv(ConnectionDefinitions::passwordVariable, *saved_);
        else
            qunsetenv(ConnectionDefinitions::passwordVariable);
    }

  private:
    // Empty means the variable was not set before, and the destructor then unsets it again.
    std::optional<QByteArray> saved_;
};

// The strings are compared through fromLatin1, so they must stay within Latin-1. A key the file
// leaves out is expected as "" for user, role and password, but as the default for character set
// and lock timeout.
struct Expected {
    const char *database;
    const char *user;
    const char *role;
    const char *charset;
    int lockTimeout;
    const char *password;
};

// A row fills either `error` or `expected`. One with neither stops at the assertion in the test,
// before the optional is read.
struct LookupCase {
    const char *what;
    const char *content; // nullptr: no file
    // Applied with chmod once the file is written, so the umask of the test run has no influence.
    // It is not used when there is no file.
    mode_t mode;
    const char *environment; // nullptr: variable not set
    const char *name;
    // Only a part of the message, usually the key at fault or the advice given, so the rest of the
    // wording may change freely.
    const char *error; // nullptr: the lookup succeeds with `expected`
    std::optional<Expected> expected;
};

// The section not asked for stands first and has its own Database, so a lookup that ignored
// section names would give /other.fdb. The comment line and the spaces around one equals sign are
// there to be tolerated.
const char fullDefinition[] = "; comment\n[Other]\nDatabase=/other.fdb\n"
                              "[Orbis]\nDatabase = 127.0.0.1/3051:/srv/orbis.fdb\nUser_Name=CLERK\n"
                              "Role=ACCOUNTING\nServerCharSet=NONE\nLockTimeout=5\n";
// Shared by the permission and environment rows, so that between them only the mode and the
// variable differ.
const char withPassword[] = "[Orbis]\nDatabase=/srv/orbis.fdb\nUser_Name=SYSDBA\nPassword=Fi1e-Secret\n";

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.what;
}

class ConnectionDefinitionLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ConnectionDefinitionLookup, GivesParametersOrAClearError)
{
    const LookupCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(ConnectionDefinitions::fileName));
    // Without content no file is created, and the lookup itself has to report the missing path.
    if (c.content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.mode), 0);
    }
    // This must be a named object: a temporary would restore the variable at the end of its own
    // statement, before the lookup reads it.
    const PasswordVariable variable(c.environment);

    if (!c.error) {
        ASSERT_TRUE(c.expected);
        const ConnectionParams params = ConnectionDefinitions(path).lookup(c.name);
        EXPECT_EQ(params.database, QString::fromLatin1(c.expected->database));
        EXPECT_EQ(params.user, QString::fromLatin1(c.expected->user));
        EXPECT_EQ(params.role, QString::fromLatin1(c.expected->role));
        EXPECT_EQ(params.charset, QString::fromLatin1(c.expected->charset));
        EXPECT_EQ(params.lockTimeoutSeconds, c.expected->lockTimeout);
        EXPECT_EQ(params.password, QString::fromLatin1(c.expected->password));
        return;
    }
    try {
        ConnectionDefinitions(path).lookup(c.name);
        // Reached only when the lookup returned normally, which is a failure for a row that names
        // an error.
        FAIL() << "no error";
    } catch (const Error &e) {
        const std::string message = e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.error))) << message;
        // Both the name asked for and the full path must appear in each refusal, also when the
        // file does not exist.
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << message;
        EXPECT_TRUE(e.message().contains(path)) << message;
        // This matters most for rows such as the missing Database, where the file does hold a
        // password while the error is about another key.
        EXPECT_FALSE(e.message().contains(QString::fromLatin1(filePassword))) << message;
        EXPECT_FALSE(e.message().contains(QString::fromLatin1(environmentPassword))) << message;
    }
}

// The permission rows belong together. Mode 0600 lets the file's password be used, while 0644,
// 0640 and 0620 each give group or others some access and are refused with "chmod 600". The
// refusal needs both a password in the file and no password in the environment: 0644 passes when
// either condition is absent. The other rows show that an empty value counts as an absent key,
// except for Database, which is required.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionDefinitionLookup,
    ::testing::Values(
        LookupCase{"every key", fullDefinition, 0644, nullptr, "Orbis", nullptr,
                   Expected{"127.0.0.1/3051:/srv/orbis.fdb", "CLERK", "ACCOUNTING", "NONE", 5, ""}},
        LookupCase{"defaults, name in other case", "[ORBIS]\ndatabase=/srv/orbis.fdb\n", 0644, nullptr,
                   "Orbis", nullptr, Expected{"/srv/orbis.fdb", "", "", "BIG_5", 30, ""}},
        LookupCase{"empty character set and lock timeout take the defaults",
                   "[Orbis]\nDatabase=/a.fdb\nServerCharSet=\nLockTimeout=\n", 0644, nullptr, "Orbis",
                   nullptr, Expected{"/a.fdb", "", "", "BIG_5", 30, ""}},
        LookupCase{"no lock wait", "[Orbis]\nDatabase=/a.fdb\nLockTimeout=0\n", 0644, nullptr, "Orbis",
                   nullptr, Expected{"/a.fdb", "", "", "BIG_5", 0, ""}},
        LookupCase{"a negative lock timeout is refused", "[Orbis]\nDatabase=/a.fdb\nLockTimeout=-1\n", 0644,
                   nullptr, "Orbis", "LockTimeout", std::nullopt},
        LookupCase{"a negative answer timeout is refused", "[Orbis]\nDatabase=/a.fdb\nAnswerTimeout=-5\n",
                   0644, nullptr, "Orbis", "AnswerTimeout", std::nullopt},
        LookupCase{"a connect timeout that is not a number", "[Orbis]\nDatabase=/a.fdb\nConnectTimeout=x\n",
                   0644, nullptr, "Orbis", "ConnectTimeout", std::nullopt},
        LookupCase{"password of a private file", withPassword, 0600, nullptr, "Orbis", nullptr,
                   Expected{"/srv/orbis.fdb", "SYSDBA", "", "BIG_5", 30, filePassword}},
        LookupCase{"the environment wins over a private file", withPassword, 0600, environmentPassword,
                   "Orbis", nullptr,
                   Expected{"/srv/orbis.fdb", "SYSDBA", "", "BIG_5", 30, environmentPassword}},
        LookupCase{"the environment wins, the readable file's password is not used", withPassword, 0644,
                   environmentPassword, "Orbis", nullptr,
                   Expected{"/srv/orbis.fdb", "SYSDBA", "", "BIG_5", 30, environmentPassword}},
        LookupCase{"environment password with a file that holds none", "[Orbis]\nDatabase=/a.fdb\n", 0644,
                   environmentPassword, "Orbis", nullptr,
                   Expected{"/a.fdb", "", "", "BIG_5", 30, environmentPassword}},
        LookupCase{"readable file without password", "[Orbis]\nDatabase=/a.fdb\n", 0644, nullptr, "Orbis",
                   nullptr, Expected{"/a.fdb", "", "", "BIG_5", 30, ""}},
        LookupCase{"world-readable file with password", withPassword, 0644, nullptr, "Orbis", "chmod 600",
                   std::nullopt},
        LookupCase{"group-readable file with password", withPassword, 0640, nullptr, "Orbis", "chmod 600",
                   std::nullopt},
        LookupCase{"group-writable file with password", withPassword, 0620, nullptr, "Orbis", "chmod 600",
                   std::nullopt},
        LookupCase{"unknown definition", withPassword, 0600, nullptr, "Kestrel", "no such definition",
                   std::nullopt},
        LookupCase{"missing file", nullptr, 0, nullptr, "Orbis", "does not exist", std::nullopt},
        LookupCase{"missing Database", "[Orbis]\nUser_Name=SYSDBA\nPassword=Fi1e-Secret\n", 0600, nullptr,
                   "Orbis", "Database", std::nullopt},
        LookupCase{"empty Database", "[Orbis]\nDatabase=\nPassword=Fi1e-Secret\n", 0600, nullptr, "Orbis",
                   "Database", std::nullopt},
        LookupCase{"lock timeout that is not a number",
                   "[Orbis]\nDatabase=/a.fdb\nLockTimeout=soon\nPassword=Fi1e-Secret\n", 0600, nullptr,
                   "Orbis", "LockTimeout", std::nullopt}),
    [](const ::testing::TestParamInfo<LookupCase> &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "no lock wait"
        // becomes "no_lock_wait". The names must also be unique, so two descriptions may not
        // differ in punctuation alone. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char *p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// How long a connection waits on the server: as given, or the defaults.
TEST(ConnectionDefinitionTimeouts, AreReadOrTakeTheDefaults)
{
    struct Case {
        const char *content;
        int connect, answer;
    };
    // The first row refers to the class's own constants and so follows a change of the defaults.
    // The second shows that 0 is taken as given and not replaced by a default.
    for (const Case &c :
         {Case{"[Orbis]\nDatabase=h:/a.fdb\n", ConnectionDefinitions::defaultConnectTimeoutSeconds,
               ConnectionDefinitions::defaultAnswerTimeoutSeconds},
          Case{"[Orbis]\nDatabase=h:/a.fdb\nConnectTimeout=4\nAnswerTimeout=0\n", 4, 0}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromLatin1(ConnectionDefinitions::fileName));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const ConnectionParams params = ConnectionDefinitions(path).lookup(QStringLiteral("Orbis"));
        EXPECT_EQ(params.connectTimeoutSeconds, c.connect) << c.content;
        EXPECT_EQ(params.answerTimeoutSeconds, c.answer) << c.content;
    }
}

// A server is asked to compress the wire unless the definition says not to.
TEST(ConnectionDefinitionWireCompression, IsOnForAServerUnlessSwitchedOff)
{
    struct Case {
        const char *content;
        std::optional<bool> compressed; // none: refused naming the key
    };
    // The default follows from Database: "dbhost/3050:/srv/erp.fdb" names a server and is
    // compressed, the bare path is not. A written value overrides this in both directions, an
    // empty one leaves the default in force, and an unknown word is refused.
    for (const Case &c :
         {Case{"[Orbis]\nDatabase=dbhost/3050:/srv/erp.fdb\n", true},
          Case{"[Orbis]\nDatabase=/srv/erp.fdb\n", false},
          Case{"[Orbis]\nDatabase=dbhost:/srv/erp.fdb\nWireCompression=false\n", false},
          Case{"[Orbis]\nDatabase=dbhost:/srv/erp.fdb\nWireCompression=0\n", false},
          Case{"[Orbis]\nDatabase=dbhost:/srv/erp.fdb\nWireCompression=\n", true},
          Case{"[Orbis]\nDatabase=/srv/erp.fdb\nWireCompression=True\n", true},
          Case{"[Orbis]\nDatabase=dbhost:/srv/erp.fdb\nWireCompression=maybe\n", std::nullopt}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromLatin1(ConnectionDefinitions::fileName));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // This asks whether a value is expected, not whether it is true, so the rows expecting
        // false are compared here as well.
        if (c.compressed) {
            EXPECT_EQ(ConnectionDefinitions(path).lookup(QStringLiteral("Orbis")).wireCompression,
                      *c.compressed)
                << c.content;
            continue;
        }
        try {
            ConnectionDefinitions(path).lookup(QStringLiteral("Orbis"));
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "no error: " << c.content;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("WireCompression"))) << e.message().toStdString();
        }
    }
}

TEST(ConnectionDefinitionsInHostDirectory, ReadsTheFileBesideTheHostProgram)
{
    // The two parts are joined without a separator, so hostDirectory has to end with a slash.
    const QString expected =
        redeem::os::hostDirectory() + QString::fromLatin1(ConnectionDefinitions::fileName);
    try {
        // A name that should not be defined makes the lookup fail whether or not a definition file
        // lies beside the test program, and the error then tells the path.
        ConnectionDefinitions::inHostDirectory().lookup(QStringLiteral("NoSuchDefinition"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
    }
}

} // namespace
