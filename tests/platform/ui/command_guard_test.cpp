/*
 * Checks what the user is shown when a command fails. Commands run through runGuarded with message
 * boxes that record instead of appearing, so its result and the recorded errors can be compared.
 * The ending of the shown text is tested separately.
 */
#include "platform/ui/command_guard.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>

using namespace redeem;

TEST(CommandGuard, ErrorsReachTheErrorBoxAndSilentAbortsShowNothing)
{
    struct Case {
        const char *name;
        std::function<void()> command;
        bool ranToEnd;
        QStringList errors;
    };
    const Case cases[] = {
        {"normal", [] {}, true, {}},
        {"silent abort", [] { throw SilentAbort(); }, false, {}},
        {"error", [] { throw Error("Unable to Load DLL"); }, false, {"Unable to Load DLL"}},
        {"foreign exception", [] { throw std::runtime_error("bad"); }, false, {"bad"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingMessageBoxes boxes;
        EXPECT_EQ(ui::runGuarded(boxes, nullptr, c.command), c.ranToEnd);
        EXPECT_EQ(boxes.errors, c.errors);
        EXPECT_TRUE(boxes.notices.isEmpty());
    }
}

TEST(ErrorBoxText, FullStopAddedOnlyAfterCharactersSortingAfterIt)
{
    // The last character decides: a stop is added only if it sorts after '.', as '/' does. '-' and
    // '!' sort before it, so those texts stay as they are.
    const std::pair<const char *, const char *> cases[] = {
        {"Unable to Load DLL", "Unable to Load DLL."},
        {"權限不足", "權限不足."},
        {"Done.", "Done."},
        {"權限不足...!", "權限不足...!"},
        {"value -", "value -"},
        {"x/", "x/."},
        {"", ""},
    };
    for (const auto &[message, shown] : cases)
        EXPECT_EQ(ui::errorBoxText(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
}
