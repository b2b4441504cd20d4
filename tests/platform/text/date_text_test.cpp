// Dates written and read with the user's regional date separator.

#include "platform/text/date_text.h"
#include "support/qt_printers.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace redeem::text {
namespace {

// Puts the default locale back however a test ends.
class LocaleScope {
  public:
    // previous_ is initialised before this body runs, so it still picks up the old default locale.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

  private:
    // A default-constructed QLocale is a copy of the default locale at that moment, which is the
    // one to put back.
    QLocale previous_;
};

TEST(DateText, SeparatorFollowsTheRegionalShortDateFormat)
{
    const struct {
        const char *locale;
        QChar separator;
    } cases[] = {{"C", u'/'}, {"zh_TW", u'/'}, {"de_DE", u'.'}, {"nl_NL", u'-'}};
    for (const auto &c : cases) {
        // Lives for one turn of the loop, so each case starts from the original locale.
        LocaleScope scope{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(dateSeparator(), c.separator) << c.locale;
    }
}

TEST(DateText, FormatsYearMonthDayAndTheSeparator)
{
    LocaleScope slash{QLocale::c()};
    EXPECT_EQ(formatDate(QDate(2005, 2, 26), QStringLiteral("YYYY/MM/DD")), QStringLiteral("2005/02/26"));
    EXPECT_EQ(formatDate(QDate(2026, 12, 7), QStringLiteral("YYYYMMDD")), QStringLiteral("20261207"));
    // Nested inside the first scope. Destruction runs in reverse order, so the C locale returns
    // first and the original one last.
    LocaleScope dot{QLocale(QStringLiteral("de_DE"))};
    // The slashes in the format stand for the regional separator and come out as dots here.
    EXPECT_EQ(formatDate(QDate(2005, 2, 26), QStringLiteral("YYYY/MM/DD")), QStringLiteral("2005.02.26"));
}

TEST(DateText, ReadsYearMonthDayWithBlanksAroundTheNumbers)
{
    LocaleScope slash{QLocale::c()};
    // A null QDate means the text must be refused. 2024 is a leap year and 2023 is not, so
    // February 29 is accepted only in the first.
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"2024/02/29", QDate(2024, 2, 29)},
        {"2024/ 5/ 7", QDate(2024, 5, 7)},
        {"2024/5 /7 ", QDate(2024, 5, 7)},
        {"2024/02/30", QDate()},
        {"2023/02/29", QDate()},
        {"2024/  /07", QDate()},
        {"2024/13/01", QDate()},
        {"    /  /  ", QDate()},
        {"2024-05-07", QDate()},
        {"2024/05/07/01", QDate()},
        {"2024/0x/07", QDate()},
        {"0000/01/01", QDate()},
    };
    for (const auto &c : cases) {
        const std::optional<QDate> read = readDate(QString::fromLatin1(c.text));
        // A refusal becomes a null QDate, so one comparison serves both kinds of case.
        EXPECT_EQ(read.value_or(QDate()), c.date) << c.text;
    }
}

TEST(DateText, ReadsWithTheRegionalSeparatorOnly)
{
    LocaleScope dot{QLocale(QStringLiteral("de_DE"))};
    EXPECT_EQ(readDate(QStringLiteral("2024.05.07")).value_or(QDate()), QDate(2024, 5, 7));
    EXPECT_FALSE(readDate(QStringLiteral("2024/05/07")).has_value());
}

} // namespace
} // namespace redeem::text
