// The touch key map file as both screens and the editor read and write it:
// fields and rows, the division of a row, colour texts both ways, absent
// keys, the writer's order, other sections kept, unreadable values repaired
// with one message, the copy of the default map, and the function codes.
#include "platform/ini/IniFile.h"
#include "shell/TouchKeyMapFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace keymap;

namespace {

// An entry is cut at its bars, and field 0 is the flag. Asking past the end gives an empty text,
// not an error, so a short or empty entry can be read with the same calls as a full one. An entry
// of five fields asked for field 5 is such a case.
TEST(KeyMapFile, FieldsCountFromZeroAndMissingOnesAreEmpty) {
    const struct {
        const char *entry;
        int field;
        const char *expected;
    } cases[] = {
        {"T|0107|$004F4F2F|Transaction Void|clWhite", 1, "0107"},
        {"T|0107|$004F4F2F|Transaction Void|clWhite", 3, "Transaction Void"},
        {"T|0107|$004F4F2F|Transaction Void|clWhite", 5, ""},
        {"F||clWhite||clWhite|MS Sans Serif|12|0|", 8, ""},
        {"T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50", 8, "50"},
        {"T", 1, ""},
        {"", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EntryField(QString::fromLatin1(c.entry), c.field), QString::fromLatin1(c.expected))
            << c.entry << " field " << c.field;
}

// The first table reads row entries, the second turns a number of keys into places. Both end up
// with one to three keys whatever they are given.
TEST(KeyMapFile, RowEntriesAndTheirDivision) {
    // The flag must be a capital T, so t|2 is not shown. A count of 1 or 2 is taken as it is, and
    // 7, x or nothing at all becomes 3. A hidden row keeps its count: F|2 still says two. An empty
    // entry gives three keys, whereas a row absent from the file is read as F|1 and gives one.
    const struct {
        const char *entry;
        bool shown;
        int keys;
    } rows[] = {
        {"T|1", true, 1},  {"T|2", true, 2},  {"T|3", true, 3}, {"T|7", true, 3}, {"T|", true, 3},
        {"F|2", false, 2}, {"t|2", false, 2}, {"", false, 3},   {"T|x", true, 3},
    };
    for (const auto &r : rows) {
        const TRowEntry row = ParseRowEntry(QString::fromLatin1(r.entry));
        EXPECT_EQ(row.Shown, r.shown) << r.entry;
        EXPECT_EQ(row.Keys, r.keys) << r.entry;
    }

    using Spans = std::vector<TKeySpan>;
    // A key's width is the row's width divided by the number of keys, and each key starts where
    // the one before it ends. 333 / 2 is 166.5 and gives 167, so the two keys together are one
    // pixel wider than the row. The left edge moves the keys but does not narrow them. Seven keys
    // are laid out as three.
    const struct {
        int keys, width, left;
        Spans spans;
    } divisions[] = {
        {1, kBRowWidth, 0, Spans{{0, 246}}},
        {2, kBRowWidth, 0, Spans{{0, 123}, {123, 123}}},
        {3, kBRowWidth, 0, Spans{{0, 82}, {82, 82}, {164, 82}}},
        {1, kPayRowWidth, 0, Spans{{0, 333}}},
        {2, kPayRowWidth, 0, Spans{{0, 167}, {167, 167}}},
        {3, kPayRowWidth, 0, Spans{{0, 111}, {111, 111}, {222, 111}}},
        // The editor's preview, two pixels inside the row.
        {2, kBRowWidth, 2, Spans{{2, 123}, {125, 123}}},
        {3, kBRowWidth, 2, Spans{{2, 82}, {84, 82}, {166, 82}}},
        {2, kPayRowWidth, 2, Spans{{2, 167}, {169, 167}}},
        {3, kPayRowWidth, 2, Spans{{2, 111}, {113, 111}, {224, 111}}},
        {7, kBRowWidth, 0, Spans{{0, 82}, {82, 82}, {164, 82}}},
    };
    for (const auto &d : divisions)
        EXPECT_EQ(DivideRow(d.keys, d.width, d.left), d.spans) << d.keys << " keys in " << d.width;
}

TEST(KeyMapFile, ColourTextsReadAndWritten) {
    // The sixteen names with their 00BBGGRR values, read as 0xRRGGBB.
    const struct {
        const char *name;
        // The file format puts blue in the high byte and red in the low one, so clRed is 0x0000FF
        // here and 0xFF0000 once it is read.
        unsigned bgr;
    } standard[] = {
        {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    };
    // With the count fixed and each of the sixteen looked up below, the table here and the list of
    // names cannot drift apart in length unnoticed.
    ASSERT_EQ(StandardColourNames().size(), 16);
    for (const auto &c : standard) {
        // Swaps the outer bytes and leaves green in the middle: clMaroon, 0x000080, becomes
        // 0x800000, and clNavy, 0x800000, becomes 0x000080. Working this out here keeps the
        // expectation independent of the code under test.
        const unsigned rgb = ((c.bgr & 0xFF) << 16) | (c.bgr & 0xFF00) | (c.bgr >> 16);
        EXPECT_EQ(ColourRgb(QString::fromLatin1(c.name)), std::optional<unsigned>(rgb)) << c.name;
        EXPECT_EQ(ColourText(rgb), QString::fromLatin1(c.name)) << "a standard colour is written by name";
    }

    // A number is read as blue, green, red, whether it is hexadecimal after a $ or decimal. 255 is
    // therefore red, and 16711680, which is 0xFF0000, is blue. Names are matched without regard to
    // case or surrounding spaces. A non-zero top byte, a negative number, an unknown name and an
    // empty text give no colour.
    const struct {
        const char *text;
        std::optional<unsigned> rgb;
    } read[] = {
        {"$004F4F2F", 0x2F4F4F},  {"$00563412", 0x123456}, {"  clred ", 0xFF0000},     {"255", 0xFF0000},
        {"16711680", 0x0000FF},   {"clBtnFace", 0xF0F0F0}, {"clMoneyGreen", 0xC0DCC0}, {"$FF00000F", std::nullopt},
        {"clGren", std::nullopt}, {"", std::nullopt},      {"$GG", std::nullopt},      {"-1", std::nullopt},
    };
    for (const auto &c : read) EXPECT_EQ(ColourRgb(QString::fromLatin1(c.text)), c.rgb) << c.text;

    // Writing turns the bytes round again and pads to eight digits: 0x2F4F4F has red 2F, so that
    // byte comes last in $004F4F2F. These values have no standard name, which is why they are
    // written as numbers.
    EXPECT_EQ(ColourText(0x2F4F4F), "$004F4F2F");
    EXPECT_EQ(ColourText(0x123456), "$00563412");
    EXPECT_EQ(ColourText(0xABCDEF), "$00EFCDAB") << "upper-case digits, blue first";

    // A system colour is recognised by its name, in any case, and not by its value. clBtnFace also
    // has a fixed value when read by ColourRgb, so a caller that wants the system's own colour has
    // to ask here.
    EXPECT_EQ(SystemColourOf("clBtnFace"), TSystemColour::ButtonFace);
    EXPECT_EQ(SystemColourOf("CLWINDOWTEXT"), TSystemColour::WindowText);
    EXPECT_EQ(SystemColourOf("clHighlight"), TSystemColour::Highlight);
    EXPECT_EQ(SystemColourOf("clRed"), TSystemColour::None);
    EXPECT_EQ(SystemColourOf("$00FFFFFF"), TSystemColour::None);
}

// The file holds a single key, so nearly everything read comes from the built-in values. The last
// row and key of section B and the last payment row are looked at to show that the arrays are
// filled to their ends.
TEST(KeyMapFile, AbsentKeysReadAsTheirEmptyValues) {
    TempDir dir;
    const TIniFile file(dir.Write("keymap.ini", "[KEYMAP A]\r\nA05=T|0109|clRed|Sales Discount|clWhite\r\n"));
    const TTouchKeyMap map = ReadTouchKeyMap(file);
    EXPECT_EQ(map.FontName, "MS Sans Serif");
    EXPECT_EQ(map.FontSize, "12");
    EXPECT_FALSE(map.Bold);
    EXPECT_EQ(map.A[4], "T|0109|clRed|Sales Discount|clWhite");
    EXPECT_EQ(map.A[0], "F||clWhite||clWhite");
    EXPECT_EQ(map.BRows[5], "F|1");
    EXPECT_EQ(map.B[17], "F||clWhite||clWhite|MS Sans Serif|12|0");
    EXPECT_EQ(map.PayRows[6], "F|1");
    // A payment key ends in one bar more than a B key, for its value field. Dropping that bar
    // would change the number of fields in the entry.
    EXPECT_EQ(map.Pay[0], "F||clWhite||clWhite|MS Sans Serif|12|0|");
    // Cancel and Pay keep their code and look even when absent, but with the flag F, so they are
    // not active until a file or the editor says so.
    EXPECT_EQ(map.Cancel, "F|0998|clNavy|Cancel|clWhite|MS Sans Serif|12|0|");
    EXPECT_EQ(map.Paid, "F|0999|clRed|Pay|clWhite|MS Sans Serif|12|0|");
}

// BOLD is read as a number, not as the T and F of the entries. T is no integer and therefore means
// not bold, and -1 counts like 1.
TEST(KeyMapFile, BoldIsAnyNonZeroInteger) {
    const struct {
        const char *value;
        bool bold;
    } cases[] = {{"1", true}, {"-1", true}, {"7", true}, {"0", false}, {"T", false}, {"", false}};
    for (const auto &c : cases) {
        TempDir dir;
        const TIniFile file(dir.Write("keymap.ini", QByteArray("[KEYMAP A]\nBOLD=") + c.value + "\n"));
        EXPECT_EQ(ReadTouchKeyMap(file).Bold, c.bold) << c.value;
    }
}

// The writer's order, written by hand: the section font, the A keys, the B
// rows and keys, the payment rows and keys, Cancel and Pay.
QStringList ExpectedOrder() {
    // These lines are spelled out without using the writer or the map's own defaults, so a change
    // to either shows up as a difference. The strings are the file format itself, and altering
    // them here means altering what existing files must look like.
    QStringList lines{"[KEYMAP A]", "FONTNAME=MS Sans Serif", "FONTSIZE=12", "BOLD=0"};
    // The number is padded to two digits, so key 1 is A01. The PANEL names below are not padded.
    for (int i = 1; i <= 28; ++i) lines << QStringLiteral("A%1=F||clWhite||clWhite").arg(i, 2, 10, QLatin1Char('0'));
    lines << "[KEYMAP B]";
    for (int i = 1; i <= 6; ++i) lines << QStringLiteral("PANEL%1=F|1").arg(i);
    for (int i = 1; i <= 18; ++i)
        lines << QStringLiteral("B%1=F||clWhite||clWhite|MS Sans Serif|12|0").arg(i, 2, 10, QLatin1Char('0'));
    lines << "[KEYMAP PAYMENT]";
    for (int i = 1; i <= 7; ++i) lines << QStringLiteral("PANEL%1=F|1").arg(i);
    // Seven rows of three keys make 21. Cancel and Pay follow as P98 and P99, well clear of the
    // numbered row keys.
    for (int i = 1; i <= 21; ++i)
        lines << QStringLiteral("P%1=F||clWhite||clWhite|MS Sans Serif|12|0|").arg(i, 2, 10, QLatin1Char('0'));
    lines << "P98=F|0998|clNavy|Cancel|clWhite|MS Sans Serif|12|0|"
          << "P99=F|0999|clRed|Pay|clWhite|MS Sans Serif|12|0|";
    return lines;
}

// An empty map still writes out each row and key, so a saved file never depends on what a reader
// fills in for a missing one.
TEST(KeyMapFile, AnEmptyMapIsWrittenWholeInTheFilesOrder) {
    TempDir dir;
    TIniFile file(dir.File("keymap.ini"));
    file.HoldWrites();
    WriteTouchKeyMap(TTouchKeyMap(), file);
    // The text is cut at line feeds and trimmed, and blank lines are dropped, so the kind of line
    // end and the spacing between sections play no part. What is compared is the lines and their
    // order.
    QStringList lines = QString::fromUtf8(file.Text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &l : lines) l = l.trimmed();
    lines.removeAll(QString());
    EXPECT_EQ(lines, ExpectedOrder());
}

// The original has three things the map knows nothing of: a comment, a foreign section, and the
// key THEME inside one of the map's own sections. They must come through a save in their old
// places, and the map's missing keys may be added after them only.
TEST(KeyMapFile, WritingKeepsOtherSectionsKeysAndTheText) {
    const QByteArray original = "; the shop's own notes\r\n"
                                "[LAYOUT NOTES]\r\n"
                                "WHO=store 12\r\n"
                                "[KEYMAP A]\r\n"
                                "FONTNAME=Arial\r\n"
                                "FONTSIZE=11\r\n"
                                "BOLD=1\r\n"
                                "A05=T|0109|clRed|Sales Discount|clWhite\r\n"
                                "THEME=dark\r\n"
                                "[KEYMAP PAYMENT]\r\n"
                                "PANEL1=T|2\r\n"
                                "P01=T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50\r\n";
    TempDir dir;
    const QString path = dir.Write("keymap.ini", original);
    TIniFile file(path);
    // The map is read from the same file before it is written back, so the values already present
    // are written unchanged. A difference in those lines is then the writer's doing.
    const TTouchKeyMap map = ReadTouchKeyMap(file);
    file.HoldWrites();
    WriteTouchKeyMap(map, file);
    const QByteArray written = file.Text();

    // What was there stays as it was, in place; the file keeps its line ends.
    EXPECT_TRUE(written.startsWith("; the shop's own notes\r\n[LAYOUT NOTES]\r\nWHO=store 12\r\n[KEYMAP A]\r\n"
                                   "FONTNAME=Arial\r\nFONTSIZE=11\r\nBOLD=1\r\n"
                                   "A05=T|0109|clRed|Sales Discount|clWhite\r\nTHEME=dark\r\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("P01=T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50\r\n"));
    EXPECT_FALSE(written.contains("\n\n")) << "no bare line ends mixed in";

    // Read back it is the same map, and writing it again changes no byte.
    const QString again = dir.Write("again.ini", written);
    TIniFile second(again);
    // Two rounds are checked. Reading the written text gives the same map, and writing that map
    // over it gives the same bytes, so repeated saves cannot make the file grow or shuffle its
    // lines.
    EXPECT_EQ(ReadTouchKeyMap(second), map);
    second.HoldWrites();
    WriteTouchKeyMap(map, second);
    EXPECT_EQ(second.Text(), written);
}

// RepairTouchKeyMap changes the map it is given and returns one line for each value it replaced.
// The list follows the file's order, and within a key the face colour, the caption colour and then
// the size.
TEST(KeyMapFile, UnreadableSizesAndColoursTakeTheirDefaultsWithOneLineEach) {
    TTouchKeyMap map;
    map.FontSize = "big";
    map.A[0] = "T|0104|clGren|NEW SALE|clBlack";
    // The caption colour is left empty on purpose. An empty field is neither reported nor filled
    // in, in contrast to a text that is present but cannot be read.
    map.A[1] = "T|0110|clRed|TOTAL|";
    // This entry has two faults and so yields two lines. 1x must be refused as a whole and not
    // read as 1.
    map.B[0] = "T|0227|clAqua|VOID ITEM|$GG|Sans|1x|1";
    // Zero is a number but no usable font size, so it is replaced by 12 like an unreadable text.
    // The value 50 at the end must not be disturbed by that.
    map.Pay[6] = "T|0911|clLime|CASH|clBlack|Arial|0|0|50";
    map.Paid = "T|0999|nocolour|PAID|clBlack|Arial|14|1|";
    const QStringList problems = RepairTouchKeyMap(map);
    EXPECT_EQ(
        problems,
        (QStringList{"FONTSIZE: font size \"big\" is not a whole number", "A01: colour \"clGren\" is not a colour",
                     "B01: caption colour \"$GG\" is not a colour", "B01: font size \"1x\" is not a whole number",
                     "P07: font size \"0\" is not a whole number", "P99: colour \"nocolour\" is not a colour"}));
    EXPECT_EQ(map.FontSize, "12");
    EXPECT_EQ(map.A[0], "T|0104|clWhite|NEW SALE|clBlack");
    EXPECT_EQ(map.A[1], "T|0110|clRed|TOTAL|") << "an empty field is no fault";
    // An unreadable caption colour becomes clBlack, while an unreadable face becomes clWhite as in
    // A01 above, so a caption can still be read when both are replaced.
    EXPECT_EQ(map.B[0], "T|0227|clAqua|VOID ITEM|clBlack|Sans|12|1");
    EXPECT_EQ(map.Pay[6], "T|0911|clLime|CASH|clBlack|Arial|12|0|50");
    EXPECT_EQ(map.Paid, "T|0999|clWhite|PAID|clBlack|Arial|14|1|");
    const QString message = RepairMessage(problems);
    EXPECT_EQ(message.count(QStringLiteral("\r\n")), 6) << "one message, a line a value";
    EXPECT_TRUE(RepairMessage({}).isEmpty());
    // The replacements have to pass the same checks. If one did not, the user would get the same
    // message again each time the map was opened.
    EXPECT_TRUE(RepairTouchKeyMap(map).isEmpty()) << "a repaired map is clean";
}

// EnsureTouchKeyMap returns the path of keymap.ini and fills it from the default when it is
// missing. The bytes are compared, so the comment line at the top has to be carried over too.
TEST(KeyMapFile, AMissingKeyMapIsAByteCopyOfTheDefaultAndAnExistingOneStays) {
    TempDir dir;
    const QByteArray defaults = "; delivered\r\n[KEYMAP A]\r\nA01=T|0110|clRed|TOTAL|clWhite\r\n";
    dir.Write("TS/default_keymap.ini", defaults);
    EXPECT_EQ(EnsureTouchKeyMap(dir.Path()), dir.File("TS/keymap.ini"));
    EXPECT_EQ(dir.Read("TS/keymap.ini"), defaults);

    // This content differs from the default, so a second copy over it would be noticed. An
    // existing map holds the shop's own edits and must win.
    dir.Write("TS/keymap.ini", "[KEYMAP A]\r\nA02=T|0104|clRed|NEW|clWhite\r\n");
    EnsureTouchKeyMap(dir.Path());
    EXPECT_EQ(dir.Read("TS/keymap.ini"), "[KEYMAP A]\r\nA02=T|0104|clRed|NEW|clWhite\r\n");

    TempDir none;
    // The folder is made so that the missing default is the one reason why no file appears.
    QDir().mkpath(none.File("TS"));
    EnsureTouchKeyMap(none.Path());
    EXPECT_FALSE(QFile::exists(none.File("TS/keymap.ini"))) << "nothing to copy: no file is made";
}

// The list of functions is shared by the editor, which offers them, and by the names shown for a
// code. The counts pin it down: a code added, lost or moved to another group has to be changed
// here as well.
TEST(KeyMapFunctions, GroupsAndNamesAsTheScreensRunThem) {
    std::map<TFunctionGroup, int> counts;
    QStringList codes;
    for (const TKeyFunction &f : KeyFunctions()) {
        // A group not met before starts at zero in the map, so a group without functions would be
        // reported below as a count of 0.
        ++counts[f.Group];
        codes << QString::fromLatin1(f.Code);
    }
    EXPECT_EQ(codes.size(), 84);
    // removeDuplicates returns how many texts it took out, so 0 means that no code occurs twice. A
    // doubled code would make the name found for it depend on the order of the list.
    EXPECT_EQ(codes.removeDuplicates(), 0) << "each code once";
    EXPECT_EQ(counts[TFunctionGroup::Sales], 11);
    EXPECT_EQ(counts[TFunctionGroup::ItemPage1], 18);
    EXPECT_EQ(counts[TFunctionGroup::ItemPage2], 11);
    EXPECT_EQ(counts[TFunctionGroup::CashMgmt], 4);
    EXPECT_EQ(counts[TFunctionGroup::Customer], 5);
    EXPECT_EQ(counts[TFunctionGroup::Receipt], 3);
    EXPECT_EQ(counts[TFunctionGroup::User], 2);
    EXPECT_EQ(counts[TFunctionGroup::Enquiry], 3);
    EXPECT_EQ(counts[TFunctionGroup::Tender], 25);
    // Sections A and B are offered the eight groups other than Tender: 11 + 18 + 11 + 4 + 5 + 3 +
    // 2 + 3 = 57. The payment section gets the 25 tenders. Together that is 82 of the 84 codes.
    EXPECT_EQ(OfferedFunctions(TKeySection::A).size(), 57u);
    EXPECT_EQ(OfferedFunctions(TKeySection::B).size(), 57u);
    EXPECT_EQ(OfferedFunctions(TKeySection::Payment).size(), 25u);
    for (const TKeyFunction &f : OfferedFunctions(TKeySection::Payment)) {
        // The codes of the fixed keys have names in the payment section, as the table below shows,
        // but must not be on offer there, because the editor refuses them for a row key.
        EXPECT_NE(QString::fromLatin1(f.Code), "0998");
        EXPECT_NE(QString::fromLatin1(f.Code), "0999");
    }

    // A name depends on the section as well as the code: 0913 has one under Payment and none under
    // A, and 0107 the other way round. Spaces around a code are ignored, while those in a name are
    // kept, as in \"Change Payment \". No name is an empty optional here.
    const struct {
        TKeySection section;
        const char *code;
        std::optional<QString> name;
    } names[] = {
        {TKeySection::A, "0107", QStringLiteral("Transaction Void")},
        {TKeySection::B, " 0227 ", QStringLiteral("Void Item")},
        {TKeySection::A, "0602", QStringLiteral("Log Off")},
        {TKeySection::A, "0603", QStringLiteral("Attendance Clocker")},
        {TKeySection::A, "0601", std::nullopt},
        {TKeySection::A, "0503", QStringLiteral("Change Payment ")},
        {TKeySection::A, "0913", std::nullopt},
        {TKeySection::Payment, "0910", QStringLiteral("Customer Address")},
        {TKeySection::Payment, "0912", QStringLiteral("Select Customer")},
        {TKeySection::Payment, "0913", QStringLiteral("Store Voucher  ( % )")},
        {TKeySection::Payment, "0911", QStringLiteral("Fast Tender")},
        {TKeySection::Payment, "0999", QStringLiteral("Pay")},
        {TKeySection::Payment, "0998", QStringLiteral("Cancel")},
        {TKeySection::Payment, "0107", std::nullopt},
        {TKeySection::B, "0999", std::nullopt},
        {TKeySection::B, "", std::nullopt},
    };
    for (const auto &n : names) EXPECT_EQ(FunctionName(n.section, QString::fromLatin1(n.code)), n.name) << n.code;
}

} // namespace
