// Price change and open price, the item price discount and free of charge:
// what their dialogs decide and what the three functions do to the line.
#include "platform/Latin1.h"
#include "support/LineDiscFixture.h"

#include "platform/ini/IniFile.h"
#include "screen/PriceEntry.h"
#include "shell/KwbLib.h"
#include "support/OverrideAnswers.h"

#include <QFile>

namespace {

using screen::TEntryResult;
using screen::TItemPriceDiscEntry;
using screen::TPriceEntry;

// Stands in for the forms: each hook counts its call, gives up when the test left no answer, and
// otherwise runs the real entry code on the prepared text. A test sets typedPrice or focRemarks
// first and then calls a function of disc, or builds an entry itself to see its exact result.
class PriceEntryFixture : public LineDiscFixture {
protected:
    void SetUp() override {
        LineDiscFixture::SetUp();
        // PrinterToFile overwrites both of these program-wide settings.
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.PrinterPort);
        // The dialogs as the forms run them: the test's text typed, then OK.
        views.OnPriceChangeDialog = [this](const QString &caption) {
            ++priceDialogs;
            // No text stands for a dialog closed without OK. The count has gone up by then, so a
            // test can tell a cancelled dialog from one that was never opened.
            if (!typedPrice) return false;
            TPriceEntry entry(*screen, caption);
            // Refused and Cancelled both become false here. Tests that must tell them apart call
            // Confirm themselves.
            return entry.Confirm(*typedPrice) == TEntryResult::Accepted;
        };
        views.OnItemPriceDiscDialog = [this](const QString &caption) {
            ++discDialogs;
            if (!typedPrice) return false;
            TItemPriceDiscEntry entry(*screen, caption);
            return entry.Confirm(*typedPrice) == TEntryResult::Accepted;
        };
        dialogs.showFocForm = [this] {
            ++focForms;
            // An empty list is still an answer: it confirms the form without remarks. Only an
            // unset focRemarks means the form was closed.
            if (!focRemarks) return false;
            screen::ConfirmFreeOfCharge(*screen, *focRemarks);
            return true;
        };
    }

    // Bread (PLU 1002, no tax) at the price, costing nothing so that no
    // cost check gets in the way.
    void Bread(double price, double qty = 1) {
        RingAt(kBreadCode, price, qty);
        SetLine({{"SDTL_UNITCOST", 0.0}});
    }
    // This switch is read from the ini file, not from the screen's Settings, so it is set before
    // the entry is built.
    void NoZeroEntry(bool on) {
        SysSettings().Paths.KelvIniFile->WriteBool(S("FRONT POS SETTING"),
                                                   S("NO ZERO ENTRY FOR OPEN PRICE AND PRICE CHANGE"), on);
    }
    QStringList PluLog() {
        QFile f(Sale().PluSalesLogPath);
        // A log that cannot be opened looks the same as an empty one, so callers check for lines
        // before they take last().
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void PrinterToFile() {
        SysSettings().Devices.DirectToPrinter = true;
        SysSettings().Devices.PrinterPort = SysSettings().Paths.AppPath + S("printer.prn");
        // Output of an earlier run would satisfy the contains checks, so it is removed. It does
        // not matter if there was no file.
        QFile::remove(SysSettings().Devices.PrinterPort);
    }
    QString Printed() {
        QFile f(SysSettings().Devices.PrinterPort);
        // Without a file the text is empty, and a test that expects a print fails on its contains
        // check.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Shared by the price dialog and the item price discount dialog; unset means cancelled.
    std::optional<QString> typedPrice;
    int priceDialogs = 0, discDialogs = 0, focForms = 0;
    std::optional<QStringList> focRemarks;
};

// ---------------------------------------------------------------- the price dialog

struct PriceCase {
    // Also becomes the name of the generated test, so it must be unique in its table and hold only
    // letters, digits and underscores.
    std::string name;
    QString caption;
    QString typed;
    bool noZeroEntry = true;
    TEntryResult result = TEntryResult::Accepted;
    // The defaults from here on describe a line left as Bread(10) rang it: price 10, no earlier
    // price, not marked as changed, no message.
    double sellPrice = 10;    // after the line is posted
    double changedFrom = 0;   // SDTL_CHANGEPRC
    QString changed = S("F"); // SDTL_CHANGEPRICE
    QStringList messages = {};
    void PrintTo(const PriceCase &c, std::ostream *os) { *os << c.name; }
};

// Tests the decision of TPriceEntry alone, without the rights check, posting and activity row that
// disc->PriceChange adds.
class PriceDialog : public PriceEntryFixture, public ::testing::WithParamInterface<PriceCase> {};

// Confirm writes an accepted price into the line but leaves posting to its caller, which is why
// the test posts before it reads the fields. After a refusal or a cancel the line must not be in
// edit mode, and nothing is posted.
TEST_P(PriceDialog, DecidesOnTheTypedPrice) {
    const PriceCase &c = GetParam();
    NoZeroEntry(c.noZeroEntry);
    Bread(10);
    TPriceEntry entry(*screen, c.caption);
    EXPECT_EQ(entry.PriceText, S("10.00"));
    EXPECT_EQ(entry.Description, LineText("SDTL_SHORTDESC"));

    EXPECT_EQ(entry.Confirm(c.typed), c.result);
    if (c.result == TEntryResult::Accepted)
        Lines().Post();
    else
        EXPECT_FALSE(Editing(Lines())) << "a refusal leaves the line alone";

    EXPECT_EQ(script.Texts(), c.messages);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), c.sellPrice);
    // The net price equals the sell price because the line has quantity 1, no tax and no discount.
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), c.sellPrice);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_CHANGEPRC"), c.changedFrom);
    EXPECT_EQ(LineText("SDTL_CHANGEPRICE").trimmed(), c.changed);
}

// The caption is more than a title: it decides whether the line is marked. With 8.50 typed over
// 10.00, "Price Change" stores 10 in SDTL_CHANGEPRC and "T" in SDTL_CHANGEPRICE, while "Open
// Pricing" leaves them at 0 and "F".
const QString kChange = S("Price Change"), kOpen = S("Open Pricing");
const QString kInvalid = S("Invalid Amount !");

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceDialog,
    ::testing::Values(
        PriceCase{"ChangeMarksTheLine", kChange, S("8.50"), true, TEntryResult::Accepted, 8.5, 10, S("T")},
        PriceCase{"ChangeInAnyCaseMarks", S("PRICE CHANGE"), S("8.5"), true, TEntryResult::Accepted, 8.5, 10, S("T")},
        PriceCase{"SamePriceIsNoChange", kChange, S("10.00"), true, TEntryResult::Accepted, 10, 0, S("F")},
        PriceCase{"RoundedHalfAwayFromZero", kChange, S("8.555"), true, TEntryResult::Accepted, 8.56, 10, S("T")},
        PriceCase{"OpenPricingMarksNothing", kOpen, S("8.50"), true, TEntryResult::Accepted, 8.5, 0, S("F")},
        PriceCase{"ZeroRefusedWithNoZeroEntry",
                  kOpen,
                  S("0"),
                  true,
                  TEntryResult::Refused,
                  10,
                  0,
                  S("F"),
                  {S("Zero or Empty Entry Not Allow !")}},
        PriceCase{"ZeroTakenWithoutNoZeroEntry", kOpen, S("0"), false, TEntryResult::Accepted, 0, 0, S("F")},
        PriceCase{"EmptyRefused",
                  kChange,
                  S("  "),
                  true,
                  TEntryResult::Refused,
                  10,
                  0,
                  S("F"),
                  {S("Empty Entry Not Allow !")}},
        PriceCase{"NegativeRefused", kChange, S("-1"), true, TEntryResult::Refused, 10, 0, S("F"), {kInvalid}},
        PriceCase{"NoNumberCancels",
                  kChange,
                  S("1..2"),
                  true,
                  TEntryResult::Cancelled,
                  10,
                  0,
                  S("F"),
                  {S("Invalid Amount !\nConversion Error")}},
        PriceCase{"TooLargeCancels", kChange, S("99000001"), true, TEntryResult::Cancelled, 10, 0, S("F"), {kInvalid}}),
    [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------- Price Change

TEST_F(PriceEntryFixture, PriceChangePostsLogsAndRefusesASecondChange) {
    Bread(10);
    typedPrice = S("8.50");

    disc->PriceChange(true);

    EXPECT_EQ(priceDialogs, 1);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 8.5);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 8.5);
    EXPECT_FALSE(Editing(Lines()));
    // The net total of the sale header must follow the line, not only the line's own net price.
    EXPECT_DOUBLE_EQ(Sale().tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat(), 8.5);
    const QList<QVariantMap> rows = ActivityRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"].toString(), "PRICHG");
    EXPECT_EQ(rows[0]["AL_DESCRIPTION"].toString(), "Price Change");

    // The first change left its mark on the line, so the second call ends with a message before
    // the dialog. The typed 8.50 is still prepared, and only the unchanged count shows that it was
    // not used.
    disc->PriceChange(true);
    EXPECT_EQ(priceDialogs, 1);
    EXPECT_EQ(script.Texts().last(), S("Price Have Been Change, Price Change Not Allow !"));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 8.5);
}

// A cancelled dialog ends the function with an abort, before the line is touched and before an
// activity row is written.
TEST_F(PriceEntryFixture, CancelledPriceChangeLeavesTheLine) {
    Bread(10);
    typedPrice.reset();

    EXPECT_TRUE(Aborted([&] { disc->PriceChange(true); }));

    EXPECT_EQ(priceDialogs, 1);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 10);
    EXPECT_EQ(LineText("SDTL_CHANGEPRICE"), S("F"));
    EXPECT_TRUE(ActivityRows().isEmpty());
}

TEST_F(PriceEntryFixture, FreeOrPromotionLinesKeepTheirPrice) {
    Bread(10);
    typedPrice = S("8.50");
    // The flags are read by position: the first string sets flag 1, the second sets flag 9 with
    // flag 1 off again. Each must stop the function by itself, with neither a dialog nor a
    // message.
    for (const char *flags : {"1", "000000001"}) {
        SetLine({{"SDTL_FUNCSTATUS", S(flags)}});
        disc->PriceChange(true);
    }
    EXPECT_EQ(priceDialogs, 0);
    EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
}

TEST_F(PriceEntryFixture, PriceChangeWithOnLinePrintingPrintsTheChange) {
    // The printer is redirected before the line is rung up, so that whatever is printed from then
    // on goes to the file.
    PrinterToFile();
    screen->Settings.OnLinePrinting = true;
    Bread(10, 2);
    typedPrice = S("8.50");

    disc->PriceChange(true);

    // The quantity with a literal minus, the new price and its total.
    const QString printed = Printed();
    // The total is 2 x 8.50 = 17.00 and stays positive although the quantity is printed as -2. The
    // spacing is part of the check.
    EXPECT_TRUE(printed.contains(S("Price Change :      -2 X   8.50    17.00"))) << printed.toStdString();
}

// ---------------------------------------------------------------- rights

struct RightCase {
    std::string name;
    QString right;
    // Differs from the right for free of charge, which needs an approval but leaves no row.
    QString activityCode; // empty: the function writes no activity row
};
// Found by googletest through the argument's type, so a failing case is reported by its name and
// not as raw bytes.
void PrintTo(const RightCase &c, std::ostream *os) { *os << c.name; }

class PriceRights : public PriceEntryFixture, public ::testing::WithParamInterface<RightCase> {};

// With no rights left, each function has to ask for an override. The test checks that it asks
// once, for its own right, then goes on to its dialog, and that the approver rather than the
// cashier is logged as the authoriser.
TEST_P(PriceRights, CashierWithoutTheRightGetsTheOverride) {
    const RightCase &c = GetParam();
    Bread(10, 3);
    SysSettings().Session.UserRights.clear();
    QStringList asked;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        asked << code;
        supervisor = S("SUP01");
        return true;
    });
    // For the item price discount 9.50 instead of 10.00 is 5 %, low enough to pass the cashier's
    // percentage limit, which this test does not raise.
    typedPrice = S("9.50");
    focRemarks = QStringList{};

    if (c.right == S("PRICHG")) disc->PriceChange(true);
    if (c.right == S("DISMIN")) disc->ItemPriceDisc(true);
    if (c.right == S("POS003")) disc->FreeOfCharge(true);

    EXPECT_EQ(asked, QStringList{c.right});
    // Just one of the three calls above matches the case, so the three counters together must give
    // 1.
    EXPECT_EQ(priceDialogs + discDialogs + focForms, 1);
    const QList<QVariantMap> rows = ActivityRows();
    // Has to return here: there is no row to index for a function that writes none.
    if (c.activityCode.isEmpty()) {
        EXPECT_TRUE(rows.isEmpty());
        return;
    }
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"].toString(), c.activityCode);
    EXPECT_EQ(rows[0]["AL_AUTHORISEID"].toString(), "SUP01");
    EXPECT_EQ(rows[0]["AL_OPERID"].toString(), "C01");
}

INSTANTIATE_TEST_SUITE_P(Functions, PriceRights,
                         ::testing::Values(RightCase{"PriceChange", S("PRICHG"), S("PRICHG")},
                                           RightCase{"ItemPriceDisc", S("DISMIN"), S("DISMIN")},
                                           RightCase{"FreeOfCharge", S("POS003"), QString()}),
                         [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------- item price discount

TEST_F(PriceEntryFixture, ItemPriceDiscountWithinTheLimit) {
    SetGroupLimit(20);
    Bread(10, 3);
    TItemPriceDiscEntry entry(*screen, S("Item Price Discount"));
    EXPECT_DOUBLE_EQ(entry.LimitPercent, 20);
    EXPECT_EQ(entry.Barcode, kBreadCode);
    // The start text is the price per piece after discounts. No discount is given yet, so it
    // equals the sell price and the new total equals the old one.
    EXPECT_EQ((QStringList{entry.PriceText, entry.QuantityText, entry.TotalText, entry.StartText, entry.DiscText,
                           entry.NewTotalText}),
              (QStringList{"10.00", "3", "30.00", "10.00", "0.00", "30.00"}));

    // PriceTyped recalculates the figures shown: 3 x (10.00 - 8.50) = 4.50 off, leaving 30.00 -
    // 4.50 = 25.50.
    EXPECT_TRUE(entry.PriceTyped(S("8.50")));
    EXPECT_EQ(entry.DiscText, S("4.50"));
    EXPECT_EQ(entry.NewTotalText, S("25.50"));
    // Text that is no number leaves the figures as they were.
    EXPECT_FALSE(entry.PriceTyped(S("8..5")));
    EXPECT_FALSE(entry.PriceTyped(S(" ")));
    EXPECT_EQ(entry.DiscText, S("4.50"));
    EXPECT_EQ(entry.NewTotalText, S("25.50"));

    ASSERT_EQ(entry.Confirm(S("8.50")), TEntryResult::Accepted) << Messages().toStdString();
    Lines().Post();
    // The lower price is stored as an amount discount over the whole line: 4.50 of 30.00 is 15 %,
    // within the limit of 20. The sell price stays at 10, unlike after a price change.
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYMNY"), 4.5);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 15);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 25.5);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 10);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), S("DA"));
    EXPECT_EQ(LineText("SDTL_DISCCODE"), S("PLUOFF"));
    EXPECT_EQ(LineText("SDTL_DISCDESC"), S("ITEM PRICE DISC-"));
    EXPECT_EQ(LineText("SDTL_DISCOUNTABLE"), S("T"));
    const QString trans = Sale().tblSales.FieldByName(S("SALES_TRANSNO"))->AsString();
    ASSERT_FALSE(PluLog().isEmpty());
    // The entry ends with the item code, the quantity and the new price per piece. Only the end is
    // compared, since other text comes before the transaction number.
    EXPECT_TRUE(PluLog().last().endsWith(S("#") + trans + S(" Item Price Discount - 1002 -> 3 -> 8.50")))
        << PluLog().last().toStdString();
}

struct RefusedDiscCase {
    std::string name;
    QString typed;
    TEntryResult result;
    QStringList messages;
};
void PrintTo(const RefusedDiscCase &c, std::ostream *os) { *os << c.name; }

class ItemPriceDiscRefused : public PriceEntryFixture, public ::testing::WithParamInterface<RefusedDiscCase> {};

// Each refused or cancelled entry must leave no trace: the line is not in edit mode, its discount
// fields and net price are as rung up, and the sales log has no item price discount.
TEST_P(ItemPriceDiscRefused, LeavesTheLineUnchanged) {
    const RefusedDiscCase &c = GetParam();
    SetGroupLimit(20);
    Bread(10, 3);
    TItemPriceDiscEntry entry(*screen, S("Item Price Discount"));

    EXPECT_EQ(entry.Confirm(c.typed), c.result);

    EXPECT_EQ(script.Texts(), c.messages);
    EXPECT_FALSE(Editing(Lines()));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYMNY"), 0);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);
    EXPECT_EQ(LineText("SDTL_DISCCODE"), QString());
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 30);
    // Filtered by text because the log may hold lines of other actions.
    EXPECT_TRUE(PluLog().filter(S("Item Price Discount")).isEmpty());
}

// 7.50 instead of 10.00 is 2.50 off, or 25 %, above the limit of 20, and the message names both
// figures. 10.50 would be a negative discount and is refused as an invalid amount.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemPriceDiscRefused,
    ::testing::Values(RefusedDiscCase{"OverTheLimit",
                                      S("7.50"),
                                      TEntryResult::Refused,
                                      {S("Discount Over Limit 20 Percent !\n\r  -> [25.00%] found.")}},
                      RefusedDiscCase{"PriceRaise", S("10.50"), TEntryResult::Refused, {kInvalid}},
                      RefusedDiscCase{"Negative", S("-1"), TEntryResult::Refused, {kInvalid}},
                      RefusedDiscCase{"Empty", QString(), TEntryResult::Refused, {S("Empty Entry Not Allow !")}},
                      RefusedDiscCase{
                          "NoNumber", S("8..5"), TEntryResult::Cancelled, {S("Invalid Amount !\nConversion Error")}}),
    [](const auto &info) { return info.param.name; });

// A line without quantity or without price has nothing to divide by: the
// start is the sell price and the percentage 0.
TEST_F(PriceEntryFixture, ItemPriceDiscountWithoutQuantityOrPriceIsSafe) {
    SetGroupLimit(20);
    // The first pair has no quantity, the second no price. In both the line total is 0, so a
    // percentage of it cannot be calculated.
    for (const auto &[qty, price] : {std::pair{0.0, 10.0}, std::pair{2.0, 0.0}}) {
        Bread(10, 2);
        EnsureEdit(Lines());
        // The values are set on the line while it is being edited and are not posted. The entry
        // works on that state, and Cancel at the end of the pass drops it before the next line is
        // rung up.
        Lines().FieldByName(S("SDTL_QTY"))->SetAsFloat(qty);
        Lines().FieldByName(S("SDTL_SELLPRICE"))->SetAsFloat(price);
        Lines().FieldByName(S("SDTL_NETPRICE"))->SetAsFloat(0);
        TItemPriceDiscEntry entry(*screen, S("Item Price Discount"));
        // Without a quantity the start falls back to the sell price, 10.00. With quantity 2 and
        // price 0 it is 0.00.
        EXPECT_EQ(entry.StartText, qty == 0 ? S("10.00") : S("0.00"));
        EXPECT_EQ(entry.Confirm(S("0")), TEntryResult::Accepted) << Messages().toStdString();
        EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);
        EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYMNY"), 0);
        Lines().Cancel();
    }
}

// The same 8.50 as in the dialog test, now through the whole function, which adds the posting, the
// new header total and the activity row.
TEST_F(PriceEntryFixture, ItemPriceDiscFunctionPostsAndLogs) {
    SetGroupLimit(20);
    Bread(10, 3);
    typedPrice = S("8.50");

    disc->ItemPriceDisc(true);

    EXPECT_EQ(discDialogs, 1);
    EXPECT_FALSE(Editing(Lines()));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 25.5);
    EXPECT_DOUBLE_EQ(Sale().tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat(), 25.5);
    const QList<QVariantMap> rows = ActivityRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"].toString(), "DISMIN");
}

TEST_F(PriceEntryFixture, ItemPriceDiscRefusesLinesItMayNotTouch) {
    Bread(10);
    typedPrice = S("9.50");
    // The two refusals are set up one at a time, so each message shows which check stopped the
    // function. The second SetLine makes the line discountable again; otherwise the first check
    // would answer once more.
    SetLine({{"SDTL_DISCOUNTABLE", S("F")}});
    disc->ItemPriceDisc(true);
    SetLine({{"SDTL_DISCOUNTABLE", S("T")}, {"SDTL_CHANGEPRICE", S("T")}});
    disc->ItemPriceDisc(true);

    EXPECT_EQ(discDialogs, 0);
    EXPECT_EQ(script.Texts(),
              (QStringList{"Item Not Discountable !", "Price Have Been Change, Price Change Not Allow !"}));

    // Not discountable, but with an item price discount of its own: given
    // again.
    SetGroupLimit(20);
    // The code PLUOFF is what lets this line through although it is marked not discountable. The
    // changed-price mark has to be cleared too, as it would still refuse the line.
    SetLine({{"SDTL_CHANGEPRICE", S("F")}, {"SDTL_DISCOUNTABLE", S("F")}, {"SDTL_DISCCODE", S("PLUOFF")}});
    disc->ItemPriceDisc(true);
    EXPECT_EQ(discDialogs, 1);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 9.5);
    // Accepting the discount sets the line back to discountable.
    EXPECT_EQ(LineText("SDTL_DISCOUNTABLE"), S("T"));
}

// ---------------------------------------------------------------- free of charge

TEST_F(PriceEntryFixture, FreeOfChargeWithoutRemarks) {
    Bread(10, 2);
    // The line gets a discount first, so the test can show that free of charge clears it along
    // with the price.
    SetLine({{"SDTL_DISCBYMNY", 2.0}, {"SDTL_DISCTYPE", S("DA")}});
    // Empty and blank remarks add nothing to the line, not even an empty row.
    focRemarks = QStringList{QString(), S("  "), QString()};

    disc->FreeOfCharge(true);

    EXPECT_EQ(focForms, 1);
    EXPECT_FALSE(Editing(Lines()));
    for (const char *f :
         {"SDTL_SELLPRICE", "SDTL_DISCBYPCN", "SDTL_DISCBYMNY", "SDTL_DISCAMT", "SDTL_PREMIUM", "SDTL_NETPRICE"})
        EXPECT_DOUBLE_EQ(LineNum(f), 0) << f;
    EXPECT_TRUE(FlagIsOn(LineText("SDTL_FUNCSTATUS"), 40, 1));
    EXPECT_EQ(LineText("SDTL_REMARK"), QString());
    EXPECT_DOUBLE_EQ(Sale().tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat(), 0);

    // Given away already: the function stops before the form.
    EXPECT_TRUE(Aborted([&] { disc->FreeOfCharge(true); }));
    EXPECT_EQ(focForms, 1);
}

// The line's remark is added to, not replaced: each remark that is not blank is trimmed and ends
// with a line break. The header instead takes the three texts by position and untrimmed, so " GIFT
// " keeps its spaces and the empty second one leaves SALES_REMARK2 empty.
TEST_F(PriceEntryFixture, FreeOfChargeKeepsTheRemarksGiven) {
    Bread(10);
    SetLine({{"SDTL_REMARK", S("OLD\n")}});
    focRemarks = QStringList{S(" GIFT "), QString(), S("MANAGER OK")};

    disc->FreeOfCharge(true);

    EXPECT_EQ(LineText("SDTL_REMARK"), S("OLD\nGIFT\nMANAGER OK\n"));
    TDataSet &h = Sale().tblSales;
    EXPECT_EQ(h.FieldByName(S("SALES_REMARK1"))->AsString(), S(" GIFT "));
    EXPECT_EQ(h.FieldByName(S("SALES_REMARK2"))->AsString(), QString());
    EXPECT_EQ(h.FieldByName(S("SALES_REMARK3"))->AsString(), S("MANAGER OK"));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 0);
}

TEST_F(PriceEntryFixture, FreeOfChargeWithOnLinePrintingPrintsTheLineTakenBack) {
    PrinterToFile();
    screen->Settings.OnLinePrinting = true;
    Bread(10, 2);
    focRemarks = QStringList{};

    disc->FreeOfCharge(true);

    const QString printed = Printed();
    EXPECT_TRUE(printed.contains(S("** F.O.C ITEM **"))) << printed.toStdString();
    // The amount taken back is the old total, 2 x 10.00, although the line itself ends at 0. It
    // therefore has to come from the values the line had before they were cleared.
    EXPECT_TRUE(printed.contains(S("-20.00"))) << printed.toStdString();
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 0);
}

TEST_F(PriceEntryFixture, TaxExemptSaleRefusesAllThree) {
    Bread(10);
    EnsureEdit(Sale().tblSales);
    // An exempted amount in the sale header is enough to block all three functions. The answers
    // below are prepared, so a function that got past this check would open its dialog and be
    // counted.
    Sale().tblSales.FieldByName(S("SALES_TAXEXEMPT1TOT"))->SetAsFloat(10);
    typedPrice = S("9");
    focRemarks = QStringList{};

    EXPECT_TRUE(Aborted([&] { disc->PriceChange(true); }));
    EXPECT_TRUE(Aborted([&] { disc->ItemPriceDisc(true); }));
    EXPECT_TRUE(Aborted([&] { disc->FreeOfCharge(true); }));

    EXPECT_EQ(priceDialogs + discDialogs + focForms, 0);
    // The texts are compared exactly, line breaks included: price change uses \n\r and the other
    // two \r\n.
    EXPECT_EQ(script.Texts(),
              (QStringList{"Tax Exempted !\n\rFunction Not Allow !", "Tax Exempted !\r\nFunction Not Allow !",
                           "Tax Exempted !\r\nFunction Not Allow !"}));
}

} // namespace
