// Discount (%) on the demo till: the discount master's fixed and open
// percentages on one line, the user-group limit, Apply All with minimum
// prices, the on-line print of the discount and the activity log.
#include "support/LineDiscFixture.h"

#include "shell/MainMenuLogic.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/OverrideAnswers.h"

#include <QFile>

namespace {

QString Sp(int n) { return QString(n, QLatin1Char(' ')); }

struct PercentCase {
    QString name;
    double groupLimit;            // percent of group CSH
    QString pick;                 // empty: the list closed without a pick
    std::optional<QString> typed; // the dialog's answer for an open row
    double lineQty;               // -1: a refund line
    // expected
    bool aborted;
    QString message;
    double pct;
    QString code, desc, type;
    double discMoney, net;
    bool logged;
};

std::ostream &operator<<(std::ostream &os, const PercentCase &c) { return os << c.name.toStdString(); }

class PercentDisc : public LineDiscFixture {};
class PercentDiscCases : public PercentDisc, public ::testing::WithParamInterface<PercentCase> {};

} // namespace

// One bread at 10.00 (no tax) and the discount picked from the list.
TEST_P(PercentDiscCases, OneLine) {
    const PercentCase &c = GetParam();
    SetGroupLimit(c.groupLimit);
    RingAt(kBreadCode, 10.00, c.lineQty);
    pick = c.pick;
    typed = c.typed;

    const bool aborted = Aborted([&] { disc->Discount(true); });

    EXPECT_EQ(aborted, c.aborted);
    EXPECT_EQ(script.LastText(), c.message) << Messages().toStdString();
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(listCaption, "Discount %");
    EXPECT_EQ(listButton, "&Apply All");
    EXPECT_FALSE(Editing(Lines()));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), c.pct);
    EXPECT_EQ(LineText("SDTL_DISCCODE"), c.code);
    EXPECT_EQ(LineText("SDTL_DISCDESC"), c.desc);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), c.type);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYMNY"), c.discMoney);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), c.net);
    EXPECT_EQ(ActivityRows().size(), c.logged ? 1 : 0);
    EXPECT_FALSE(disc->DiscModeSC || disc->DiscModePWD || disc->DiscModeSpecial);
    EXPECT_FALSE(dmFCustomer->qryDisc.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDiscCases,
    ::testing::Values(PercentCase{"Fixed", 10, "D10", std::nullopt, 1, false, "", 10, "D10", "10% OFF", "DP", 1.00,
                                  9.00, true},
                      PercentCase{"OpenTyped", 10, "DOPEN", QStringLiteral("7.5"), 1, false, "", 7.5, "DOPEN",
                                  "OPEN DISCOUNT % 7.5%", "DP", 0.75, 9.25, true},
                      // Typed with its decimals the description passes the column's 20
                      // characters and is cut to them.
                      PercentCase{"OpenTypedWithDecimals", 10, "DOPEN", QStringLiteral("5.00"), 1, false, "", 5,
                                  "DOPEN", "OPEN DISCOUNT % 5.00", "DP", 0.50, 9.50, true},
                      // A cancelled dialog: the line keeps its percentage but takes the
                      // code, the suffix of the start value and the type.
                      PercentCase{"OpenCancelled", 10, "DOPEN", std::nullopt, 1, false, "", 0, "DOPEN",
                                  "OPEN DISCOUNT % 0%", "DP", 0, 10.00, true},
                      PercentCase{"ListClosed", 10, "", std::nullopt, 1, false, "", 0, "", "", "", 0, 10.00, false},
                      PercentCase{"OverLimit", 10, "DOPEN", QStringLiteral("12"), 1, true,
                                  "Discount Over Limit 10 Percent !", 0, "", "", "", 0, 10.00, false},
                      PercentCase{"OverFractionalLimit", 12.5, "DOPEN", QStringLiteral("15"), 1, true,
                                  "Discount Over Limit 12.5 Percent !", 0, "", "", "", 0, 10.00, false},
                      PercentCase{"NoLimit", 0, "D10", std::nullopt, 1, true, "Discount Over Limit 0 Percent !", 0, "",
                                  "", "", 0, 10.00, false},
                      PercentCase{"Negative", 100, "DOPEN", QStringLiteral("-5"), 1, true, "Invalid Amount !", 0, "",
                                  "", "", 0, 10.00, false},
                      PercentCase{"AboveHundred", 100, "DOPEN", QStringLiteral("150"), 1, true, "Invalid Amount !", 0,
                                  "", "", "", 0, 10.00, false},
                      PercentCase{"RefundLine", 10, "D10", std::nullopt, -1, false, "", 10, "D10", "10% OFF", "DP",
                                  -1.00, -9.00, true}),
    [](const ::testing::TestParamInfo<PercentCase> &info) { return CaseName({info.param.name}); });

// The open row's dialog shows the line and starts from "0".
TEST_F(PercentDisc, OpenDialogShowsTheLine) {
    RingAt(kBreadCode, 10.00);
    pick = "DOPEN";
    typed = "5";
    disc->Discount(true);
    EXPECT_EQ(dialogCaption, "Discount Dialog");
    EXPECT_EQ(dialogPrompt, "Enter Discount %");
    EXPECT_EQ(dialogStart, "0");
    EXPECT_EQ(dialogLines.value(0), kBreadCode);
    EXPECT_EQ(dialogLines.value(1), "WHITE BREAD 400G");
    EXPECT_EQ(disc->DiscEntryText, "5");
}

// Only one ordinary percent row for the store: it is taken without a list.
// Rows of another store are not offered.
TEST_F(PercentDisc, TheOnlyRowIsTakenWithoutTheList) {
    App("delete from MAS_DISCOUNT_STORE where M_DISCCODE = 'DOPEN'");
    App("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
        "values ('D5X', 'OTHER STORE 5%', 'D', 'P', 5)");
    App("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('D5X', 'S99')");
    RingAt(kBreadCode, 10.00);
    disc->Discount(true);
    EXPECT_EQ(listsShown, 0);
    EXPECT_EQ(LineText("SDTL_DISCCODE"), "D10");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 9.00);
}

// Without lines nothing is asked, changed or logged.
TEST_F(PercentDisc, NoLinesNothingHappens) {
    disc->Discount(true);
    EXPECT_EQ(listsShown, 0);
    EXPECT_TRUE(ActivityRows().isEmpty());
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(PercentDisc, NotDiscountableLineIsRefused) {
    RingAt(kBreadCode, 10.00);
    SetLine({{"SDTL_DISCOUNTABLE", "F"}});
    disc->Discount(true);
    EXPECT_EQ(script.LastText(), "Item Not Discountable !");
    EXPECT_EQ(listsShown, 0);
    EXPECT_TRUE(ActivityRows().isEmpty());
}

// The minimum price as a share of the sell price; a line without a price
// has no cap.
TEST_F(PercentDisc, MinimumPriceShare) {
    RingAt(kBreadCode, 10.00);
    SetLine({{"SDTL_MIN_PRICE", 8.0}});
    EXPECT_DOUBLE_EQ(disc->LineMinPricePcn(), 80.00);
    SetLine({{"SDTL_SELLPRICE", 3.0}, {"SDTL_MIN_PRICE", 1.0}});
    EXPECT_DOUBLE_EQ(disc->LineMinPricePcn(), 33.33);
    Lines().Edit();
    Lines().FieldByName("SDTL_SELLPRICE")->SetAsFloat(0);
    EXPECT_DOUBLE_EQ(disc->LineMinPricePcn(), 0);
    Lines().Cancel();
}

// Apply All with a fixed 30 %: the line whose minimum price is 80 % of its
// price gets 20 % as "DISCOUNT%", a line with a percentage keeps it, the
// others take the row; one log row and the pole line.
TEST_F(PercentDisc, ApplyAllCapsByMinimumPriceAndKeepsGivenPercentages) {
    SetGroupLimit(50);
    App("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
        "values ('D30', '30% OFF', 'D', 'P', 30)");
    App("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('D30', 'S01')");
    RingAt(kBreadCode, 10.00);
    SetLine({{"SDTL_MIN_PRICE", 8.0}});
    ASSERT_FALSE(Aborted([&] { RingAt(kBreadCode, 20.00); }));
    ASSERT_FALSE(Aborted([&] {
        SetLine({{"SDTL_DISCBYPCN", 5.0}, {"SDTL_DISCCODE", "D5"}, {"SDTL_DISCTYPE", "DP"}, {"SDTL_DISCDESC", "FIVE"}});
    })) << Messages().toStdString();
    RingAt(kBreadCode, 5.00, 2);
    pick = "D30";
    applyAll = true;

    ASSERT_FALSE(Aborted([&] { disc->Discount(true); })) << Messages().toStdString();

    GoToLine(1);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 20.00);
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "DISCOUNT%");
    EXPECT_EQ(LineText("SDTL_DISCCODE"), "D30");
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "DP");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 8.00);
    GoToLine(2);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 5.00);
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "FIVE");
    GoToLine(3);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 30.00);
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "30% OFF");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 7.00);
    ASSERT_EQ(ActivityRows().size(), 1);
    EXPECT_EQ(ActivityRows()[0]["AL_CODE"], "DISPER");
}

// Apply All over the cashier's limit skips every line without a message;
// a typed percentage outside 0..100 is refused.
TEST_F(PercentDisc, ApplyAllLimitsAndTypedRange) {
    RingAt(kBreadCode, 10.00);
    pick = "DOPEN";
    applyAll = true;
    typed = "15"; // limit 10
    disc->Discount(true);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();

    SetGroupLimit(100);
    typed = "-10";
    EXPECT_TRUE(Aborted([&] { disc->Discount(true); }));
    EXPECT_EQ(script.LastText(), "Invalid Amount !");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);

    typed = "12.5";
    disc->Discount(true);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 12.5);
    // "OPEN DISCOUNT % 12.5%" cut to the column's 20 characters.
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "OPEN DISCOUNT % 12.5");
}

// The cashier without the right: the supervisor's override is logged as
// the approver, the cashier as the operator.
TEST_F(PercentDisc, OverrideApproverIsLogged) {
    Keep(SysSettings().Devices.EnableTOVLog);
    Keep(SysSettings().Devices.TOVLogFileName);
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = QStringLiteral("Log/TOV.txt");
    SysSettings().Session.UserRights.clear();
    QString askedFor;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        askedFor = code;
        supervisor = QStringLiteral("SUP01");
        return true;
    });
    RingAt(kBreadCode, 10.00);
    pick = "D10";
    disc->Discount(true);
    EXPECT_EQ(askedFor, "DISPER");
    const auto rows = ActivityRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"], "DISPER");
    EXPECT_EQ(rows[0]["AL_AUTHORISEID"], "SUP01");
    EXPECT_EQ(rows[0]["AL_OPERID"], "C01");
    EXPECT_EQ(rows[0]["AL_DESCRIPTION"], "Discount Percentage");
    QFile tov(SysSettings().Paths.AppPath + QStringLiteral("Log/TOV.txt"));
    ASSERT_TRUE(tov.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tov.readAll().contains("Login To Discount (%)"));
}

// With on-line printing only the last line can be discounted, the list
// has no Apply All, and the discount is printed at once.
TEST_F(PercentDisc, OnLinePrintingPrintsTheBlockOfTheLastLine) {
    Keep(SysSettings().Devices.DirectToPrinter);
    Keep(SysSettings().Devices.PrinterPort);
    Keep(SysSettings().Devices.ClaimPortBeforePrinting);
    const QString port = SysSettings().Paths.AppPath + QStringLiteral("printer.out");
    SysSettings().Devices.DirectToPrinter = true;
    SysSettings().Devices.PrinterPort = port;
    SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "TEST PRINTER");
    SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "INITIAL 1", "#$1B#$40");
    SysSettings().Paths.KelvIniFile->WriteBool("RECEIPT SETTING", "USE PRINT CONTROL", false);
    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "POS_PRINTER_CUT_PAPER", false);
    Sale().Settings.ReceiptLengthItemCode = 15;
    Sale().Settings.ReceiptLengthQty = 7;
    Sale().Settings.ReceiptLengthItemPrice = 7;
    Sale().Settings.ReceiptLengthItemTotal = 8;
    screen->Settings.OnLinePrinting = true;

    RingAt(kBreadCode, 10.00);
    RingAt(kBreadCode, 4.00, 3);
    GoToLine(1);
    pick = "D10";
    disc->Discount(true);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);
    EXPECT_EQ(listsShown, 0);
    EXPECT_FALSE(QFile::exists(port));

    GoToLine(2);
    disc->Discount(true);
    EXPECT_EQ(listButton, "");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 10.80);
    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray printed = f.readAll();
    const QString block = Sp(23) + "10% OFF" + Sp(5) + "-1.20\r\n" + Sp(24) + " @" + Sp(5) + " " + Sp(3) + "10.80\r\n";
    EXPECT_TRUE(printed.contains(block.toLatin1())) << printed.toStdString();
}
