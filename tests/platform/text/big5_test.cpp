#include "platform/error.h"
#include "platform/text/big5.h"
#include "platform/text/big5_reader.h"

#include <gtest/gtest.h>

using namespace redeem;

struct Big5Case {
    const char *utf8;
    const char *hex;
};

class Big5RoundTrip : public ::testing::TestWithParam<Big5Case> {};

TEST_P(Big5RoundTrip, EncodesToTheExpectedBytesAndBack)
{
    const QString text = QString::fromUtf8(GetParam().utf8);
    const QByteArray bytes = big5::encode(text, "test");
    EXPECT_EQ(bytes.toHex(), QByteArray(GetParam().hex));
    EXPECT_EQ(big5::decode(bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, Big5RoundTrip,
                         ::testing::Values(Big5Case{"", ""}, Big5Case{"FormRedeem", "466f726d52656465656d"},
                                           Big5Case{"應付票據批次兌現", "c0b3a549b2bcbedaa7e5a6b8a749b27b"},
                                           // code page 950 additions beyond plain Big5
                                           Big5Case{"€", "a3e1"}, Big5Case{"碁", "f9d6"},
                                           Big5Case{"╔", "f9dd"}));

TEST(Big5, UnrepresentableCharacterIsAnErrorNamingItAndTheEdge)
{
    try {
        big5::encode(QString::fromUtf8("付款😀"), "Bill.ini");
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("Bill.ini")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("U+1F600")) << e.message().toStdString();
    }
    EXPECT_THROW(big5::encode(QString::fromUtf8("한국어"), "x"), Error);
}

TEST(Big5, HalfACharacterAtTheEndIsAnErrorNotDropped)
{
    const QString half = QStringLiteral("付款") + QChar(0xD83D);
    try {
        big5::encode(half, "Bill.ini");
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("U+D83D")) << e.message().toStdString();
    }
}

TEST(Big5, StrictDecodingRefusesBytesThatAreNotBig5)
{
    const std::pair<const char *, bool> cases[] = {
        {"a4a4a4e5", true}, // 中文
        {"", true},
        {"a4", false},   // a lead byte without its trail byte
        {"a422", false}, // a lead byte before a quote: no Big5 character
    };
    for (const auto &[hex, accepted] : cases)
        EXPECT_EQ(big5::decodeStrictly(QByteArray::fromHex(hex)).has_value(), accepted) << hex;
    EXPECT_EQ(big5::decodeStrictly(QByteArray::fromHex("a4a4a4e5")).value(), QString::fromUtf8("中文"));
}

TEST(Big5, LenientDecodingMarksABrokenCharacterAtTheEndToo)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a4", "\uFFFD"},        // a lead byte alone
        {"6162a4", "ab\uFFFD"},  // a lead byte at the end of a value
        {"a4a4a4", "中\uFFFD"},  // after a whole character
        {"a42241", "\uFFFD\"A"}, // a lead byte before a byte that cannot follow it
        {"a4a4", "中"},
    };
    for (const auto &[hex, utf8] : cases)
        EXPECT_EQ(big5::decode(QByteArray::fromHex(hex)), QString::fromUtf8(utf8)) << hex;
}

// Converted texts are kept for their next use: a text met again encodes
// alike, a failure is never kept as a success, and more texts than are kept
// still encode right.
TEST(Big5, TextsMetAgainEncodeAlikeAndFailuresStayFailures)
{
    const QByteArray title = QByteArray::fromHex("c0b3a549b2bcbedaa7e5a6b8a749b27b");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(big5::encodeStrictly(QString::fromUtf8("應付票據批次兌現")),
                  std::optional<QByteArray>(title));
        EXPECT_FALSE(big5::encodeStrictly(QString::fromUtf8("付款😀")).has_value());
        EXPECT_FALSE(big5::encodeStrictly(QStringLiteral("付款") + QChar(0xD83D)).has_value());
    }
    for (int i = 0; i < 10000; ++i) {
        const QString text = QStringLiteral("兌現") + QString::number(i);
        const std::optional<QByteArray> bytes = big5::encodeStrictly(text);
        ASSERT_TRUE(bytes.has_value()) << i;
        ASSERT_EQ(big5::decode(*bytes), text);
    }
}

TEST(Big5, ValueReaderKeepsEachValueApart)
{
    big5::ValueReader reader;
    const QByteArray broken = QByteArray::fromHex("a4");
    const QByteArray chinese = QByteArray::fromHex("a4e5");
    EXPECT_EQ(reader.read(broken.constData(), broken.size()), QString());
    // The broken lead byte above must not pair with this value's first byte.
    EXPECT_EQ(reader.read(chinese.constData(), chinese.size()), QString::fromUtf8("文"));
    EXPECT_EQ(reader.read("ABC", 3), QStringLiteral("ABC"));
}
