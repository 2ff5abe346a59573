#include "offline/CheckDigit.h"

#include "offline/NameKey.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(CheckDigit, WeighsDigitsFromTheRight) {
    EXPECT_EQ(CheckDigit("000012050002"), 7); // the register's own example
    EXPECT_EQ(CheckDigit("000000000000"), 9); // 9 - 0, never 0
    EXPECT_EQ(CheckDigit("000000000009"), 9); // sum 9: 9 - 0
    EXPECT_EQ(CheckDigit("000000000010"), 7); // the 1 is at an even place and weighs 2
    EXPECT_EQ(CheckDigit("12345678901"), std::nullopt);
    EXPECT_EQ(CheckDigit("12345678901x"), std::nullopt);

    EXPECT_TRUE(IsCorporateNumber("7000012050002"));
    for (const char* wrong : {"8000012050002", "700001205000", "70000120500021", "7000012O50002", ""})
        EXPECT_FALSE(IsCorporateNumber(wrong)) << wrong;
    EXPECT_TRUE(HasThirteenDigits("8000012050002"));
    EXPECT_FALSE(HasThirteenDigits("800001205000２"));
}

TEST(NameKey, IgnoresWidthCaseAndSpacing) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"ＡＢＣ", "ABC"},
        {"ABC", "abc"},
        {"ｶｸｳ", "カクウ"},
        {"ｶﾞｸｴﾝ", "ガクエン"},
        {"ＢＭ　ＳＱＵＡＲＥ株式会社", "bm square株式会社"},
        {"山田 商事", "山田商事"},
        {"山田\t商事\u3000", "山田商事"},
        {"ＡＢＣ\u200B商事", "ABC商事"}, // a zero-width space is no character of a name
        {"１２３", "123"},
    };
    for (const auto& [a, b] : same)
        EXPECT_EQ(NameKey(a), NameKey(b)) << a << " / " << b;

    const struct {
        const char* a;
        const char* b;
    } different[] = {
        {"カクウ", "かくう"}, // katakana and hiragana stay apart
        {"株式会社山田", "山田株式会社"},
        {"山田商事", "山田商店"},
    };
    for (const auto& [a, b] : different)
        EXPECT_NE(NameKey(a), NameKey(b)) << a << " / " << b;
    EXPECT_EQ(NameKey(" \u3000"), "");
    EXPECT_NE(NameKeyHash(NameKey("山田商事")), NameKeyHash(NameKey("山田商店")));
}

} // namespace
} // namespace quorrel
