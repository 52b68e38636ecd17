// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace sylmor::platform {
namespace {

// Checks the conversion between numbers and text with a full stop or a comma as the decimal
// separator. The chosen locale is shared state that outlives a test, so this base class goes back
// to the classic one after each test built on it. The cases come from tables; formatting is tried
// in both locales, parsing in the one the case names. Whole numbers are tested apart, without
// selecting a locale.
class LocaleGuard : public ::testing::Test {
protected:
    ~LocaleGuard() override { SelectClassicLocale(); }
};

struct FormatCase {
    const char* name;
    double value;
    const char* classic;
    const char* polish;
};

// LocaleGuard is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class FormatDoubleTest : public LocaleGuard, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatDoubleTest, ShortestOfFixedOrExponentWithFifteenDigits)
{
    const FormatCase& c = GetParam();
    SelectClassicLocale();
    EXPECT_EQ(FormatDouble(c.value), c.classic);
    SelectPolishLocale();
    EXPECT_EQ(FormatDouble(c.value), c.polish);
}

// Exponent form takes over when fifteen digits cannot hold the whole number, as at 1e15, which has
// sixteen, and for very small values such as 0.00001. Trailing zeros are dropped, and the comma
// replaces the full stop inside an exponent form too.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatDoubleTest,
    ::testing::Values(
        FormatCase{"Whole", 500.0, "500", "500"}, FormatCase{"Fraction", 12.5, "12.5", "12,5"},
        FormatCase{"Zero", 0.0, "0", "0"},
        // 0.1 * 3 is 0.30000000000000004; fifteen digits hide the tail.
        FormatCase{"ProductOfTenth", 3 * 0.1, "0.3", "0,3"},
        FormatCase{"FifteenDigits", 123.456789012345678, "123.456789012346", "123,456789012346"},
        FormatCase{"Large", 1e15, "1e+15", "1e+15"}, FormatCase{"Small", 0.00001, "1e-05", "1e-05"},
        FormatCase{"SmallWithFraction", 1.5e-7, "1.5e-07", "1,5e-07"},
        FormatCase{"Negative", -0.29, "-0.29", "-0,29"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    const char* text;
    bool polish;
    bool ok;
    double value;
};

class ParseDoubleTest : public LocaleGuard, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseDoubleTest, ReadsOnlyWholeNumbersWithTheLocalesSeparator)
{
    const ParseCase& c = GetParam();
    // Cases that are not Polish rely on the classic locale, which LocaleGuard's destructor
    // restores after each of its tests.
    if (c.polish)
        SelectPolishLocale();
    // No case parses to -1, so finding it afterwards proves the output was not touched.
    double value = -1;
    EXPECT_EQ(ParseDouble(c.text, value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -1);  // a failure leaves the value alone
}

// Blanks are accepted in front but not behind. Digits may be missing on one side of the separator,
// so ",5" is 0.5 and "5," is 5, but not on both.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleTest,
    ::testing::Values(
        ParseCase{"PolishComma", "12,5", true, true, 12.5},
        ParseCase{"PolishRejectsFullStop", "12.5", true, false, 0},
        ParseCase{"ClassicFullStop", "12.5", false, true, 12.5},
        ParseCase{"ClassicRejectsComma", "12,5", false, false, 0},
        ParseCase{"LeadingBlanks", "  42", true, true, 42},
        ParseCase{"TrailingBlank", "42 ", true, false, 0}, ParseCase{"Empty", "", true, false, 0},
        ParseCase{"OnlyBlanks", "   ", true, false, 0}, ParseCase{"Letters", "abc", true, false, 0},
        ParseCase{"TrailingLetters", "12abc", true, false, 0},
        ParseCase{"SeparatorAlone", ",", true, false, 0},
        ParseCase{"LeadingSeparator", ",5", true, true, 0.5},
        ParseCase{"TrailingSeparator", "5,", true, true, 5},
        ParseCase{"Signs", "-0,29", true, true, -0.29}, ParseCase{"PlusSign", "+7", true, true, 7},
        ParseCase{"Exponent", "1,5e3", true, true, 1500},
        ParseCase{"ExponentWithoutDigits", "1e", true, false, 0},
        ParseCase{"TwoSeparators", "1,2,3", true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDoubleRoundTrip, PolishTextReadsBackToTheSameValue)
{
    SelectPolishLocale();
    for (double v : {123.45, 0.29, 100.05, 19980.0, 2.5}) {
        double back = 0;
        ASSERT_TRUE(ParseDouble(FormatDouble(v), back)) << v;
        // Compared exactly: for these values the fifteen digits written are enough to get the same
        // double back.
        EXPECT_EQ(back, v);
    }
    // This test has no LocaleGuard behind it, so it resets the locale itself.
    SelectClassicLocale();
}

struct UIntCase {
    const char* name;
    const char* text;
    bool ok;
    UINT value;
};

class ParseUIntTest : public ::testing::TestWithParam<UIntCase> {};

TEST_P(ParseUIntTest, DigitsThatFitThirtyTwoBits)
{
    const UIntCase& c = GetParam();
    // A mark no case yields, showing that a refused text leaves the output alone.
    UINT value = 77;
    EXPECT_EQ(ParseUInt(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 77u);
}

// Unlike ParseDouble this accepts blanks on both sides. 4294967295 is the largest 32-bit value;
// one more must be refused, not wrapped to 0, and a minus sign is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseUIntTest,
    ::testing::Values(UIntCase{"Plain", "30", true, 30}, UIntCase{"Zero", "0", true, 0},
                      UIntCase{"Blanks", " 65536 ", true, 65536},
                      UIntCase{"Largest", "4294967295", true, 4294967295u},
                      UIntCase{"TooLarge", "4294967296", false, 0},
                      UIntCase{"Negative", "-1", false, 0}, UIntCase{"Empty", "", false, 0},
                      UIntCase{"Fraction", "1,5", false, 0}, UIntCase{"Letters", "12a", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatUInt, PlainDecimal)
{
    EXPECT_EQ(FormatUInt(0), "0");
    EXPECT_EQ(FormatUInt(999999), "999999");
    // The top of the range must come out unsigned; read as a signed 32-bit number it would print
    // as -1.
    EXPECT_EQ(FormatUInt(4294967295u), "4294967295");
}

}  // namespace
}  // namespace sylmor::platform
