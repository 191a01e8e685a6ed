// The touch function keys' codes: each names an action the sales screen
// has, so a key never lands on "no such function" for a typo in a caption.
#include "screen/TouchFunctionCodes.h"
#include "shell/ScreenFunctionKeys.h"

#include <QSet>

#include <gtest/gtest.h>

using screen::TouchFunctionCaption;
using screen::TouchFunctionCodes;

// Checks the table that ties touch key codes to captions, first as a whole, then by known pairs
// and by codes that must give an empty caption. A caption counts as valid if it is among the
// screen's actions or its menu-only ones.
TEST(TouchCodes, EveryCodeNamesOneOfTheScreensActionsOnce) {
    QSet<QString> codes;
    for (const screen::TTouchFunction &f : TouchFunctionCodes()) {
        EXPECT_EQ(f.Code.size(), 4) << f.Code.toStdString();
        // Looked up before the insert, as the set would swallow a repeat silently.
        EXPECT_FALSE(codes.contains(f.Code)) << "twice: " << f.Code.toStdString();
        codes.insert(f.Code);
        EXPECT_TRUE(ScreenActionCaptions().contains(f.Caption) || ScreenMenuOnlyCaptions().contains(f.Caption))
            << f.Code.toStdString() << " names no action: \"" << f.Caption.toStdString() << '"';
    }
    // Exact on purpose: adding or removing a key means changing this number too.
    EXPECT_EQ(codes.size(), 58);
}

// Captions are compared character by character, spacing included: "Vendor Voucher  ( - )" has two
// spaces before the bracket, the percent one has a single space.
TEST(TouchCodes, TheLineDiscountsAndTheSessionKeys) {
    const struct {
        const char *code, *caption;
    } cases[] = {
        {"0212", "Free Of Charge"},
        {"0216", "BIR SC/PWD Disc(%)"},
        {"0217", "BIR SC Disc(%)"},
        {"0218", "BIR PWD Disc(%)"},
        {"0219", "Price Change"},
        {"0220", "Item Price Disc"},
        {"0221", "Discount (%)"},
        {"0222", "Discount (-)"},
        {"0223", "Vendor Voucher ( % )"},
        {"0224", "Vendor Voucher  ( - )"},
        {"0110", "Tender"},
        {"0403", "Customer Details"},
        {"0601", "Re-Login User"},
        {"0602", "Log Off"},
        {"0603", "Attendance Clocker"},
        {"0703", "Serial Number Enquiry"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TouchFunctionCaption(QString::fromLatin1(c.code)), QString::fromLatin1(c.caption)) << c.code;
}

TEST(TouchCodes, AKeysHintIsTrimmedAndAnythingElseNamesNothing) {
    EXPECT_EQ(TouchFunctionCaption(QStringLiteral(" 0221 ")), QStringLiteral("Discount (%)"));
    // Codes match whole and as text: "221" without its zero and "02210" with a digit too many both
    // fail, and "0230" is well formed but unassigned.
    for (const char *code : {"", "   ", "0000", "221", "02210", "0230", "0604", "abcd"})
        EXPECT_EQ(TouchFunctionCaption(QString::fromLatin1(code)), QString()) << '"' << code << '"';
}
