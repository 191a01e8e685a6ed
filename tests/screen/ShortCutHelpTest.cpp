// The short-cut help's pages against a real Kelv.ini: which section each
// function's key comes from, what a missing or zero key shows, and the
// functions each page lists.
#include "platform/ini/IniFile.h"
#include "screen/ShortCutHelp.h"
#include "shell/ScreenFunctionKeys.h"
#include "support/TempDir.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace screen;

// Checks the help pages twice over: as a fixed table whose sizes, order and key sections are
// pinned, and as the texts HelpKeyText gives for them from a Kelv.ini written by the test. Find
// links the two by returning the first field of a page with the given name, or null when there is
// none. The key test dereferences that pointer unchecked, so a name must match to the letter, the
// two blanks in "Store Voucher  ( % )" included. The pointer leads into the page list itself and
// is good for as long as that list lives.
const THelpField *Find(int page, const QString &keyName) {
    for (const THelpField &f : ShortCutHelpPages().at(page).fields)
        if (f.keyName == keyName) return &f;
    return nullptr;
}

TEST(ShortCutHelpPages, HoldTheirFunctionsInTheirOrder) {
    const QList<THelpPage> &pages = ShortCutHelpPages();
    // An ASSERT, because the lines below index up to pages[2] and must not run on a shorter list.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].title, "Page 1 Setup");
    EXPECT_EQ(pages[1].title, "Page 2 Setup");
    EXPECT_EQ(pages[2].title, "Tender Screen");
    EXPECT_EQ(pages[0].fields.size(), 32);
    EXPECT_EQ(pages[1].fields.size(), 48);
    EXPECT_EQ(pages[2].fields.size(), 14);
    EXPECT_EQ(pages[0].fields.first().keyName, "Help Screen");
    EXPECT_EQ(pages[0].fields.last().keyName, "Exit");
    // Places count from 0, so 23 is the 24th place of the page. It has a label but no key name,
    // which is why the loop below skips fields without one.
    EXPECT_EQ(pages[0].fields.at(23).label, "Reserved");
    EXPECT_TRUE(pages[0].fields.at(23).keyName.isEmpty());
    EXPECT_EQ(pages[1].fields.first().keyName, "Validate");
    EXPECT_EQ(pages[1].fields.last().keyName, "Copy Item");
    EXPECT_EQ(pages[2].fields.last().keyName, "Fast Tender 100.00");
    for (const THelpPage &p : pages) {
        for (const THelpField &f : p.fields) {
            if (!f.keyName.isEmpty()) {
                EXPECT_EQ(f.label, f.keyName);
            }
        }
    }
}

TEST(ShortCutHelpPages, OnlyTheVouchersAndTheTenderPageReadTheTenderKeys) {
    QStringList tenderOnPage2;
    for (const THelpField &f : ShortCutHelpPages().at(1).fields)
        if (f.section == HelpKeySection::Tender) tenderOnPage2 << f.keyName;
    // The names are gathered in page order, so this pins their order as well as which ones they
    // are.
    EXPECT_EQ(tenderOnPage2, (QStringList{"Gift Voucher", "Store Voucher  ( % )", "Store Voucher  ( - )"}));
    for (const THelpField &f : ShortCutHelpPages().at(0).fields) EXPECT_EQ(f.section, HelpKeySection::Sales);
    for (const THelpField &f : ShortCutHelpPages().at(2).fields) EXPECT_EQ(f.section, HelpKeySection::Tender);
}

TEST(ShortCutHelpPages, EverySalesFunctionIsOneOfTheScreensKeys) {
    // A name spelled otherwise than the key section has it would never show
    // its key. "Redemption Screen" is the setup's own name for its key.
    const QSet<QString> captions(ScreenActionCaptions().begin(), ScreenActionCaptions().end());
    // Page index 2 is left out because its fields read the tender section, whose names are not
    // compared with the captions here.
    for (int page : {0, 1}) {
        for (const THelpField &f : ShortCutHelpPages().at(page).fields) {
            if (f.section == HelpKeySection::Sales && !f.keyName.isEmpty() && f.keyName != "Redemption Screen") {
                EXPECT_TRUE(captions.contains(f.keyName)) << f.keyName.toStdString();
            }
        }
    }
}

class ShortCutHelpKeys : public ::testing::Test {
protected:
    TempDir dir;
};

// A modifier is added to the key's code: 16498 is 16384 for Ctrl plus 114 for F3, and 8307 is 8192
// for Shift plus 115 for F4. Names such as Gift Voucher stand in both sections with different
// values, so a read from the wrong section gives another text, F9 instead of Ctrl+F3.
TEST_F(ShortCutHelpKeys, ShowTheKeyOfTheFieldsOwnSection) {
    // F2 = 113, Ctrl+F3 = 16498, Shift+F4 = 8307, F9 = 120.
    dir.Write("Kelv.ini", "[P.O.S FUNCTION KEY]\r\nTender=113\r\nGift Voucher=120\r\nStore Voucher  ( % )=120\r\n"
                          "Calculator=0\r\nHelp Screen=abc\r\n"
                          "[TENDER FUNCTION KEY]\r\nGift Voucher=16498\r\nStore Voucher  ( % )=8307\r\n"
                          "Deposit=116\r\nTender=117\r\n");
    const TIniFile kelv(dir.File("Kelv.ini"));
    EXPECT_EQ(HelpKeyText(kelv, *Find(0, "Tender")), "F2");
    EXPECT_EQ(HelpKeyText(kelv, *Find(1, "Gift Voucher")), "Ctrl+F3")
        << "the tender screen's key, not the sales screen's";
    EXPECT_EQ(HelpKeyText(kelv, *Find(1, "Store Voucher  ( % )")), "Shift+F4");
    EXPECT_EQ(HelpKeyText(kelv, *Find(1, "Store Voucher  ( - )")), "");
    EXPECT_EQ(HelpKeyText(kelv, *Find(2, "Deposit")), "F5");
    EXPECT_EQ(HelpKeyText(kelv, *Find(0, "Calculator")), "") << "0 is no key";
    EXPECT_EQ(HelpKeyText(kelv, *Find(0, "Help Screen")), "") << "a value that is no number is no key";
    EXPECT_EQ(HelpKeyText(kelv, *Find(0, "Void Item")), "F4") << "a function without an entry shows its own key";
    EXPECT_EQ(HelpKeyText(kelv, *Find(2, "Premium")), "F8") << "a function without an entry shows its own key";
    EXPECT_EQ(HelpKeyText(kelv, *Find(1, "Search Item By Code")), "") << "unless the file gives that key to another";
    EXPECT_EQ(HelpKeyText(kelv, *Find(2, "Suspend")), "") << "unless the file gives that key to another";
    // The field is taken by its place, since it has no name that Find could look for.
    EXPECT_EQ(HelpKeyText(kelv, ShortCutHelpPages().at(0).fields.at(23)), "") << "the reserved place reads nothing";
}

} // namespace
