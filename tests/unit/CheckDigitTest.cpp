/*
 * Tests the corporate number's check digit and the key that names are compared by: the digit comes
 * from a twelve-digit body, a full number is that digit followed by the body, and NameKey folds
 * width, case and spacing so that equal keys mean the same written name.
 */
#include "offline/CheckDigit.h"

#include "offline/NameKey.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(CheckDigit, WeighsDigitsFromTheRight) {
    // Worked: the body's digits weigh 1 and 2 alternately from the right, so 000012050002 sums 2 +
    // 5 + 2 + 1×2 = 11, 11 mod 9 = 2, and 9 - 2 gives 7.
    EXPECT_EQ(CheckDigit("000012050002"), 7); // the register's own example
    EXPECT_EQ(CheckDigit("000000000000"), 9); // 9 - 0, never 0
    EXPECT_EQ(CheckDigit("000000000009"), 9); // sum 9: 9 - 0
    EXPECT_EQ(CheckDigit("000000000010"), 7); // the 1 is at an even place and weighs 2
    EXPECT_EQ(CheckDigit("12345678901"), std::nullopt);
    EXPECT_EQ(CheckDigit("12345678901x"), std::nullopt);

    EXPECT_TRUE(IsCorporateNumber("7000012050002"));
    for (const char* wrong : {"8000012050002", "700001205000", "70000120500021", "7000012O50002", ""})
        EXPECT_FALSE(IsCorporateNumber(wrong)) << wrong;
    // HasThirteenDigits tests only the shape: the leading 8 is the wrong check digit yet passes,
    // while a full-width final digit fails.
    EXPECT_TRUE(HasThirteenDigits("8000012050002"));
    EXPECT_FALSE(HasThirteenDigits("800001205000２"));
}

TEST(NameKey, IgnoresWidthCaseAndSpacing) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
    } same[] = {
        {"FullWidthLetters", "ＡＢＣ", "ABC"},
        {"LetterCase", "ABC", "abc"},
        {"HalfWidthKatakana", "ｶｸｳ", "カクウ"},
        {"HalfWidthVoicedKatakana", "ｶﾞｸｴﾝ", "ガクエン"},
        {"FullWidthSpaceAndCase", "ＢＭ　ＳＱＵＡＲＥ株式会社", "bm square株式会社"},
        {"Space", "山田 商事", "山田商事"},
        {"TabAndIdeographicSpace", "山田\t商事\u3000", "山田商事"},
        {"ZeroWidthSpace", "ＡＢＣ\u200B商事", "ABC商事"}, // a zero-width space is no character of a name
        {"FullWidthDigits", "１２３", "123"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameKey(c.a), NameKey(c.b)) << c.a << " / " << c.b;
    }

    const struct {
        const char* name;
        const char* a;
        const char* b;
    } different[] = {
        {"KatakanaAndHiragana", "カクウ", "かくう"},
        {"FormInFrontOrBehind", "株式会社山田", "山田株式会社"},
        {"DifferentWord", "山田商事", "山田商店"},
    };
    for (const auto& c : different) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(NameKey(c.a), NameKey(c.b)) << c.a << " / " << c.b;
    }
    // A name made only of spaces folds to an empty key.
    EXPECT_EQ(NameKey(" \u3000"), "");
    EXPECT_NE(NameKeyHash(NameKey("山田商事")), NameKeyHash(NameKey("山田商店")));
}

} // namespace
} // namespace quorrel
