// The one table of Kelv.ini keys: every section whole, each kind read as the
// file has always been read, multi-line values back whole, a file of
// defaults saved and read again giving the defaults, and the program's own
// readers holding the table's defaults and kinds.
#include "support/KelvTypedValue.h"
#include "support/TempDir.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/KelvKeys.h"
#include "shell/MainMenuLogic.h"
#include "shell/u_SysUtil.h"
#include "setup/SettingsFileSave.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Checks that settings go through the key table unchanged in meaning, whichever way they are read.
// Each table entry gives a section, a key, a kind and a default, and the kind decides how the
// stored text is parsed and written. The first tests look at the table itself; the next put raw
// text into a file in a temporary directory and read or write it through TKelvSettings. The reader
// tests go through the program's shared reads, such as KelvBool and KelvString, which work on the
// global SysSettings(). There the file has to be written before TSysUtil is constructed, because
// its construction fills the fields the tests compare.
QString KelvText(const char *text) { return QString::fromUtf8(text); }

const char *const kReceipt = "RECEIPT SETTING";
const char *const kHardware = "HARDWARE SETTING";
const char *const kFront = "FRONT POS SETTING";

TEST(KelvKeyTable, HoldsEverySectionWholeAndEachKeyOnce) {
    QMap<QString, int> perSection;
    QSet<QString> seen;
    for (const TKelvKey &k : KelvKeys()) {
        // Counted by the section's exact spelling, so an entry whose section differs in case goes
        // into a count of its own and the totals below come out short.
        ++perSection[KelvText(k.Section)];
        // Upper case makes two spellings of one name collide, since lookups ignore case (see
        // NamesIgnoreCase below). The bar keeps the two parts apart: without it "AB" with "C" and
        // "A" with "BC" would give the same id.
        const QString id = (KelvText(k.Section) + u'|' + KelvText(k.Key)).toUpper();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
    // The setup writes these many keys of its three large sections.
    EXPECT_EQ(perSection.value(KelvText(kReceipt)), 99);
    // The counts are exact, so a key added to or taken from one of these sections needs its number
    // changed here. Sections without a line here are covered by the duplicate check only.
    EXPECT_EQ(perSection.value(KelvText(kHardware)), 67);
    EXPECT_EQ(perSection.value(KelvText(kFront)), 188);
    EXPECT_EQ(perSection.value(KelvText("P.O.S FUNCTION BUTTON")), 11);
    EXPECT_EQ(perSection.value(KelvText("MENU_CAPTION")), 16);
}

TEST(KelvKeyTable, DefaultsAreOfTheirKind) {
    // A default that its own kind cannot parse would leave a reader with nothing to fall back on,
    // so the check runs over the whole table and names the entry that fails.
    for (const TKelvKey &k : KelvKeys()) {
        const QString def = KelvText(k.Default);
        const std::string id = std::string(k.Section) + " / " + k.Key;
        // Only receives the parsed number; the tests below look at whether parsing succeeded, not
        // at the value.
        int n = 0;
        switch (k.Kind) {
        case TKelvKind::Flag: EXPECT_TRUE(def == KelvText("0") || def == KelvText("1")) << id; break;
        case TKelvKind::TFFlag: EXPECT_TRUE(def == KelvText("T") || def == KelvText("F")) << id; break;
        case TKelvKind::Integer:
        case TKelvKind::Index:
        case TKelvKind::Colour:
        case TKelvKind::Milliseconds: EXPECT_TRUE(ParseKelvInteger(def, n)) << id; break;
        // An empty default is allowed here and means the table has no number to offer; ReadKelvInt
        // then keeps its caller's number, as ACountTextWithoutADefaultNumberKeepsTheCallers shows.
        case TKelvKind::CountText: EXPECT_TRUE(def.isEmpty() || ParseKelvInteger(def, n)) << id; break;
        // Hours run from 00 to 23 in this format, so a default such as "25:00:00" would give an
        // invalid time and fail.
        case TKelvKind::TimeOfDay: EXPECT_TRUE(QTime::fromString(def, KelvText("HH:mm:ss")).isValid()) << id; break;
        default: break;
        }
    }
}

// One row of the read table. The expected value is the text KelvTypedValue returns: "true" or
// "false" for both flag kinds, decimal digits for numbers, HH:mm:ss for times.
struct ReadCase {
    // Becomes part of the test's name, so it must be unique within the list and hold only letters,
    // digits and underscores.
    const char *name;
    const char *section;
    const char *key;
    const char *stored; // nullptr: the key is absent
    const char *expected;
};

class KelvReadTest : public ::testing::TestWithParam<ReadCase> {};

// Stores one raw text, opens the file afresh and compares the typed result, so a row states the
// whole way from file to value.
TEST_P(KelvReadTest, ReadsAsTheFileHasAlwaysBeenRead) {
    const ReadCase &c = GetParam();
    TempDir dir;
    const QString file = dir.File(KelvText("Kelv.ini"));
    // Absent and empty are different cases: a null pointer leaves the file without the key, while
    // "" stores the key with nothing after it. CHAR_TOTAL gives "TOTAL" in the first case and ""
    // in the second.
    if (c.stored) {
        // The writer lives in this block only, so the value below comes from the file and not from
        // the object that wrote it.
        TIniFile ini(file);
        ini.WriteString(KelvText(c.section), KelvText(c.key), KelvText(c.stored));
    }
    TIniFile ini(file);
    // The second argument is the home directory that defaults naming a place under it start with:
    // DATE_FILE gives "/home/till/Data/SendMail".
    TKelvSettings kelv(ini, KelvText("/home/till"));
    EXPECT_EQ(KelvTypedValue(kelv, KelvText(c.section), KelvText(c.key)), KelvText(c.expected));
}

// Flag rows come in pairs with a default of true and one of false, because text that is no number
// must give the default and not simply false: "F" under PRINT X COPY reads true. For numbers,
// "0X50" is 5 * 16 = 80, while "99999999999" is beyond a 32-bit int and falls back to 40. In
// multi-line values only a backslash followed by n becomes a line break, so "C:\temp" keeps its
// backslash.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KelvReadTest,
    ::testing::Values(
        // flags: an integer, non-zero true; "T"/"F" and other text give the default
        ReadCase{"FlagAbsentFalse", kReceipt, "DISPLAY INVOICE#", nullptr, "false"},
        ReadCase{"FlagAbsentTrue", kReceipt, "PRINT X COPY", nullptr, "true"},
        ReadCase{"FlagOne", kReceipt, "DISPLAY INVOICE#", "1", "true"},
        ReadCase{"FlagZero", kReceipt, "PRINT X COPY", "0", "false"},
        ReadCase{"FlagTwo", kReceipt, "DISPLAY INVOICE#", "2", "true"},
        ReadCase{"FlagMinusOne", kReceipt, "DISPLAY INVOICE#", "-1", "true"},
        ReadCase{"FlagHexZero", kReceipt, "PRINT X COPY", "0x0", "false"},
        ReadCase{"FlagTIsDefaultFalse", kReceipt, "DISPLAY INVOICE#", "T", "false"},
        ReadCase{"FlagFIsDefaultTrue", kReceipt, "PRINT X COPY", "F", "true"},
        ReadCase{"FlagTrueWordIsDefault", kReceipt, "DISPLAY INVOICE#", "TRUE", "false"},
        ReadCase{"FlagEmptyIsDefault", kReceipt, "PRINT X COPY", "", "true"},
        ReadCase{"FlagStockAbsentTrue", "STOCK", "NO UPDATE STOCK ON BACKUP MODE", nullptr, "true"},
        ReadCase{"FlagStockAbsentFalse", "STOCK", "USE ONLINE STOCK", nullptr, "false"},
        // T/F flags: exactly "T" is true
        ReadCase{"TFAbsentT", kFront, "POS CD BOLD", nullptr, "true"},
        ReadCase{"TFAbsentF", "SEND_MAIL", "SEND_EMAIL_EOD", nullptr, "false"},
        ReadCase{"TFOneIsFalse", kFront, "POS CD BOLD", "1", "false"},
        ReadCase{"TFLowerTIsFalse", kFront, "POS CD BOLD", "t", "false"},
        ReadCase{"TFT", "SEND_MAIL", "SEND_EMAIL_EOD", "T", "true"},
        ReadCase{"TFEmptyIsFalse", "MENU_CAPTION", "STOCK_ORDER", "", "false"},
        // integers: decimal or "0x" hexadecimal, else the default
        ReadCase{"IntegerAbsent", kReceipt, "RECEIPT COLUMN", nullptr, "40"},
        ReadCase{"IntegerDecimal", kReceipt, "RECEIPT COLUMN", "80", "80"},
        ReadCase{"IntegerHex", kReceipt, "RECEIPT COLUMN", "0X50", "80"},
        ReadCase{"IntegerNegative", kReceipt, "SLIP LINE FEED", "-3", "-3"},
        ReadCase{"IntegerDollarHexIsDefault", kReceipt, "RECEIPT COLUMN", "$50", "40"},
        ReadCase{"IntegerPlusIsDefault", kReceipt, "RECEIPT COLUMN", "+50", "40"},
        ReadCase{"IntegerTextIsDefault", kReceipt, "SPOOLING TIME DELAY", "fast", "500"},
        ReadCase{"IntegerTooLargeIsDefault", kReceipt, "RECEIPT COLUMN", "99999999999", "40"},
        ReadCase{"IndexAbsent", kFront, "DEFAULT CODE", nullptr, "1"},
        ReadCase{"IndexNothingChosen", kFront, "CUSTOMER PAYMENT SELECTION", "-1", "-1"},
        ReadCase{"ColourAbsent", kFront, "PANEL FONT COLOR", nullptr, "65280"},
        ReadCase{"MillisecondsAbsent", kHardware, "EDC TIME OUT SETTLEMENT", nullptr, "240000"},
        ReadCase{"ExemptAddInTwo", "TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT", "2", "2"},
        // texts, ports and serial settings as stored
        ReadCase{"TextAbsent", kReceipt, "CHAR_TOTAL", nullptr, "TOTAL"},
        ReadCase{"TextEmptyStaysEmpty", kReceipt, "CHAR_TOTAL", "", ""},
        ReadCase{"TaxLabelIsItsName", "TAX", "TAXABLE AMOUNT 3", nullptr, "TAXABLE AMOUNT 3"},
        ReadCase{"TaxOneTwoThree", "TAX", "TAX SYMBOL 1,2,3", nullptr, "T7"},
        ReadCase{"TaxExempt", "TAX", "TAX EXEMPT 4", nullptr, "TAX EXEMPTION 4"},
        ReadCase{"CountTextEmpty", kReceipt, "HEADER LINE DHDW", nullptr, ""},
        ReadCase{"DisplayPort", kHardware, "Display Port", nullptr, "COM2"},
        ReadCase{"TovPort", kHardware, "TOV Port", nullptr, "COM3"},
        ReadCase{"PrinterPort", kHardware, "Printer Port", nullptr, "COM1"},
        ReadCase{"DrawerPort", kHardware, "PORT_DRAWER4", nullptr, "COM1"},
        ReadCase{"EdcStopBits", kHardware, "EDC STOP BITS", nullptr, "One"},
        ReadCase{"WeightParity", kHardware, "WEIGHT PARITY", nullptr, "Even"},
        ReadCase{"UnderHome", "SEND_MAIL", "DATE_FILE", nullptr, "/home/till/Data/SendMail"},
        ReadCase{"MailPasswordDefault", "SEND_MAIL", "PASSWORD", nullptr, "lumo8251"},
        ReadCase{"FunctionButton", "P.O.S FUNCTION BUTTON", "10", nullptr, ""},
        ReadCase{"NamesIgnoreCase", "front pos setting", "cutoff_time", nullptr, "11:00:00"},
        // times of day
        ReadCase{"TimeAbsent", kFront, "CUTOFF_TIME", nullptr, "11:00:00"},
        ReadCase{"TimeStored", kFront, "CUTOFF_TIME", "23:30:15", "23:30:15"},
        ReadCase{"TimeBadIsDefault", kFront, "CUTOFF_TIME", "25:00:00", "11:00:00"},
        // multi-line texts
        ReadCase{"LinesAbsent", kReceipt, "INVOICE# DISPLAY", nullptr, "INVOICE#: "},
        ReadCase{"LinesThree", kReceipt, "HEADER", "SHOP\\nMAIN ST\\nTEL 1", "SHOP\r\nMAIN ST\r\nTEL 1"},
        ReadCase{"LinesBackslashKept", kReceipt, "FOOTER", "C:\\temp", "C:\\temp"}),
    [](const auto &info) { return std::string(info.param.name); });

// The seconds shown are whole, so the part below a second is lost on the way back: 12500 reads as
// 12 and is written as 12 * 1000 = 12000.
TEST(KelvSettings, MillisecondsShowAsWholeSecondsAndWriteBackThousands) {
    TempDir dir;
    TIniFile ini(dir.File(KelvText("Kelv.ini")));
    ini.WriteString(KelvText(kHardware), KelvText("EDC TIME OUT ECHO"), KelvText("12500"));
    TKelvSettings kelv(ini, dir.Path());
    const int seconds = kelv.ReadSeconds(KelvText(kHardware), KelvText("EDC TIME OUT ECHO"));
    EXPECT_EQ(seconds, 12);
    kelv.WriteSeconds(KelvText(kHardware), KelvText("EDC TIME OUT ECHO"), seconds);
    // Read raw through the ini object, so the check sees the milliseconds in the file and not a
    // value converted back to seconds.
    EXPECT_EQ(ini.ReadString(KelvText(kHardware), KelvText("EDC TIME OUT ECHO"), {}), KelvText("12000"));
}

// The caller passes a plain bool, text or time, and the table's kind picks the stored form. The
// results are read raw from the ini object, so a mistake made alike in writing and reading cannot
// hide.
TEST(KelvSettings, WritesEachKindInItsOwnForm) {
    TempDir dir;
    TIniFile ini(dir.File(KelvText("Kelv.ini")));
    TKelvSettings kelv(ini, dir.Path());
    kelv.WriteFlag(KelvText(kReceipt), KelvText("PRINT X COPY"), false);
    // The same call as for PRINT X COPY, but this key is of the T/F kind, so false is stored as
    // "F" and not as "0".
    kelv.WriteFlag(KelvText(kFront), KelvText("POS CD BOLD"), false);
    kelv.WriteFlag(KelvText("SEND_MAIL"), KelvText("SEND_EMAIL_EOD"), true);
    // Outer blanks do not survive storing, so the text is expected back as "Welcome".
    kelv.WriteText(KelvText(kFront), KelvText("DISPLAY MESSAGE"), KelvText("  Welcome  "));
    kelv.WriteText(KelvText(kReceipt), KelvText("CHAR_TOTAL"), KelvText(" TOTAL "));
    // Hours and minutes below ten need their leading zero, since the file's time format has two
    // digits for each part.
    kelv.WriteTime(KelvText(kFront), KelvText("CUTOFF_TIME"), QTime(7, 5, 0));
    // Holds the four ways a line can end: CR LF, LF, CR and LF CR. Each counts as one break, so
    // the result is five lines with no empty ones between them.
    kelv.WriteLines(KelvText(kReceipt), KelvText("HEADER"), KelvText("A\r\nB\nC\rD\n\rE"));
    EXPECT_EQ(ini.ReadString(KelvText(kReceipt), KelvText("PRINT X COPY"), {}), KelvText("0"));
    EXPECT_EQ(ini.ReadString(KelvText(kFront), KelvText("POS CD BOLD"), {}), KelvText("F"));
    EXPECT_EQ(ini.ReadString(KelvText("SEND_MAIL"), KelvText("SEND_EMAIL_EOD"), {}), KelvText("T"));
    EXPECT_EQ(ini.ReadString(KelvText(kFront), KelvText("DISPLAY MESSAGE"), {}), KelvText("Welcome"));
    EXPECT_EQ(ini.ReadString(KelvText(kFront), KelvText("CUTOFF_TIME"), {}), KelvText("07:05:00"));
    EXPECT_EQ(ini.ReadString(KelvText(kReceipt), KelvText("HEADER"), {}), KelvText("A\\nB\\nC\\nD\\nE"));
    // Reading gives CR LF for each break whatever was typed, so the text is normalised after one
    // save and load.
    EXPECT_EQ(kelv.ReadLines(KelvText(kReceipt), KelvText("HEADER")), KelvText("A\r\nB\r\nC\r\nD\r\nE"));
}

TEST(KelvSettings, ControlCodesBecomeBytesAndBrokenOnesNone) {
    TempDir dir;
    TIniFile ini(dir.File(KelvText("Kelv.ini")));
    TKelvSettings kelv(ini, dir.Path());
    // Nothing has been stored yet, so these bytes come from the table's default, which goes
    // through the same conversion as a stored value.
    EXPECT_EQ(kelv.ReadControlBytes(KelvText(kHardware), KelvText("KICK_DRAWER2_CODE")),
              QByteArray("\x1B\x70\x30\x19\xFA"));
    EXPECT_EQ(kelv.ReadControlBytes(KelvText(kFront), KelvText("DISPLAY INITIAL STRING")), QByteArray("\x1B\x40"));
    // The first code is complete, the second has only one hexadecimal digit. The whole result must
    // be empty: sending just the first byte would give the device half a command.
    ini.WriteString(KelvText(kHardware), KelvText("KICK_DRAWER2_CODE"), KelvText("#$1B#$7"));
    EXPECT_TRUE(kelv.ReadControlBytes(KelvText(kHardware), KelvText("KICK_DRAWER2_CODE")).isEmpty());
}

TEST(KelvSettings, ALongMultiLineValueComesBackWhole) {
    TempDir dir;
    const QString file = dir.File(KelvText("Kelv.ini"));
    QStringList lines;
    // A line has 22 characters and its break 2, so n lines joined make 24 * n - 2. The loop ends
    // at 167 lines with 4,006 characters, which is already under the 4,096 that the next loop
    // enforces.
    for (int i = 0; lines.join(KelvText("\r\n")).size() < 4000; ++i)
        lines << KelvText("Line %1 of the footer").arg(i, 3, 10, QChar(u'0'));
    while (lines.join(KelvText("\r\n")).size() > 4096) lines.removeLast();
    const QString text = lines.join(KelvText("\r\n"));
    // Guards the test's own premise: were the footer shortened below this length, the comparison
    // at the end would pass without proving anything about long values.
    ASSERT_GT(text.size(), 2047);
    {
        // Closed before the file is read again, so the text must have passed through the disk. A
        // CR LF is stored as the two characters "\n", so encoding leaves this text at 4,006.
        TIniFile ini(file);
        TKelvSettings(ini, dir.Path()).WriteLines(KelvText(kReceipt), KelvText("FOOTER"), text);
    }
    TIniFile ini(file);
    EXPECT_EQ(TKelvSettings(ini, dir.Path()).ReadLines(KelvText(kReceipt), KelvText("FOOTER")), text);
}

TEST(KelvSettings, ALongerValueOnceEncodedIsRefusedAndTheFileKept) {
    TempDir dir;
    // Written as raw bytes, so that the end of the test can tell whether the refused write changed
    // anything at all.
    const QString file = dir.Write(KelvText("Kelv.ini"), "[RECEIPT SETTING]\nFOOTER=old\n");
    TIniFile ini(file);
    TKelvSettings kelv(ini, dir.Path());
    // 4,000 characters, but every lone LF grows to "\n": 4,400 stored.
    const QString text = QString(KelvText("abcdefghi\n")).repeated(400);
    try {
        kelv.WriteLines(KelvText(kReceipt), KelvText("FOOTER"), text);
        // Reached only when no exception came, so a silent acceptance fails the test.
        FAIL() << "accepted";
    } catch (const EPosError &e) {
        // The message is compared letter by letter, so its wording is fixed by this test.
        EXPECT_EQ(e.Message(), KelvText("String to large to save in INI file"));
    }
    // The refusal has to come before the old value is touched; the file is compared byte for byte,
    // line ends included.
    EXPECT_EQ(dir.Read(KelvText("Kelv.ini")), QByteArray("[RECEIPT SETTING]\nFOOTER=old\n"));
    // A hand-edited value beyond the limit still reads, whole.
    const QString stored = QString(KelvText("abcdefghi\\n")).repeated(500);
    // Goes past WriteLines and its limit by writing through the ini object. The stored text is 11
    // * 500 = 5,500 characters, and it reads back at the same length because each "\n" turns into
    // CR LF.
    ini.WriteString(KelvText(kReceipt), KelvText("FOOTER"), stored);
    EXPECT_EQ(kelv.ReadLines(KelvText(kReceipt), KelvText("FOOTER")), QString(KelvText("abcdefghi\r\n")).repeated(500));
}

// The label "INVOICE#: " keeps its blank: typed back over a label of the
// shop's own it is written as the key's absence, which reads whole.
TEST(KelvSettings, ADefaultWithABlankAtItsEndIsKeptByTheKeysAbsence) {
    TempDir dir;
    TIniFile ini(dir.File(KelvText("Kelv.ini")));
    TKelvSettings kelv(ini, dir.Path());
    const QString key = KelvText("INVOICE# DISPLAY");
    // A text other than the default is stored, which costs it the blank at its end. It also makes
    // the key exist, so the second write below has something to remove.
    kelv.WriteLines(KelvText(kReceipt), key, KelvText("REF NO: "));
    EXPECT_EQ(kelv.ReadLines(KelvText(kReceipt), key), KelvText("REF NO:")) << "a shop's own label is stored";
    kelv.WriteLines(KelvText(kReceipt), key, KelvText("INVOICE#: "));
    // The write must delete the key and not just skip storing: a skipped write would leave "REF
    // NO:" in the file as the label.
    EXPECT_FALSE(ini.ValueExists(KelvText(kReceipt), key));
    EXPECT_EQ(kelv.ReadLines(KelvText(kReceipt), key), KelvText("INVOICE#: "));
}

// A wrong name or a wrong kind is a mistake in the calling code, so it throws instead of quietly
// returning a default.
TEST(KelvSettings, AKeyNotInTheTableOrReadAsAnotherKindIsRefused) {
    TempDir dir;
    TIniFile ini(dir.File(KelvText("Kelv.ini")));
    TKelvSettings kelv(ini, dir.Path());
    EXPECT_THROW(kelv.ReadFlag(KelvText(kReceipt), KelvText("NO SUCH KEY")), EPosError);
    EXPECT_THROW(kelv.ReadFlag(KelvText(kReceipt), KelvText("RECEIPT COLUMN")), EPosError);
    // The kind is checked on writing too: HEADER is multi-line and takes WriteLines, which encodes
    // the breaks that a plain text write is not meant for.
    EXPECT_THROW(kelv.WriteText(KelvText(kReceipt), KelvText("HEADER"), KelvText("x")), EPosError);
}

// Writes the value of every key through its kind's write.
void WriteTyped(TKelvSettings &kelv, const TKelvKey &k, const QString &value) {
    const QString s = KelvText(k.Section), key = KelvText(k.Key);
    switch (k.Kind) {
    case TKelvKind::Flag:
    // The value comes from KelvTypedValue, which spells both flag kinds "true" and "false";
    // WriteFlag then picks "1" and "0" or "T" and "F".
    case TKelvKind::TFFlag: kelv.WriteFlag(s, key, value == KelvText("true")); break;
    case TKelvKind::Integer:
    case TKelvKind::Index:
    case TKelvKind::Colour:
    // Milliseconds go through the integer write because the typed value is the full number, such
    // as 240000. WriteSeconds would multiply it by a thousand.
    case TKelvKind::Milliseconds: kelv.WriteInteger(s, key, value.toInt()); break;
    case TKelvKind::MultiLine: kelv.WriteLines(s, key, value); break;
    case TKelvKind::TimeOfDay: kelv.WriteTime(s, key, QTime::fromString(value, KelvText("HH:mm:ss"))); break;
    // The remaining kinds are held as plain text and need no conversion.
    default: kelv.WriteText(s, key, value); break;
    }
}

TEST(KelvSettings, DefaultsSavedAndLoadedAgainGiveTheDefaults) {
    TempDir dir;
    const QString file = dir.File(KelvText("Kelv.ini"));
    QMap<QString, QString> defaults;
    {
        // No file exists at this point, so each typed value collected here is the key's default.
        TIniFile missing(file);
        TKelvSettings kelv(missing, dir.Path());
        for (const TKelvKey &k : KelvKeys())
            defaults[KelvText(k.Section) + u'|' + KelvText(k.Key)] =
                KelvTypedValue(kelv, KelvText(k.Section), KelvText(k.Key));
    }
    TIniFile held(file);
    // From here on writes stay in memory, and Text() hands the finished content to the save below
    // in one piece.
    held.HoldWrites();
    TKelvSettings writer(held, dir.Path());
    for (const TKelvKey &k : KelvKeys()) WriteTyped(writer, k, defaults[KelvText(k.Section) + u'|' + KelvText(k.Key)]);
    EXPECT_FALSE(QFile::exists(file)); // held writes touch no disk
    TDiskSettingsFiles disk;
    // The save takes pairs of a path and its full new content, so the file appears in one step
    // with all keys in it.
    TSettingsFileSave(disk).Save({{file, held.Text()}});

    TIniFile saved(file);
    // The same home directory as above, since defaults under the home directory would otherwise
    // differ between the two readings.
    TKelvSettings reader(saved, dir.Path());
    int keptByAbsence = 0;
    for (const TKelvKey &k : KelvKeys()) {
        const QString def = defaults[KelvText(k.Section) + u'|' + KelvText(k.Key)];
        // A stored value loses its outer blanks: a default with some (the
        // label "INVOICE#: ") stays whole by the key's absence.
        const bool stored = def == def.trimmed();
        // The final count pins how many defaults have outer blanks, so a new default of that sort
        // has to be entered here knowingly.
        if (!stored) ++keptByAbsence;
        // An empty default equals its trimmed form, so its key must be present in the file with
        // nothing after it, not left out.
        EXPECT_EQ(saved.ValueExists(KelvText(k.Section), KelvText(k.Key)), stored) << k.Section << " / " << k.Key;
        EXPECT_EQ(KelvTypedValue(reader, KelvText(k.Section), KelvText(k.Key)), def) << k.Section << " / " << k.Key;
    }
    EXPECT_EQ(keptByAbsence, 2);
}

// ---------------------------------------------------------------- readers

QString FlagText(bool on) { return on ? KelvText("1") : KelvText("0"); }

// The value the program holds after its start for a key, beside the key.
struct HeldValue {
    const char *section;
    const char *key;
    // Text even for flags and numbers, so that it can be compared directly with the table's
    // default text.
    QString held;
};

// Each held value is what the setup shows for its key when the key is
// absent (flags as "1"/"0", numbers as digits).
void ExpectTableDefaults(const std::vector<HeldValue> &held) {
    // KelvIniFile is null while no TSysUtil lives, so the caller must keep one alive throughout
    // this check.
    TKelvSettings table(*SysSettings().Paths.KelvIniFile, SysSettings().Paths.AppPath);
    for (const HeldValue &h : held)
        EXPECT_EQ(h.held, table.DefaultText(KelvText(h.section), KelvText(h.key))) << h.section << " / " << h.key;
}

// Collects values from two sources: fields set when TSysUtil was constructed, and the shared
// reads, which look up the file when called. Several reads pass a default that disagrees with the
// table on purpose: TOV Port is asked for with COM2 and RECEIPT COLUMN with 0, yet COM3 and 40
// must come back. A reader that fell back on its caller's default would show up here.
std::vector<HeldValue> HeldAtStart() {
    const TSysSettings &s = SysSettings();
    const TSysSettings::TDevices &d = s.Devices;
    const TSysSettings::TReceipt &r = s.Receipt;
    return {
        // The system object's ports and device switches.
        {kHardware, "Printer Port", d.PrinterPort},
        {kHardware, "PORT_DRAWER1", d.DrawerPort1},
        {kHardware, "PORT_DRAWER2", d.DrawerPort2},
        {kHardware, "PORT_DRAWER3", d.DrawerPort3},
        {kHardware, "PORT_DRAWER4", d.DrawerPort4},
        {kHardware, "Display Port", d.DisplayPort},
        {kHardware, "WEIGHT PORT", d.WeightPort},
        {kHardware, "DirectToPrinter", FlagText(d.DirectToPrinter)},
        {kHardware, "Enable Customer Display", FlagText(d.EnableCustomerDisplay)},
        {kHardware, "Enable TOV", FlagText(d.EnableTOV)},
        {kHardware, "KickDrawer", FlagText(d.KickDrawer)},
        {kHardware, "CLAIM PORT BEFORE PRINTING", FlagText(d.ClaimPortBeforePrinting)},
        {kFront, "Enable TOV_Log", FlagText(d.EnableTOVLog)},
        {kFront, "TOV_Log FileName", d.TOVLogFileName},
        {"TOUCH SCREEN FRONT POS SETTING", "VIRTUAL KEYBOARD PROGRAM", d.VirtualKeyboardProgram},
        // Its receipt switches.
        {kReceipt, "PRINT LOGO", FlagText(r.PrintLogo)},
        {kReceipt, "REVERSE LINE", QString::number(r.ReverseLines)},
        {kReceipt, "FEED LINE", QString::number(r.FeedLines)},
        {kReceipt, "PRINT RECEIPT ITEM TYPE", QString::number(r.PrintReceiptItemType)},
        {kFront, "40COL_RECEIPT_ON LPT", FlagText(r.Receipt40ColOnLPT)},
        {kFront, "USE JOURNAL PRINTING", FlagText(r.UseJournalPrinting)},
        // What the devices, the main menu, the receipts and the day end read
        // through the shared reads.
        {kHardware, "TOV Port", KelvString(KelvText(kHardware), KelvText("TOV Port"), KelvText("COM2"))},
        {kFront, "CUTOFF_TIME", ReadCutoffTime().toString(KelvText("HH:mm:ss"))},
        {kFront, "NO POS ALLOW AFTER EOD",
         FlagText(KelvBool(KelvText(kFront), KelvText("NO POS ALLOW AFTER EOD"), false))},
        {kFront, "DISPLAY ITEM PHOTO", FlagText(KelvBool(KelvText(kFront), KelvText("DISPLAY ITEM PHOTO"), false))},
        {kReceipt, "PRINT X COPY", FlagText(KelvBool(KelvText(kReceipt), KelvText("PRINT X COPY"), false))},
        {kReceipt, "DISPLAY CUSTOMER SIGN",
         FlagText(KelvBool(KelvText(kReceipt), KelvText("DISPLAY CUSTOMER SIGN"), false))},
        {kReceipt, "CUSTOMER COMPULSORY",
         FlagText(KelvBool(KelvText(kReceipt), KelvText("CUSTOMER COMPULSORY"), false))},
        {kReceipt, "RECEIPT COLUMN", QString::number(KelvInt(KelvText(kReceipt), KelvText("RECEIPT COLUMN"), 0))},
        {kReceipt, "HEADER_80",
         KelvString(KelvText(kReceipt), KelvText("HEADER_80"), KelvText("GAVO FRONT POS HEADER"))},
        {kReceipt, "TOTAL SAVING", KelvString(KelvText(kReceipt), KelvText("TOTAL SAVING"), KelvText("TOTAL SAVED"))},
        {kReceipt, "CUSTOMER REMARK 4", KelvString(KelvText(kReceipt), KelvText("CUSTOMER REMARK 4"), QString())},
        {"TAX", "TAX 1", KelvString(KelvText("TAX"), KelvText("TAX 1"), KelvText("Tax 1"))},
        {"TAX", "TAXABLE AMOUNT 2", KelvString(KelvText("TAX"), KelvText("TAXABLE AMOUNT 2"), KelvText("TA2"))},
        {kFront, "SUSPEND REMARK1", KelvString(KelvText(kFront), KelvText("SUSPEND REMARK1"), QString())},
        {"SEND_MAIL", "DATE_FILE", KelvString(KelvText("SEND_MAIL"), KelvText("DATE_FILE"), KelvText("C:\\"))},
    };
}

TEST(KelvReaders, WithNoFileTheProgramStartsOnTheSetupsDefaults) {
    TempDir home;
    // Fills SysSettings() from this empty directory. Declared after the directory, it is destroyed
    // first, so the directory outlasts it.
    TSysUtil su(home.Path());
    ExpectTableDefaults(HeldAtStart());
}

TEST(KelvReaders, ASetupSavedUnchangedMovesNoDevice) {
    TempDir home;
    // What the setup writes when confirmed as it opened on a missing file.
    {
        // The block ends before TSysUtil is constructed, so the system object starts on a file
        // that already holds the ports. Only port keys are written; all others stay absent and
        // must still give their defaults.
        TIniFile ini(home.File(KelvText("Kelv.ini")));
        TKelvSettings kelv(ini, home.Path());
        for (const TKelvKey &k : KelvKeys())
            if (k.Kind == TKelvKind::Port)
                kelv.WriteText(KelvText(k.Section), KelvText(k.Key), kelv.DefaultText(k.Section, k.Key));
    }
    TSysUtil su(home.Path());
    ExpectTableDefaults(HeldAtStart());
}

TEST(KelvReaders, WithoutTheSystemObjectTheSharedReadsGiveTheTablesDefaults) {
    // Stops the test if a system object is still alive. Tests may share one process, so this also
    // relies on an earlier TSysUtil having cleared the pointer when it was destroyed.
    ASSERT_EQ(SysSettings().Paths.KelvIniFile, nullptr);
    // The caller offers COM1 and the table says COM2; the table wins even without a file to read.
    EXPECT_EQ(KelvString(KelvText(kHardware), KelvText("Display Port"), KelvText("COM1")), KelvText("COM2"));
    EXPECT_TRUE(KelvBool(KelvText(kFront), KelvText("NO POS ALLOW AFTER EOD"), false));
    EXPECT_EQ(KelvInt(KelvText(kReceipt), KelvText("SPOOLING TIME DELAY"), 0), 500);
    EXPECT_EQ(ReadCutoffTime(), QTime(11, 0));
    // Keys the table does not hold keep the caller's default.
    EXPECT_EQ(KelvString(KelvText(kHardware), KelvText("PrinterLDN"), KelvText("GAVOPRINTER")),
              KelvText("GAVOPRINTER"));
    // With no entry in the table there is nothing to overrule the caller, so its 7 comes back.
    EXPECT_EQ(KelvInt(KelvText(kReceipt), KelvText("TRANSACTION VOID NO"), 7), 7);
}

// One row for the shared flag read. Unlike ReadCase it has no absent form: the text is written in
// each case.
struct StoredCase {
    const char *name;
    const char *section;
    const char *key;
    const char *stored;
    bool expected;
};

class KelvReaderFlagTest : public ::testing::TestWithParam<StoredCase> {};

// The shared read (as the screens and runs use it) of a flag stored so.
TEST_P(KelvReaderFlagTest, ReadsByTheKindOfItsKey) {
    const StoredCase &c = GetParam();
    TempDir home;
    // The temporary ini object is gone at the end of this statement, before the system object
    // opens the same file.
    TIniFile(home.File(KelvText("Kelv.ini"))).WriteString(KelvText(c.section), KelvText(c.key), KelvText(c.stored));
    TSysUtil su(home.Path());
    // The caller's default is the opposite of the expected value: only the
    // table's kind and default may give it.
    EXPECT_EQ(KelvBool(KelvText(c.section), KelvText(c.key), !c.expected), c.expected);
}

// The rows set the two flag kinds against each other: "1" turns a T/F flag off, while "T" under an
// integer flag is no number and gives the table's default, off for USE EDC. In the same way "F"
// leaves PRINT OSCA COPY on. The last key is not in the table, and there "T" reads as true.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KelvReaderFlagTest,
    ::testing::Values(StoredCase{"FlagTIsTheDefaultOff", kHardware, "USE EDC", "T", false},
                      StoredCase{"FlagFIsTheDefaultOn", kReceipt, "PRINT OSCA COPY", "F", true},
                      StoredCase{"FlagTrueWordIsTheDefaultOn", kFront, "NO POS ALLOW AFTER EOD", "TRUE", true},
                      StoredCase{"FlagZero", kFront, "NO POS ALLOW AFTER EOD", "0", false},
                      StoredCase{"FlagHexNonZero", kFront, "ENABLE_BIR", "0x1", true},
                      StoredCase{"TFOneIsOff", "SEND_MAIL", "SEND_EMAIL_EOD", "1", false},
                      StoredCase{"TFT", "SEND_MAIL", "SEND_EMAIL_EOD", "T", true},
                      StoredCase{"TFLowerTIsOff", kFront, "POS CD BOLD", "t", false},
                      // A key the table does not hold reads as the file reads.
                      StoredCase{"OtherKeyT", "MENU_CAPTION", "STOCK_TRANSFER_CUM_POSTING", "T", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KelvReaders, TheSystemObjectReadsItsFlagsByTheirKind) {
    TempDir home;
    home.Write(KelvText("Kelv.ini"), "[HARDWARE SETTING]\nKickDrawer=T\nDirectToPrinter=1\n"
                                     "CLAIM PORT BEFORE PRINTING=F\n[FRONT POS SETTING]\nEnable TOV_Log=TRUE\n");
    // The fields are filled from the file here, so it had to be written first. "T" and "F" are no
    // numbers to these flags, so KickDrawer stays off and ClaimPortBeforePrinting stays on, each
    // by its default, while "1" switches DirectToPrinter on.
    TSysUtil su(home.Path());
    EXPECT_FALSE(SysSettings().Devices.KickDrawer);
    EXPECT_TRUE(SysSettings().Devices.DirectToPrinter);
    EXPECT_TRUE(SysSettings().Devices.ClaimPortBeforePrinting);
    EXPECT_FALSE(SysSettings().Devices.EnableTOVLog);
}

TEST(KelvReaders, AMultiLineTextComesBackWholeAndDecoded) {
    TempDir home;
    // Longer than the shared decoder takes at once, a line break across its
    // piece boundary, and longer than the 2,047 characters once read.
    const QByteArray stored = QByteArray(4095, 'a') + "\\n" + QByteArray(3000, 'b') + "\\nEND";
    // In FOOTER the backslash is character 4,096 and its n is character 4,097, so a decoder
    // working in pieces of 4,096 must carry the pair over. The value is 7,102 characters long in
    // all.
    home.Write(KelvText("Kelv.ini"), "[RECEIPT SETTING]\nFOOTER=" + stored + "\nOSCA COPY 1=-- ONE --\\n\n");
    TSysUtil su(home.Path());
    EXPECT_EQ(KelvString(KelvText(kReceipt), KelvText("FOOTER"), QString()),
              QString(4095, u'a') + KelvText("\r\n") + QString(3000, u'b') + KelvText("\r\nEND"));
    // The encoded break at the end of the value survives. Trimming has to come before decoding, or
    // the CR LF would be taken off as a blank.
    EXPECT_EQ(KelvString(KelvText(kReceipt), KelvText("OSCA COPY 1"), QString()), KelvText("-- ONE --\r\n"));
    // This key is not in the file, so the table's text comes back and not the caller's empty
    // string.
    EXPECT_EQ(KelvString(KelvText(kReceipt), KelvText("OSCA COPY 2"), QString()), KelvText("-- ACCOUNTING COPY --"));
}

TEST(KelvReaders, ACountTextWithoutADefaultNumberKeepsTheCallers) {
    TempDir home;
    TIniFile ini(home.File(KelvText("Kelv.ini")));
    // Takes the ini object directly, so no system object is needed. The key is absent and its
    // default is empty, which leaves the caller's 1.
    EXPECT_EQ(ReadKelvInt(&ini, KelvText(kHardware), KelvText("Credit Card Track No"), 1), 1);
    ini.WriteString(KelvText(kHardware), KelvText("Credit Card Track No"), KelvText("2"));
    EXPECT_EQ(ReadKelvInt(&ini, KelvText(kHardware), KelvText("Credit Card Track No"), 1), 2);
    // A number kind stored as no number takes the table's default, not the caller's.
    ini.WriteString(KelvText(kReceipt), KelvText("RECEIPT COLUMN"), KelvText("wide"));
    // "wide" is no number, and this key's default is 40, so the caller's 0 is not used.
    EXPECT_EQ(ReadKelvInt(&ini, KelvText(kReceipt), KelvText("RECEIPT COLUMN"), 0), 40);
}

TEST(KelvReaders, TheCutOffTimeReadsAsATimeOfDay) {
    // Texts that do not fit HH:mm:ss give the table's 11:00. That includes "12:00:00 AM", which is
    // not taken as midnight, and the empty text.
    struct Case {
        const char *stored;
        QTime expected;
    } cases[] = {{"23:30:15", QTime(23, 30, 15)},
                 {"07:05:00", QTime(7, 5)},
                 {"12:00:00 AM", QTime(11, 0)},
                 {"", QTime(11, 0)},
                 {"25:00:00", QTime(11, 0)}};
    for (const Case &c : cases) {
        TempDir home;
        TIniFile(home.File(KelvText("Kelv.ini")))
            .WriteString(KelvText(kFront), KelvText("CUTOFF_TIME"), KelvText(c.stored));
        // A new directory and a new system object for each turn, so no cut-off time read in an
        // earlier turn can carry over into the next.
        TSysUtil su(home.Path());
        EXPECT_EQ(ReadCutoffTime(), c.expected) << c.stored;
    }
}

} // namespace
