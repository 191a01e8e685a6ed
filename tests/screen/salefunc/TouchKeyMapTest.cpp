// The touch function keys from a key map file: which keys and rows show,
// where the B keys sit, and what an unreadable value does.
#include "payment/TenderActions.h"
#include "payment/TenderTouchKeys.h"
#include "platform/ini/IniFile.h"
#include "screen/TouchFunctionCodes.h"
#include "screen/TouchKeyMap.h"
#include "shell/TouchKeyMapFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace screen;

namespace {

// Four kinds of entry meet here. A keys hold a flag, code, colour, caption and caption colour, and
// take their font from the section. B keys hold the same first five fields and then a font, size
// and bold mark of their own. PANEL1 to PANEL6 give each row of three B keys a flag and a count,
// so B02 and B06 stand beyond their rows' counts and B10 belongs to the hidden row 4.
const char *kKeyMap = "[KEYMAP A]\r\n"
                      "FONTNAME=DejaVu Sans\r\n"
                      "FONTSIZE=14\r\n"
                      "BOLD=1\r\n"
                      "A01=T|0104|clGreen|NEW SALE|clBlack\r\n"
                      "A05=T|0110|clRed|SUB TOTAL|clWhite\r\n"
                      "A06=F|0106|clRed|VOID ALL|clWhite\r\n"
                      "A15=T|0602|$00FF0000|LOG OFF|clYellow\r\n"
                      "[KEYMAP B]\r\n"
                      "PANEL1=T|1\r\n"
                      "PANEL2=T|2\r\n"
                      "PANEL3=T|3\r\n"
                      "PANEL4=F|3\r\n"
                      "PANEL5=T|x\r\n"
                      "B01=|0227|clAqua|VOID ITEM|clBlack|DejaVu Sans|16|1\r\n"
                      "B02=|0106|clAqua|hidden by its row|clBlack|DejaVu Sans|16|1\r\n"
                      "B04=|0214|clSilver|REFUND|clBlack|DejaVu Sans|11|0\r\n"
                      "B05=|0219|clSilver|PRICE|clBlack|DejaVu Sans|11|0\r\n"
                      "B06=|0221|clSilver|never shown|clBlack|DejaVu Sans|11|0\r\n"
                      "B10=|0501|clBlue|RECALL|clWhite|DejaVu Sans|12|0\r\n";

// Goes straight to LayoutTouchKeys, so neither the copying of a missing map nor the fall back to
// the default keys plays a part. The caller owns the TempDir, which keeps the file in place until
// its test ends.
TTouchKeyLayout Layout(const QByteArray &text, TempDir &dir) {
    TIniFile ini(dir.Write(QStringLiteral("keymap.ini"), text));
    return LayoutTouchKeys(ini, payment::KeyMapColour);
}

} // namespace

TEST(TouchKeyMap, AKeysShowByTheirEntryOnTwoPagesWithTheSectionsFont) {
    TempDir dir;
    const TTouchKeyLayout l = Layout(kKeyMap, dir);
    // The arrays count from 0 and the file from 1: A05 is A[4], and A15 further down is A[14].
    const TTouchKey &a05 = l.A[4];
    EXPECT_TRUE(a05.Shown);
    EXPECT_EQ(a05.Code, "0110");
    EXPECT_EQ(a05.Caption, "SUB TOTAL");
    EXPECT_EQ(a05.Colour, 0xFF0000u);
    EXPECT_EQ(a05.FontColour, 0xFFFFFFu);
    EXPECT_EQ(a05.FontName, "DejaVu Sans");
    EXPECT_EQ(a05.FontSize, 14);
    EXPECT_TRUE(a05.Bold);
    EXPECT_EQ(a05.Page, 1);
    EXPECT_FALSE(l.A[5].Shown) << "F hides the key";
    EXPECT_FALSE(l.A[1].Shown) << "no entry: hidden";
    // Hexadecimal colours are blue first.
    EXPECT_TRUE(l.A[14].Shown);
    // The page break falls after fourteen keys: A14 (index 13) is on page 1 and A15 (index 14) on
    // page 2. The page comes from the key's place and not from its entry, as A14 has none here.
    EXPECT_EQ(l.A[14].Page, 2);
    // $00FF0000 has its FF in the blue byte. The layout keeps red first, so the same blue reads
    // 0x0000FF; a named colour such as clRed comes out as 0xFF0000.
    EXPECT_EQ(l.A[14].Colour, 0x0000FFu);
    EXPECT_EQ(l.A[13].Page, 1);
    // PANEL5 has "x" for its count and still adds no problem: an unreadable count quietly means
    // three keys, unlike an unreadable colour or font size.
    EXPECT_TRUE(l.Problems.isEmpty()) << l.Message().toStdString();
}

TEST(TouchKeyMap, BKeysFollowTheirRow) {
    TempDir dir;
    const TTouchKeyLayout l = Layout(kKeyMap, dir);
    // A key's row is key / 3 and its place in the row key % 3. The row's 246 units are shared by
    // its count, and left is the place times the width. Key 4 is the second key of row 2, whose
    // count is 2: width 246 / 2 = 123, left 1 x 123 = 123. A key whose place reaches the count is
    // hidden, as key 5 is.
    struct {
        int key;
        bool shown;
        int left, width;
    } cases[] = {
        {0, true, 0, 246},   {1, false, 123, 123}, {2, false, 164, 82},  // row 1: one key
        {3, true, 0, 123},   {4, true, 123, 123},  {5, false, 164, 82},  // row 2: two keys
        {6, true, 0, 82},    {7, true, 82, 82},    {8, true, 164, 82},   // row 3: three
        {9, false, 0, 82},   {10, false, 82, 82},  {11, false, 164, 82}, // row 4 hidden
        {12, true, 0, 82},   {14, true, 164, 82},                        // anything else: three
        {15, false, 0, 246},                                             // row 6: no entry
    };
    for (const auto &c : cases) {
        const TTouchKey &k = l.B[c.key];
        EXPECT_EQ(k.Shown, c.shown) << "B" << c.key + 1;
        // Place and width are compared for shown keys only, so the numbers given for hidden keys
        // in the table bind the layout to nothing.
        if (c.shown) {
            EXPECT_EQ(k.Left, c.left) << "B" << c.key + 1;
            EXPECT_EQ(k.Width, c.width) << "B" << c.key + 1;
        }
    }
    EXPECT_TRUE(l.Rows[0].Shown);
    EXPECT_EQ(l.Rows[1].Keys, 2);
    // The row keeps the raw text of its entry next to the values read from it, even when the F
    // hides it.
    EXPECT_EQ(l.Rows[3].Entry, "F|3");
    // A key of a hidden row keeps its entry's look all the same.
    EXPECT_EQ(l.B[9].Code, "0501");
    EXPECT_EQ(l.B[9].Colour, 0x0000FFu);
    const TTouchKey &b1 = l.B[0];
    EXPECT_EQ(b1.Code, "0227");
    EXPECT_EQ(b1.Caption, "VOID ITEM");
    EXPECT_EQ(b1.FontSize, 16);
    EXPECT_TRUE(b1.Bold);
    EXPECT_FALSE(l.B[3].Bold);
}

TEST(TouchKeyMap, AnUnreadableValueGivesThatKeyItsDefaultAndOneMessage) {
    TempDir dir;
    // Faults are spread over the section's font size, one A key, one shown B key and one B key in
    // a hidden row, with sound entries between them to show that a fault stays with its own key.
    const TTouchKeyLayout l = Layout("[KEYMAP A]\r\n"
                                     "FONTSIZE=big\r\n"
                                     "A01=T|0104|clGren|NEW SALE|clBlack\r\n"
                                     "A02=T|0110|clRed|TOTAL|clWhite\r\n"
                                     "A03=T|0106|clRed|VOID|\r\n"
                                     "[KEYMAP B]\r\n"
                                     "PANEL1=T|3\r\n"
                                     "PANEL2=F|3\r\n"
                                     "B01=|0227|clAqua|VOID ITEM|$GG|Sans|1x|0\r\n"
                                     "B02=|0214|clAqua|REFUND|clBlack|Sans|11|0\r\n"
                                     "B04=|0219|nocolour|hidden|clBlack|Sans|zz|0\r\n",
                                     dir);
    EXPECT_EQ(l.A[0].Colour, 0xFFFFFFu) << "the default key colour";
    EXPECT_EQ(l.A[0].Caption, "NEW SALE");
    EXPECT_EQ(l.A[1].Colour, 0xFF0000u) << "the other keys keep theirs";
    // "big" cannot be read, so the section's size falls back to 12 for the A keys. They share that
    // one value, which is why it counts as a single fault however many keys use it.
    EXPECT_EQ(l.A[0].FontSize, 12);
    EXPECT_EQ(l.A[1].FontSize, 12);
    // A03 ends in an empty caption colour. That gives black, the same value as the unreadable $GG
    // of B01 below, but only the unreadable one is reported.
    EXPECT_EQ(l.A[2].FontColour, 0x000000u) << "an empty field is no fault";
    EXPECT_EQ(l.B[0].FontColour, 0x000000u);
    EXPECT_EQ(l.B[0].FontSize, 12);
    EXPECT_EQ(l.B[1].FontSize, 11);
    // Each fault once (the section's font size too), none of a hidden key.
    EXPECT_EQ(l.Problems.size(), 4) << l.Message().toStdString();
    const QString m = l.Message();
    EXPECT_TRUE(m.contains("FONTSIZE: font size \"big\""));
    EXPECT_TRUE(m.contains("A01: colour \"clGren\""));
    EXPECT_TRUE(m.contains("B01: caption colour \"$GG\""));
    EXPECT_TRUE(m.contains("B01: font size \"1x\""));
    EXPECT_FALSE(m.contains("B04"));
}

TEST(TouchKeyMap, AMissingKeyMapIsCopiedFromTheDefaultOnce) {
    TempDir dir;
    dir.Write("TS/default_keymap.ini", "[KEYMAP A]\r\nA01=T|0110|clRed|TOTAL|clWhite\r\n");
    // With no TS/keymap.ini in the home, loading has a side effect: it writes the default's bytes
    // there before the layout is read. Later loads then find a file and take the other path.
    const TTouchKeyLayout first = LoadTouchKeyLayout(dir.Path(), payment::KeyMapColour);
    EXPECT_TRUE(first.A[0].Shown);
    EXPECT_EQ(dir.Read("TS/keymap.ini"), dir.Read("TS/default_keymap.ini"));

    // An existing key map is the cashier's own: never replaced.
    dir.Write("TS/keymap.ini", "[KEYMAP A]\r\nA02=T|0104|clRed|NEW|clWhite\r\n");
    const TTouchKeyLayout second = LoadTouchKeyLayout(dir.Path(), payment::KeyMapColour);
    // A01 exists only in the default, so its staying hidden shows that the two files are not
    // merged: the existing map is used alone.
    EXPECT_FALSE(second.A[0].Shown);
    EXPECT_TRUE(second.A[1].Shown);
}

TEST(TouchKeyMap, WithoutAnyKeyMapEveryKeyIsHiddenAndTheCashierIsTold) {
    TempDir dir;
    const TTouchKeyLayout l = LoadTouchKeyLayout(dir.Path(), payment::KeyMapColour);
    for (const TTouchKey &k : l.A) EXPECT_FALSE(k.Shown);
    for (const TTouchKey &k : l.B) EXPECT_FALSE(k.Shown);
    // Having no keys is not a fault in a value. It is carried by NoKeys, and Message() speaks of
    // it even though the problem list is empty.
    EXPECT_TRUE(l.Problems.isEmpty());
    EXPECT_TRUE(l.NoKeys);
    EXPECT_TRUE(l.Message().contains("TS/keymap.ini shows no keys")) << l.Message().toStdString();
}

// A key map that lays out nothing is said so once, not shown as a bare
// screen; one shown key is enough to be a layout.
TEST(TouchKeyMap, AKeyMapThatShowsNoKeyIsSaidSo) {
    // A key counts by being shown, not by having an entry. B01 in the hidden row has a full entry
    // and still leaves NoKeys set, while PANEL6=T|1 has no B entry at all and clears it, because
    // the row shows its first key regardless. A28 is the last A key, so the search must reach the
    // end of the section.
    const struct {
        const char *name;
        QByteArray text;
        bool noKeys;
    } cases[] = {
        {"empty", "", true},
        {"garbled", QByteArray("\x01\x02 binary junk\n[[[\n=\n", 17), true},
        {"every key hidden", "[KEYMAP A]\r\nA01=F|0104|clRed|NEW|clWhite\r\n[KEYMAP B]\r\nPANEL1=F|3\r\n", true},
        {"keys of a hidden row", "[KEYMAP B]\r\nPANEL1=F|1\r\nB01=|0227|clAqua|VOID|clBlack|Sans|12|0\r\n", true},
        {"one A key", "[KEYMAP A]\r\nA28=T|0104|clRed|NEW|clWhite\r\n", false},
        {"one B row", "[KEYMAP B]\r\nPANEL6=T|1\r\n", false},
    };
    for (const auto &c : cases) {
        // A new directory for each case keeps one case's keymap.ini from being read by the next.
        TempDir dir;
        const TTouchKeyLayout l = Layout(c.text, dir);
        EXPECT_EQ(l.NoKeys, c.noKeys) << c.name;
        EXPECT_EQ(l.Message().contains("shows no keys"), c.noKeys) << c.name;
    }
}

// The file's own edge cases, as the sales screen lays them out.
TEST(TouchKeyMap, EdgeCasesOfTheFile) {
    {
        TempDir dir;
        const TTouchKeyLayout l = Layout("[KEYMAP A]\r\nA05=T|0109|clRed|Sales Discount|clWhite\r\n", dir);
        // Counting the shown keys, and not just looking at A05, proves that a single entry brings
        // no neighbour along with it.
        int shownA = 0;
        for (const TTouchKey &k : l.A) shownA += k.Shown ? 1 : 0;
        EXPECT_EQ(shownA, 1);
        EXPECT_EQ(l.A[4].Code, "0109");
        // Without a [KEYMAP B] section the rows have no PANEL entries, and a row without one is
        // hidden.
        for (const TTouchKeyRow &r : l.Rows) EXPECT_FALSE(r.Shown);
    }
    {
        TempDir dir;
        const TTouchKeyLayout l = Layout("[KEYMAP B]\r\nPANEL3=T|2\r\nPANEL4=T|7\r\n"
                                         "B07=T|0227|clAqua|VOID|clBlack|Arial|12|0\r\n"
                                         "B08=T|0214|clAqua|REFUND|clBlack|Arial|12|0\r\n"
                                         "B09=T|0219|clAqua|PRICE|clBlack|Arial|12|0\r\n",
                                         dir);
        EXPECT_TRUE(l.B[6].Shown);
        EXPECT_TRUE(l.B[7].Shown);
        // PANEL3=T|2 shares 246 between two keys: B07 has width 123 at 0 and B08 starts at 123.
        EXPECT_EQ(l.B[6].Width, 123);
        EXPECT_EQ(l.B[7].Left, 123);
        // The T at the head of a B entry does not show the key by itself; the row's flag and count
        // decide.
        EXPECT_FALSE(l.B[8].Shown) << "active, but beyond its row's count";
        // A count of 7 is out of range and is treated as three, giving widths of 246 / 3 = 82. B10
        // to B12 have no entries here and are shown all the same, since the row alone governs
        // that.
        for (int k = 9; k < 12; ++k) EXPECT_TRUE(l.B[k].Shown) << "count 7 lays out three keys";
        EXPECT_EQ(l.B[11].Width, 82);
    }
}

// What the editor writes is what the screen reads: a map written whole, the
// default button colour included, lays out as it was made.
TEST(TouchKeyMap, TheEditorsFileLaysOutAsWritten) {
    TempDir dir;
    keymap::TTouchKeyMap map;
    map.FontName = "DejaVu Sans";
    map.FontSize = "16";
    map.Bold = true;
    // The editor's map uses the same zero-based places as the layout: A[16] is written as A17,
    // BRows[1] as PANEL2 and B[4] as B05, the second key of row 2.
    map.A[16] = "T|0107|$004F4F2F|Transaction Void|clWhite";
    map.BRows[1] = "T|2";
    map.B[4] = "T|0227|clMaroon|Void Item|clWhite|MS Sans Serif|12|1";
    TIniFile file(dir.File("keymap.ini"));
    keymap::WriteTouchKeyMap(map, file);

    // A second TIniFile opens the same path, so the layout is made from what was written to disk
    // and not from the object that wrote it.
    const TTouchKeyLayout l = LayoutTouchKeys(TIniFile(dir.File("keymap.ini")), payment::KeyMapColour);
    EXPECT_TRUE(l.Problems.isEmpty()) << l.Message().toStdString();
    EXPECT_TRUE(l.A[16].Shown);
    EXPECT_EQ(l.A[16].Page, 2);
    // $004F4F2F reads as blue 4F, green 4F, red 2F, which is 0x2F4F4F with red first.
    EXPECT_EQ(l.A[16].Colour, 0x2F4F4Fu);
    EXPECT_EQ(l.A[16].FontSize, 16);
    EXPECT_TRUE(l.A[16].Bold);
    EXPECT_TRUE(l.B[3].Shown) << "the row's first key, empty";
    EXPECT_TRUE(l.B[4].Shown);
    EXPECT_EQ(l.B[4].Colour, 0x800000u);
    EXPECT_FALSE(l.B[5].Shown);
    // 28 A keys and six rows of three B keys make 46. The sizes are fixed and do not depend on how
    // many entries the file holds.
    EXPECT_EQ(l.A.size() + l.B.size(), 46u);
}

// The editor's list names each code as the sales screen runs it; the one
// code the screen runs and the list does not offer is 0601.
TEST(TouchKeyMap, TheEditorNamesTheCodesTheScreenRuns) {
    for (const TTouchFunction &f : TouchFunctionCodes()) {
        const std::optional<QString> name = keymap::FunctionName(keymap::TKeySection::A, f.Code);
        // FunctionName gives an empty optional for a code it does not know. Adding a code to the
        // screen without naming it in the editor's list fails here, unless it is 0601.
        EXPECT_EQ(name.has_value(), f.Code != "0601") << f.Code.toStdString();
    }
    EXPECT_EQ(keymap::FunctionName(keymap::TKeySection::A, "0602"), TouchFunctionCaption("0602"));
    EXPECT_EQ(keymap::FunctionName(keymap::TKeySection::A, "0603"), TouchFunctionCaption("0603"));
}

// A key map the cashier's till cannot use (empty, garbled) gives way to the
// default key map on both touch screens, and the message says so; the file
// itself is left for the key map editor to mend. A map that hides every key
// on purpose, or a home without a default, is laid out as it is.
TEST(TouchKeyMap, AnUnusableKeyMapShowsTheDefaultKeysAndIsLeftAsItIs) {
    // The default has one key for each of the three sections, so each loader can be recognised by
    // what it shows. P01 begins with F and is still expected to be visible: as with the B keys,
    // its row decides.
    const QByteArray defaults = "[KEYMAP A]\r\nA03=T|0110|clRed|SUB TOTAL|clWhite\r\n"
                                "[KEYMAP B]\r\nPANEL1=T|1\r\nB01=|0501|clBlue|RECALL|clWhite|Sans|12|0\r\n"
                                "[KEYMAP PAYMENT]\r\nPANEL1=T|1\r\nP01=F|0906|clYellow|PREMIUM|clBlack|Arial|12|1|\r\n";
    // withDefault says whether the default file is written; takesDefault says whether its keys are
    // expected. They differ for the map that hides every key: it holds a readable key entry, so it
    // is respected although a default is at hand.
    const struct {
        const char *name;
        QByteArray keyMap;
        bool withDefault;
        bool takesDefault;
    } cases[] = {
        {"empty", "", true, true},
        {"garbled", QByteArray("\x01\x02 binary junk\n[[[\n=\n\xff\xfe", 21), true, true},
        {"blanks and comments", "\r\n; nothing here\r\n\r\n", true, true},
        {"every key hidden", "[KEYMAP A]\r\nA01=F|0104|clRed|NEW|clWhite\r\n", true, false},
        {"no default either", "", false, false},
    };
    for (const auto &c : cases) {
        TempDir dir;
        dir.Write("TS/keymap.ini", c.keyMap);
        if (c.withDefault) dir.Write("TS/default_keymap.ini", defaults);

        const TTouchKeyLayout sales = LoadTouchKeyLayout(dir.Path(), payment::KeyMapColour);
        EXPECT_EQ(sales.A[2].Shown, c.takesDefault) << c.name;
        EXPECT_EQ(sales.B[0].Shown, c.takesDefault) << c.name;
        if (c.takesDefault) {
            EXPECT_EQ(sales.A[2].Caption, "SUB TOTAL") << c.name;
            EXPECT_EQ(sales.B[0].Code, "0501") << c.name;
        }
        // NoKeys describes the layout that results, not the cashier's file. Once the default keys
        // stand in, it is false, yet the message goes on to say that TS/keymap.ini shows no keys.
        EXPECT_EQ(sales.NoKeys, !c.takesDefault) << c.name;
        const QString m = sales.Message();
        EXPECT_TRUE(m.contains("TS/keymap.ini shows no keys")) << c.name << ": " << m.toStdString();
        EXPECT_EQ(m.contains("The default keys of TS/default_keymap.ini are shown"), c.takesDefault)
            << c.name << ": " << m.toStdString();

        // The tender screen has its own loader for the same home. It must reach the same decision
        // as the sales screen, or the two would show keys from different files.
        const payment::TTenderKeyLayout tender =
            payment::LoadTenderKeyLayout(dir.Path(), payment::FunctionBarFor(false, false));
        EXPECT_EQ(tender.Visible[0], c.takesDefault) << c.name;
        EXPECT_EQ(tender.Keys[0].Caption, c.takesDefault ? "PREMIUM" : "") << c.name;
        EXPECT_EQ(tender.DefaultKeys, c.takesDefault) << c.name;

        // Only a missing file is filled from the default. An empty one exists, so its bytes must
        // be the same after both loaders have run.
        EXPECT_EQ(dir.Read("TS/keymap.ini"), c.keyMap) << c.name << ": the cashier's file is left as it is";
    }
}
