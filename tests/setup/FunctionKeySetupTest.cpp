// The function-key settings: the fields and where they are kept, the
// duplicate check, Apply All into a real Kelv.ini, and the printed list
// against one worked out by hand, kept and printed from the program's home.
#include "setup/FunctionKeySetup.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/ScreenFunctionKeys.h"
#include "support/CaseName.h"
#include "support/EscPos.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kPos = QStringLiteral("P.O.S FUNCTION KEY");
const QString kTender = QStringLiteral("TENDER FUNCTION KEY");
// A shortcut is one number, the key code plus a bit for each modifier: Ctrl+T is 16384 + 84 =
// 16468. The codes used here stay below 256, so adding never runs into the modifier bits.
constexpr int Shift = 8192, Ctrl = 16384, Alt = 32768;
constexpr int F1 = 112, F5 = 116, F6 = 117, F8 = 119, F12 = 123;

// EXPECT_GE records an unknown identifier and carries on, so the -1 is still returned to the
// caller. The group is needed because an identifier can occur once in each screen.
int Field(const char *identifier, TFunctionKeyGroup group = TFunctionKeyGroup::Sales) {
    const int i = TFunctionKeySetup::IndexOf(QString::fromLatin1(identifier), group);
    EXPECT_GE(i, 0) << identifier;
    return i;
}
int TenderField(const char *identifier) { return Field(identifier, TFunctionKeyGroup::Tender); }

// Carriage returns are dropped so the golden file compares equal with either kind of line ending.
// Splitting after the final newline gives one empty entry, which is removed; a blank line before
// it would stay.
QStringList GoldenLines(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/setup/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- the fields

TEST(FunctionKeyFields, EachScreenHasItsFieldsOnceEachInTheFormsOrder) {
    // One set for each screen, since a name such as Select Customer is allowed in both but only
    // once in either.
    QSet<QString> sales, tender;
    int perPage[3] = {0, 0, 0}, multiCurrency = 0, bir = 0, stockOrder = 0;
    for (const TFunctionKeyField &f : FunctionKeyFields()) {
        QSet<QString> &group = f.Group == TFunctionKeyGroup::Sales ? sales : tender;
        EXPECT_FALSE(group.contains(QString::fromLatin1(f.Identifier))) << f.Identifier;
        group << QString::fromLatin1(f.Identifier);
        // A field with a negative page is on none of the three. The pages hold 40 + 48 + 16 = 104
        // of the 85 + 23 = 108 fields, which leaves four such fields.
        if (f.Page >= 0) ++perPage[f.Page];
        multiCurrency += f.Panel == TFunctionKeyPanel::MultiCurrency;
        bir += f.Panel == TFunctionKeyPanel::Bir;
        stockOrder += f.Panel == TFunctionKeyPanel::StockOrder;
    }
    EXPECT_EQ(sales.size(), 85);
    EXPECT_EQ(tender.size(), 23);
    EXPECT_EQ(perPage[0], 40);
    EXPECT_EQ(perPage[1], 48);
    EXPECT_EQ(perPage[2], 16);
    EXPECT_EQ(multiCurrency, 4);
    EXPECT_EQ(bir, 4);
    EXPECT_EQ(stockOrder, 1);
    // The multi-currency picks come first, in the form's own order.
    const auto fields = FunctionKeyFields();
    // The order is not numeric: 1, 4, then 3 in the fourth place. The order matters beyond the
    // form, as the sales section of Kelv.ini is written in it.
    EXPECT_STREQ(fields[0].Identifier, "MultiCurrency1");
    EXPECT_STREQ(fields[1].Identifier, "MultiCurrency4");
    EXPECT_STREQ(fields[3].Identifier, "MultiCurrency3");
    EXPECT_STREQ(fields[4].Identifier, "Help Screen");
    EXPECT_STREQ(fields.back().Identifier, "Customer Address");
    // Blanks are part of the keys.
    EXPECT_GE(Field("Vendor Voucher ( % )"), 0);
    // Two blanks before the bracket here, one in the line above; the tender screen's ( % ) voucher
    // has two.
    EXPECT_GE(Field("Vendor Voucher  ( - )"), 0);
    EXPECT_GE(TenderField("Store Voucher  ( % )"), 0);
    // Asked of IndexOf directly, because Field would report the expected -1 as a failure.
    EXPECT_EQ(TFunctionKeySetup::IndexOf(QStringLiteral("Store Voucher ( % )"), TFunctionKeyGroup::Tender), -1);
    // The same caption in each screen is two fields.
    EXPECT_NE(Field("Select Customer"), TenderField("Select Customer"));
    EXPECT_EQ(FunctionKeyPageCaptions(), QStringList({QStringLiteral("Page 1 Setup"), QStringLiteral("Page 2 Setup"),
                                                      QStringLiteral("Page 3 Setup : Tender")}));
}

TEST(FunctionButtonCaptions, OfferThe73ActionsOnceEach) {
    const QStringList &captions = FunctionButtonCaptions();
    ASSERT_EQ(captions.size(), 73);
    // A set drops repeats, so an equal size proves that no caption occurs twice.
    EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), 73);
    EXPECT_EQ(captions.first(), "Help Screen");
    EXPECT_EQ(captions.last(), "Sales Remark");
    // Positions count from 0. A caption inserted or removed ahead of one of these shifts it and
    // fails here.
    EXPECT_EQ(captions.indexOf("Copy Item"), 47);
    EXPECT_EQ(captions.indexOf("Tax Exempt All"), 55);
    EXPECT_EQ(captions.indexOf("Tax Exempt 2,3"), 63);
    EXPECT_EQ(captions.indexOf("Survey Dialog") + 1, captions.indexOf("Search Item By Multiple Barcode"));
}

// ---- load, apply, reset

class FunctionKeyFile : public ::testing::Test {
protected:
    QString KelvPath() const { return dir.File(QStringLiteral("Kelv.ini")); }
    // Held by the fixture, so each test has a Kelv.ini of its own.
    TempDir dir;
};

TEST_F(FunctionKeyFile, EachFieldLoadsFromItsScreensSection) {
    // Some entries stand in the wrong section on purpose: Deposit under the sales screen and Tax
    // Exempt 2 under the tender screen must both be passed over. Select Customer is in both
    // sections with different keys, 117 and 118.
    dir.Write("Kelv.ini", "[P.O.S FUNCTION KEY]\r\n"
                          "Tender=123\r\n"
                          "Select Customer=117\r\n"
                          "Refund=F8\r\n"
                          "Tax Exempt 1=16468\r\n"
                          "Deposit=16452\r\n"
                          "[TENDER FUNCTION KEY]\r\n"
                          "Select Customer=118\r\n"
                          "Tax Exempt 2=16469\r\n"
                          "MultiCurrency4=49\r\n"
                          "store voucher  ( - )=71\r\n");
    TFunctionKeySetup keys;
    keys.LoadFunctionKeys(TIniFile(KelvPath()));
    EXPECT_EQ(keys.Value(Field("Tender")), F12);
    EXPECT_EQ(keys.Value(Field("Select Customer")), F6);
    EXPECT_EQ(keys.Value(TenderField("Select Customer")), 118);
    EXPECT_EQ(keys.Value(Field("Refund")), 0) << "no number, no shortcut";
    EXPECT_EQ(keys.Value(Field("Tax Exempt 1")), Ctrl + 'T');
    EXPECT_EQ(keys.Value(Field("Tax Exempt 2")), 0) << "the sales field reads its own section only";
    // The 16452 in the sales section is ignored, and with no entry in its own section the field
    // takes its own key, F5.
    EXPECT_EQ(keys.Value(TenderField("Deposit")), F5) << "the tender field reads its own section only";
    EXPECT_EQ(keys.Value(TenderField("MultiCurrency4")), '1');
    // The file has the name in lower case, so the lookup does not depend on case; 71 is the code
    // of G.
    EXPECT_EQ(keys.Value(TenderField("Store Voucher  ( - )")), 'G');
    // Absent keys load as the screens take them: the function's own key,
    // unless the section gives it to another.
    EXPECT_EQ(keys.Value(Field("Help Screen")), F1);
    EXPECT_EQ(keys.Value(TenderField("Suspend")), F6);
    // Select Customer was given 118, which is F7, in the same section. The function whose own key
    // that is therefore gets none, so a key never starts out on two functions.
    EXPECT_EQ(keys.Value(TenderField("Complete Deposit")), 0) << "F7 is Select Customer's on the tender screen";
    // Sales: 3 written and F1-F5, F7, F9-F11 of their own; tender: 3 written
    // and F5, F6, F8, F11 of their own.
    EXPECT_EQ(keys.Values().count(0), 108 - 12 - 7);
}

// A home without the sections (a new one): the setup shows the keys the
// screens use, and OK with nothing changed writes them.
TEST_F(FunctionKeyFile, TheSetupConfirmedUnchangedKeepsTheKeysTheScreensUse) {
    dir.Write("Kelv.ini", "[RECEIPT SETTING]\r\nRECEIPT COLUMN=40\r\n");
    TFunctionKeySetup keys;
    keys.LoadFunctionKeys(TIniFile(KelvPath()));
    EXPECT_EQ(keys.Value(Field("Tender")), F12);
    EXPECT_EQ(keys.Value(TenderField("Suspend")), F6);
    // Loading filled in the functions' own keys, so applying writes those as numbers: 117 for F6,
    // 122 for F11 and 112 for F1. Calculator has no key of its own and gets 0.
    ApplyFunctionKeysToFile(keys, KelvPath());
    const TIniFile kelv(KelvPath());
    EXPECT_EQ(kelv.ReadString(kTender, "Suspend", ""), "117");
    EXPECT_EQ(kelv.ReadString(kTender, "Subtotal Discount (%)", ""), "122");
    EXPECT_EQ(kelv.ReadString(kPos, "Help Screen", ""), "112");
    EXPECT_EQ(kelv.ReadString(kPos, "Calculator", ""), "0");
}

TEST_F(FunctionKeyFile, ApplyWritesEveryFieldAndTheTaxExemptionsToBothSections) {
    // The old 99 stands in the tender section to show that it is overwritten, and the receipt
    // section to show that other settings survive.
    dir.Write("Kelv.ini", "[RECEIPT SETTING]\r\nRECEIPT COLUMN=40\r\n"
                          "[TENDER FUNCTION KEY]\r\nTax Exempt 1=99\r\n");
    TFunctionKeySetup keys;
    // SetValue changes only the object; the file is touched when the keys are applied.
    keys.SetValue(Field("Tax Exempt 1"), Ctrl + 'T');
    keys.SetValue(Field("Tender"), F12);
    keys.SetValue(TenderField("Deposit"), F5);
    keys.SetValue(TenderField("MultiCurrency2"), Shift + '2');
    ApplyFunctionKeysToFile(keys, KelvPath());

    const TIniFile kelv(KelvPath());
    EXPECT_EQ(kelv.ReadString(kPos, "Tax Exempt 1", ""), "16468");
    // The tender screen has no field for this one. The value is copied from the sales field, so
    // both screens hold the same exemption key.
    EXPECT_EQ(kelv.ReadString(kTender, "Tax Exempt 1", ""), "16468");
    EXPECT_EQ(kelv.ReadString(kPos, "Tender", ""), "123");
    EXPECT_EQ(kelv.ReadString(kTender, "Deposit", ""), "116");
    // Shift and the character 2 make 8192 + 50 = 8242.
    EXPECT_EQ(kelv.ReadString(kTender, "MultiCurrency2", ""), "8242");
    // The default "absent" tells a written 0 from a key that is not in the file.
    EXPECT_EQ(kelv.ReadString(kPos, "Refund", "absent"), "0") << "a field without a shortcut is written as 0";
    EXPECT_FALSE(kelv.ValueExists(kPos, "Deposit"));
    EXPECT_FALSE(kelv.ValueExists(kTender, "Tender"));
    EXPECT_EQ(kelv.ReadString("RECEIPT SETTING", "RECEIPT COLUMN", ""), "40");

    // Every field in the form's order; the tender section has its 23 and the
    // nine exemptions.
    QStringList salesOrder, tenderOrder;
    for (const TFunctionKeyField &f : FunctionKeyFields()) {
        const QString id = QString::fromLatin1(f.Identifier);
        (f.Group == TFunctionKeyGroup::Sales ? salesOrder : tenderOrder) << id;
    }
    // The section did not exist before, so its keys stand in the order they were written and the
    // lists can be compared directly.
    EXPECT_EQ(kelv.ReadSection(kPos), salesOrder);
    const QStringList tenderKeys = kelv.ReadSection(kTender);
    // Tax Exempt 1 already stood in this section, so its order need not follow the form's. The
    // count and the names are checked instead.
    EXPECT_EQ(tenderKeys.size(), 23 + 9);
    for (const QString &id : tenderOrder + TaxExemptIdentifiers())
        EXPECT_TRUE(tenderKeys.contains(id)) << id.toStdString();

    // What was applied loads again as it was.
    TFunctionKeySetup again;
    // Fields without a shortcut were written as 0, and a written 0 loads as 0. Only an absent
    // entry falls back to the function's own key, so leaving the zeros out of the file would bring
    // those keys back.
    again.LoadFunctionKeys(kelv);
    EXPECT_EQ(again.Values(), keys.Values());
}

TEST_F(FunctionKeyFile, ResetAllThenSetDefaultGivesBackTheStoredShortcuts) {
    // 8307 is 8192 + 115, Shift+F4, and 16451 is 16384 + 67, Ctrl+C.
    dir.Write("Kelv.ini", "[P.O.S FUNCTION KEY]\nHelp Screen=112\nVoid Item=8307\n"
                          "[TENDER FUNCTION KEY]\nConclude=16451\n");
    const QByteArray before = dir.Read("Kelv.ini");
    TFunctionKeySetup keys;
    keys.LoadFunctionKeys(TIniFile(KelvPath()));
    // Includes the keys that absent entries take on loading, not just the three in the file, so
    // the later load has to work those out again too.
    const QList<int> stored = keys.Values();
    keys.SetValue(Field("Tender"), F8);
    keys.Reset();
    // A list of 108 zeros, one for each field of both screens.
    EXPECT_EQ(keys.Values(), QList<int>(108, 0));
    EXPECT_EQ(dir.Read("Kelv.ini"), before) << "Reset All writes nothing";
    keys.LoadFunctionKeys(TIniFile(KelvPath()));
    EXPECT_EQ(keys.Values(), stored);
    EXPECT_EQ(keys.Value(Field("Void Item")), Shift + 0x73);
    EXPECT_EQ(keys.Value(TenderField("Conclude")), Ctrl + 'C');
}

TEST_F(FunctionKeyFile, AFileThatCannotBeWrittenIsNamedAndStaysAsItWas) {
    // The folder in this path is never made, so the file cannot be created in it.
    const QString missing = dir.File(QStringLiteral("no such folder/Kelv.ini"));
    TFunctionKeySetup keys;
    keys.SetValue(Field("Tender"), F12);
    try {
        ApplyFunctionKeysToFile(keys, missing);
        // Reached only when nothing was thrown; without it a silent failure to write would pass
        // the test.
        ADD_FAILURE() << "no error";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

// ---- the duplicate check

struct DuplicateCase {
    // Names the case in the generated test's name and, through PrintTo, in failure messages.
    const char *name;
    // The fields given a value before, then the field left (the last one).
    std::vector<std::tuple<const char *, TFunctionKeyGroup, int>> values;
    bool refused;
};
// Google Test finds this overload by the argument's type and prints the name in place of the
// struct's raw bytes.
void PrintTo(const DuplicateCase &c, std::ostream *os) { *os << c.name; }

class FunctionKeyDuplicate : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(FunctionKeyDuplicate, IsRefusedOnlyTwiceInOneScreen) {
    const DuplicateCase &c = GetParam();
    TFunctionKeySetup keys;
    int left = -1;
    // The values are set in turn and left ends up as the last field. It already holds its value
    // when IsDuplicate is asked, so the check must not count the field against itself.
    for (const auto &[identifier, group, value] : c.values) {
        left = Field(identifier, group);
        keys.SetValue(left, value);
    }
    EXPECT_EQ(keys.IsDuplicate(left), c.refused);
}

constexpr auto kSalesGroup = TFunctionKeyGroup::Sales;
constexpr auto kTenderGroup = TFunctionKeyGroup::Tender;

// The whole number is compared, so F5 (116) and Ctrl+F5 (16384 + 116 = 16500) do not clash, and 0
// never counts as taken. Order matters for Redemption Screen: left last it may repeat a key, but a
// field left after it may not take the key it holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionKeyDuplicate,
    ::testing::Values(
        DuplicateCase{"TenderThenRefund", {{"Tender", kSalesGroup, F5}, {"Refund", kSalesGroup, F5}}, true},
        DuplicateCase{"TenderThenDeposit", {{"Tender", kSalesGroup, F5}, {"Deposit", kTenderGroup, F5}}, false},
        DuplicateCase{"RefundMovedOffThenDeposit",
                      {{"Tender", kSalesGroup, F5}, {"Refund", kSalesGroup, F6}, {"Deposit", kTenderGroup, F5}},
                      false},
        DuplicateCase{"TwoTenderFields", {{"MultiCurrency1", kTenderGroup, F5}, {"Deposit", kTenderGroup, F5}}, true},
        DuplicateCase{"StoreVoucherOnPage2IsTender",
                      {{"Tender", kSalesGroup, F5}, {"Store Voucher  ( % )", kTenderGroup, F5}},
                      false},
        DuplicateCase{"SelectCustomerOfEachScreen",
                      {{"Select Customer", kSalesGroup, F6}, {"Select Customer", kTenderGroup, F6}},
                      false},
        DuplicateCase{"HiddenBirFieldCounts", {{"VAT Zero-Rated", kSalesGroup, F5}, {"Tender", kSalesGroup, F5}}, true},
        DuplicateCase{"RedemptionScreenTakesAUsedKey",
                      {{"Tender", kSalesGroup, F5}, {"Redemption Screen", kSalesGroup, F5}},
                      false},
        DuplicateCase{
            "ButCountsForTheOthers", {{"Redemption Screen", kSalesGroup, F5}, {"Tender", kSalesGroup, F5}}, true},
        DuplicateCase{"SameKeyOtherModifier", {{"Tender", kSalesGroup, F5}, {"Refund", kSalesGroup, Ctrl + F5}}, false},
        DuplicateCase{"NoShortcutTwice", {{"Tender", kSalesGroup, 0}, {"Refund", kSalesGroup, 0}}, false}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// ---- the printed list

// The shortcuts of the hand-written list.
TFunctionKeySetup ListedKeys() {
    TFunctionKeySetup keys;
    keys.SetValue(Field("Help Screen"), F1);
    keys.SetValue(Field("Tender"), F12);
    keys.SetValue(Field("Refund"), F8);
    keys.SetValue(Field("Void Item"), Shift + 0x73);
    // All three modifiers at once give a key name longer than its column, which the printed list
    // cuts to Shift+Ctrl+Alt+Pg.
    keys.SetValue(Field("Exit"), Shift + Ctrl + Alt + 0x22);
    keys.SetValue(Field("Asterisk"), 0x6A);
    keys.SetValue(Field("Search Item By Multiple Barcode"), Ctrl + 'B');
    keys.SetValue(Field("Tax Exempt 1"), Ctrl + 'T');
    keys.SetValue(Field("Open Member"), Alt + 'M');
    keys.SetValue(TenderField("MultiCurrency2"), '1');
    keys.SetValue(TenderField("Gift Voucher"), 'G');
    keys.SetValue(TenderField("Deposit"), F5);
    keys.SetValue(TenderField("Fast Tender 100.00"), Shift + '0');
    // Code 0x2D is the Insert key, listed as Ins. It is the last line of the list, which the print
    // test uses to place the paper cut.
    keys.SetValue(TenderField("Customer Address"), 0x2D);
    return keys;
}

TEST(FunctionKeyList, IsTheListWorkedOutByHand) {
    const QStringList lines = ListedKeys().ShortcutList();
    EXPECT_EQ(lines, GoldenLines(QStringLiteral("FunctionKeyList.golden.txt")));
    // The first two lines are headings and are skipped, as are the tender heading and the rulers.
    // The rest are padded or cut to exactly 40 characters.
    for (const QString &line : lines.mid(2)) {
        if (line.startsWith(QStringLiteral("Tender Screen")) || line.startsWith(QLatin1Char('='))) continue;
        EXPECT_EQ(line.size(), 40) << line.toStdString();
    }
    // The key takes 18 places with its blanks and the caption the other 22, so this caption loses
    // its end.
    EXPECT_TRUE(lines.contains(QStringLiteral("Ctrl+B            Search Item By Multipl")));
}

TEST(FunctionKeyList, IsKeptInTheHomesLogFolderAndPrinted) {
    ui::ScriptedUi script;
    TillHarness till;
    const QString home = till.su->Settings.Paths.AppPath;
    // Printer output left from before would otherwise be decoded together with this list and could
    // upset the count of cuts.
    QFile::remove(home + QStringLiteral("printer.txt"));
    // Whatever the working folder is, the list goes into the home.
    TempDir elsewhere;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.Path());

    const bool printed = PrintFunctionKeyList(ListedKeys(), home);
    // Put back before the ASSERT below, which leaves the test at once when it fails and would
    // strand later tests in the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(printed) << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
    EXPECT_EQ(FunctionKeyListFile(home), QDir(home).filePath(QStringLiteral("Log/TempTxt.txt")));

    QString text;
    for (const QString &line : GoldenLines(QStringLiteral("FunctionKeyList.golden.txt")))
        text += line + QStringLiteral("\r\n");
    // GoldenLines took the line ends off, so they are put back as CR LF, the last line's included.
    // The comparison thus covers the exact bytes of the kept file.
    EXPECT_EQ(QString::fromLatin1(FileBytes(FunctionKeyListFile(home))), text);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.File(QStringLiteral("Log/TempTxt.txt"))));

    // Decode turns the raw printer bytes into readable entries such as TEXT and CUT, so the checks
    // below can look for whole lines with their padding.
    const QStringList bytes = escpos::Decode(FileBytes(home + QStringLiteral("printer.txt")));
    const QString all = bytes.join(QStringLiteral(" | "));
    EXPECT_TRUE(bytes.contains(QStringLiteral("TEXT P.O.S Screen"))) << all.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("TEXT Shift+Ctrl+Alt+Pg Exit                  "))) << all.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("TEXT Ins               Customer Address      "))) << all.toStdString();
    EXPECT_EQ(bytes.count(QStringLiteral("CUT 1")), 1) << all.toStdString();
    // indexOf gives -1 for a missing entry, which would also be less; the check of the same text
    // above rules that out. The cut has to follow the last line, or the end of the list would stay
    // in the printer.
    EXPECT_LT(bytes.indexOf(QStringLiteral("TEXT Ins               Customer Address      ")),
              bytes.indexOf(QStringLiteral("CUT 1")));
    // Any bytes the decoder could not place would be listed here, so an empty result means the
    // whole output was understood.
    EXPECT_TRUE(escpos::Unknown(bytes).isEmpty()) << all.toStdString();
}

} // namespace
