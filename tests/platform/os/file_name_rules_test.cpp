/*
 * Checks with tables of names how the suite's library and program names become file names on this
 * platform. A name is converted when it ends in .dll or .exe, in whatever letter case, and
 * otherwise comes back unchanged.
 */
#include "platform/os/companion_module.h"
#include "platform/os/program_launcher.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *suiteName;
    const char *fileName;
};

TEST(FileNameRules, CompanionLibraryDllBecomesLibSo)
{
    // Only the last ending is replaced and the rest keeps its letter case: "Ledger.book.dll"
    // becomes "libLedger.book.so".
    const NameCase cases[] = {
        {"Ledgerbook.dll", "libLedgerbook.so"},       {"Ledgerbook.DLL", "libLedgerbook.so"},
        {"LEDGERBOOK.Dll", "libLEDGERBOOK.so"},       {"Ledger.book.dll", "libLedger.book.so"},
        {"libLedgerbook.so", "libLedgerbook.so"},     {"Ledgerbook", "Ledgerbook"},
        {"Ledgerbook.dll.bak", "Ledgerbook.dll.bak"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.suiteName);
        EXPECT_EQ(redeem::os::companionLibraryFileName(QString::fromUtf8(c.suiteName)),
                  QString::fromUtf8(c.fileName));
    }
}

TEST(FileNameRules, SiblingProgramExeBecomesLowerCaseName)
{
    // Lower case comes only with a removed .exe: "PRINTDESK.EXE" gives "printdesk", but
    // "Vouchpost" keeps its capital.
    const NameCase cases[] = {
        {"Vouchpost.exe", "vouchpost"},
        {"Printdesk.exe", "printdesk"},
        {"PRINTDESK.EXE", "printdesk"},
        {"Voucher.Post.Exe", "voucher.post"},
        {"Vouchpost", "Vouchpost"},
        {"argv-recorder", "argv-recorder"},
        {"Vouchpost.exe.old", "Vouchpost.exe.old"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.suiteName);
        EXPECT_EQ(redeem::os::siblingProgramFileName(QString::fromUtf8(c.suiteName)),
                  QString::fromUtf8(c.fileName));
    }
}

} // namespace
