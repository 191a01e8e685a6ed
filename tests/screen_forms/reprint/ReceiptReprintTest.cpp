// The re-print's decisions on the demo till, without the form: finding a sale
// by its receipt number (the newer of two with the same number), the number
// as people see it, the copy panel and the copies printed, the 40-column
// re-print reaching the printer with its reprint title and the printing flag
// put back, and the sales screen's new composition of a receipt.
#include "RecordingReprintActions.h"
#include "ReprintPrinter.h"
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "devices/TextPrinter.h"
#include "screen/forms/frm_RePrintRc.h"
#include "platform/data/Database.h"
#include "screen/ReceiptReprint.h"
#include "platform/forms/LookupComp.h"
#include "support/CaseName.h"
#include "support/SaleViewDoubles.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace reprint_test;

namespace {

// Lines end in CR LF. The spacing of the water line matters, because a printing test looks for
// that line character by character.
const QString kStoredText =
    S("DEMO SHOP\r\n*--------------------------------------*\r\nWATER          1 x 1.50    1.50\r\n"
      "TOTAL                      1.50\r\n");

class ReprintLogic : public DemoTill {
protected:
    QString Rights() const override { return S("POSLGI POSLGO REPRNT"); }
    void SetUp() override {
        DemoTill::SetUp();
        // These settings are handed to Keep before this method or a test writes to them; a Keep
        // after the write would see the test's value instead of the earlier one.
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.PrinterPort);
        Keep(SysSettings().Receipt.Receipt40ColOnLPT);
        // The system object (its receipt prefix too) goes with the till.
        SysSettings().Receipt.Receipt40ColOnLPT = false;
        till->CreateSale();
    }

    // A finished cash sale of the counter with its stored text; returns its
    // transaction number.
    int FinishedSale(const QString &text = kStoredText) {
        // The text is written after Complete, so the row ends up with exactly the text passed in,
        // whatever completing the sale has stored there. The result is the transaction number;
        // tests get the receipt number from it through RcptNo.
        const int trans = till->PostCashSale({1.50});
        till->Complete();
        Exec(S("update POS_SALES set SALES_RCPT = ? where SALES_TRANSNO = ?"), {text, trans});
        return trans;
    }
    // Goes straight to the database, past the datasets of the sale module, so a test can put a row
    // into a state that ringing up a sale would not give.
    void Exec(const QString &sql, const QVariantList &params) {
        TDatabase::FindByAlias(S("DBData"))->ExecSQL(sql, params);
    }
    int RcptNo(int trans) {
        return Front(S("select SALES_RCPTNO from POS_SALES where SALES_TRANSNO = ?"), {trans}).toInt();
    }
};

// Three sales are needed: the first and last share a number, and the middle one shows that the
// lookup goes by number and does not simply return the newest sale.
TEST_F(ReprintLogic, AReceiptNumberUsedTwiceFindsTheNewerSale) {
    const int first = FinishedSale();
    const int middle = FinishedSale();
    const int last = FinishedSale(S("THE NEWER ONE\r\n"));
    // A counter reset gave the last sale the first one's number again.
    Exec(S("update POS_SALES set SALES_RCPTNO = ? where SALES_TRANSNO = ?"), {RcptNo(first), last});

    const auto found = screen::FindSaleByReceipt(S("DBData"), S("S01"), S("C01"), QString::number(RcptNo(first)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->TransNo, last);
    EXPECT_TRUE(found->HasText);
    EXPECT_EQ(found->Text, S("THE NEWER ONE\r\n"));
    EXPECT_EQ(found->Status, S("NS"));

    const auto other = screen::FindSaleByReceipt(S("DBData"), S("S01"), S("C01"), QString::number(RcptNo(middle)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->TransNo, middle);

    const auto newest = screen::FindNewestSale(S("DBData"), S("S01"), S("C01"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->TransNo, last);
}

TEST_F(ReprintLogic, NumbersNoSaleCarriesAndTextThatIsNoNumberFindNothing) {
    const int trans = FinishedSale();
    // The last entry begins with a digit: reading just its leading number would give 1, so the
    // text has to be refused as a whole. The empty text must not fall back to some default sale
    // either.
    for (const QString &typed : {S("999999"), S("abc"), S(""), S("1; delete from POS_SALES")})
        EXPECT_FALSE(screen::FindSaleByReceipt(S("DBData"), S("S01"), S("C01"), typed)) << typed.toStdString();
    // The number does exist, but under counter C01. Receipt numbers are looked up within a store
    // and counter, so the same number asked for at C02 finds nothing.
    EXPECT_FALSE(screen::FindSaleByReceipt(S("DBData"), S("S01"), S("C02"), QString::number(RcptNo(trans))))
        << "another counter's sales are not this counter's";
    // A counter without sales gives an empty result, which callers have to test before they use
    // it.
    EXPECT_FALSE(screen::FindNewestSale(S("DBData"), S("S01"), S("C09")));
}

struct NumberCase {
    bool bir;
    int number;
    QString shown;
};

class ReceiptNumberText : public ReprintLogic, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ReceiptNumberText, PrefixAndZerosAsTheModeWants) {
    SysUtil->ReceiptPrefix = S("R");
    till->sale->Settings.EnableBir = GetParam().bir;
    EXPECT_EQ(screen::ReceiptNoText(till->sale.get(), GetParam().number), GetParam().shown);
}

// With EnableBir on, the number is padded to ten digits, otherwise to nine: 87 becomes R0000000087
// or R000000087. The padding never cuts, so the ten-digit 1234567890 comes out whole in both
// modes.
INSTANTIATE_TEST_SUITE_P(
    Reprint, ReceiptNumberText,
    ::testing::Values(NumberCase{true, 87, S("R0000000087")}, NumberCase{false, 87, S("R000000087")},
                      NumberCase{false, 1234567890, S("R1234567890")}, NumberCase{true, 1234567890, S("R1234567890")}),
    [](const auto &info) {
        // The mode has to be part of the name: both numbers occur in both modes, and GoogleTest
        // demands unique names within a suite.
        return CaseName({info.param.bir ? S("Bir") : S("Plain"), QString::number(info.param.number)});
    });

TEST_F(ReprintLogic, TheReceiptListShowsTheNumbersAsPeopleSeeThemAndTheStatus) {
    SysUtil->ReceiptPrefix = S("R");
    const int trans = FinishedSale();
    TMemTable list;
    // The list does not format numbers itself but calls back for each one, so it shows the same
    // text as ReceiptNoText gives elsewhere.
    screen::LoadReceiptList(list, S("DBData"), S("S01"), S("C01"),
                            [this](int n) { return screen::ReceiptNoText(till->sale.get(), n); });
    ASSERT_TRUE(list.Locate(S("SALES_TRANSNO"), trans));
    // The list carries the number twice: RCPTNO is the bare integer, while SALES_RCPTNO holds the
    // formatted text, for example R000000012 for 12. Code that needs the number itself should take
    // RCPTNO.
    EXPECT_EQ(list.FieldByName(S("RCPTNO"))->AsInteger(), RcptNo(trans));
    EXPECT_EQ(list.FieldByName(S("SALES_RCPTNO"))->AsString(),
              S("R") + QString::number(RcptNo(trans)).rightJustified(9, '0'));
    EXPECT_EQ(list.FieldByName(S("STATUS"))->AsString(), S("NORMAL SALE"));
    EXPECT_EQ(list.FieldByName(S("SALES_OPERID"))->AsString(), S("C01"));
    list.Last();
    EXPECT_EQ(list.FieldByName(S("SALES_TRANSNO"))->AsInteger(), trans) << "the newest last";
}

// ---------------------------------------------------------------- copies

struct PanelCase {
    const char *name;
    bool bir, xCopy, oscaCopy, diplomatCopy;
    bool oscaSale, diplomatSale;
    // Two separate results: a hidden panel does not always mean that its ticks are cleared, as the
    // NotBir and NoXCopy cases show.
    bool visible, untick;
};

class CopyPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(CopyPanel, ShownOnlyForTheSalesThatTakeCopies) {
    const PanelCase &c = GetParam();
    screen::TReprintSettings s;
    s.EnableBir = c.bir;
    s.PrintXCopy = c.xCopy;
    s.PrintOscaCopy = c.oscaCopy;
    s.PrintDiplomatCopy = c.diplomatCopy;
    // The callback answers whether the sale is of the given kind. Any kind other than OSCA gets
    // the diplomat answer, so the exact name used for the second kind is not checked here.
    const screen::TCopyPanel panel = screen::DecideCopyPanel(
        s, [&](const QString &kind) { return kind == QLatin1String("OSCA") ? c.oscaSale : c.diplomatSale; });
    EXPECT_EQ(panel.Visible, c.visible);
    EXPECT_EQ(panel.Untick, c.untick);
}

// EnableBir and PrintXCopy are both required; without either, the panel is hidden and the ticks
// are left alone. With both, it shows if the sale is of a kind whose own copy setting is on.
// OscaSaleOscaCopyOff has the right kind but the setting off, so it is treated like a plain sale:
// hidden, with the ticks cleared.
INSTANTIATE_TEST_SUITE_P(Reprint, CopyPanel,
                         ::testing::Values(PanelCase{"NotBir", false, true, true, true, true, true, false, false},
                                           PanelCase{"NoXCopy", true, false, true, true, true, true, false, false},
                                           PanelCase{"OscaSale", true, true, true, false, true, false, true, false},
                                           PanelCase{"DiplomatSale", true, true, false, true, false, true, true, false},
                                           PanelCase{"OscaSaleOscaCopyOff", true, true, false, true, true, false, false,
                                                     true},
                                           PanelCase{"PlainSale", true, true, true, true, false, false, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PlanCase {
    const char *name;
    // Both arrays count from 0 while copy numbers count from 1: index 2 is copy 3. In the expected
    // list, 0 stands for the plain print without a title.
    bool printCopy[3];
    bool ticked[3];
    QList<int> copies;
};

class CopyPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(CopyPlan, TickedCopiesThatAreOnInOrderElseOnePlainPrint) {
    const PlanCase &c = GetParam();
    screen::TReprintSettings s;
    for (int n = 0; n < 3; ++n) s.PrintCopy[n] = c.printCopy[n];
    QList<int> copies;
    for (const auto &p : screen::PlanTextReprint(s, c.ticked)) {
        copies << p.CopyNumber;
        EXPECT_EQ(p.Logo, p.CopyNumber != 0) << "the logo goes on a titled copy only";
    }
    EXPECT_EQ(copies, c.copies);
}

// A copy is planned when it is both on and ticked. In TickedButOff, copy 2 is on but 1 and 3 are
// ticked, so nothing overlaps and the plan falls back to a single 0. The plan is therefore not
// empty in any of these cases, and a re-print prints something even with no tick set.
INSTANTIATE_TEST_SUITE_P(Reprint, CopyPlan,
                         ::testing::Values(PlanCase{"OneAndThree", {true, false, true}, {true, false, true}, {1, 3}},
                                           PlanCase{"NoneTicked", {true, true, true}, {false, false, false}, {0}},
                                           PlanCase{"TickedButOff", {false, true, false}, {true, false, true}, {0}},
                                           PlanCase{"All", {true, true, true}, {true, true, true}, {1, 2, 3}}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- printing

TEST_F(ReprintLogic, TwoTitledCopiesReachThePrinterAndThePrintingFlagGoesBackOff) {
    PrinterToFile();
    // Starting from off makes the check after the run meaningful: the text must reach the printer
    // although the flag was off, and the flag must be off again afterwards.
    SysSettings().Devices.DirectToPrinter = false; // the printer switched off when the form opened
    const QString file = screen::ReprintWorkFile();
    screen::WriteReprintFile(file, kStoredText);
    screen::TReprintSettings s;
    s.PrintCopy[0] = s.PrintCopy[2] = true;
    s.CopyTitle[0] = S("-- CUSTOMER COPY --");
    s.CopyTitle[2] = S("-- OFFICE COPY --");
    // The third title goes into the ini file as well as into the settings, with the same text, so
    // the expectation below holds whichever of the two is read.
    SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "OSCA COPY 3", "-- OFFICE COPY --");
    // Copy 2 is ticked too, but its PrintCopy entry is not switched on, so two prints are expected
    // and not three.
    const bool ticked[3] = {true, true, true};

    // The last argument is the state DirectToPrinter had before the run, false here and true in
    // the next test; the flag is expected to return to that value.
    EXPECT_TRUE(screen::RunTextReprint(file, s, screen::PlanTextReprint(s, ticked), false)) << Messages().toStdString();
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    EXPECT_EQ(Prints(), 2);
    const QStringList texts = PrintedTexts();
    const QString all = texts.join(S("|"));
    // count and indexOf on a string list compare whole entries, so the title must be printed as a
    // text of its own and not as part of a longer line.
    EXPECT_EQ(texts.count(S("REPRINT")), 2) << all.toStdString();
    EXPECT_EQ(texts.count(S("WATER          1 x 1.50    1.50")), 2) << all.toStdString();
    const qsizetype customer = texts.indexOf(S("-- CUSTOMER COPY --"));
    const qsizetype office = texts.indexOf(S("-- OFFICE COPY --"));
    // indexOf gives -1 for a missing text. Without these two checks, a missing customer title
    // would pass the order comparison below, since -1 is less than any position found.
    ASSERT_GE(customer, 0) << all.toStdString();
    ASSERT_GE(office, 0) << all.toStdString();
    EXPECT_LT(customer, office) << "copy 1 before copy 3";
    EXPECT_FALSE(texts.contains(S("-- ACCOUNTING COPY --")));
}

// The counterpart of the test before: the flag has to return to its earlier state, not simply be
// switched off after printing. No tick also means one print with the reprint title but no copy
// title.
TEST_F(ReprintLogic, APlainReprintWithThePrinterOnLeavesItOn) {
    PrinterToFile();
    SysSettings().Devices.DirectToPrinter = true;
    const QString file = screen::ReprintWorkFile();
    screen::WriteReprintFile(file, kStoredText);
    screen::TReprintSettings s;
    const bool none[3] = {false, false, false};
    EXPECT_TRUE(screen::RunTextReprint(file, s, screen::PlanTextReprint(s, none), true));
    EXPECT_TRUE(SysSettings().Devices.DirectToPrinter);
    EXPECT_EQ(Prints(), 1);
    EXPECT_EQ(PrintedTexts().count(S("REPRINT")), 1);
    EXPECT_TRUE(file.startsWith(SysSettings().Paths.AppPath + S("Log/"))) << "work files stay in the home";
}

TEST_F(ReprintLogic, AFailingPrinterIsToldAndTheFlagStillGoesBack) {
    PrinterToFile();
    // The folder does not exist, so the port file cannot be opened and the print fails.
    SysSettings().Devices.PrinterPort = SysSettings().Paths.AppPath + S("no/such/folder/printer.prn");
    Keep(SysSettings().Devices.ClaimPortBeforePrinting);
    SysSettings().Devices.ClaimPortBeforePrinting = true;
    // The answer is queued before the run, because the question comes up in the middle of
    // RunTextReprint and has to find its reply waiting.
    script.QueueButton(ui::mbAbort); // the cashier gives up on the printer
    SysSettings().Devices.DirectToPrinter = false;
    const QString file = screen::ReprintWorkFile();
    screen::WriteReprintFile(file, kStoredText);
    screen::TReprintSettings s;
    const bool none[3] = {false, false, false};
    EXPECT_FALSE(screen::RunTextReprint(file, s, screen::PlanTextReprint(s, none), false));
    // The flag must be restored on the failing path as well; otherwise one failed print would
    // leave direct printing on for whatever follows.
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    EXPECT_FALSE(script.Texts().isEmpty()) << "the cashier is told";
}

TEST_F(ReprintLogic, OnlineTextIsTheCentredTitleThenTheLines) {
    // FOC in a width of 10 leaves 7 blanks: 3 go to the left and the odd one to the right, making
    // 4. The second piece starts with a line break, ends every line with one and adds one more at
    // the end.
    const QStringList pieces = screen::OnlineTextPieces(S("FOC"), 10, {S("ITEM A"), S("ITEM B")});
    EXPECT_EQ(pieces, (QStringList{S("\r\n   FOC    \r\n"), S("\r\nITEM A\r\nITEM B\r\n\r\n")}));
}

// ---------------------------------------------------------------- composing again

TEST_F(ReprintLogic, AVoidedOrMissingSaleIsNotComposedAgain) {
    const int voided = FinishedSale();
    // Removing the text as well means that a refusal can be told from a success: if the sale were
    // composed after all, SALES_RCPT would no longer be null.
    Exec(S("update POS_SALES set SALES_STATUS = 'AV', SALES_RCPT = null where SALES_TRANSNO = ?"), {voided});
    till->StartSale();
    EXPECT_FALSE(screen::ComposeReceiptAgain(*till->sale, QString::number(RcptNo(voided))));
    EXPECT_FALSE(screen::ComposeReceiptAgain(*till->sale, S("999999")));
    // One message for each refusal, the voided sale and the number that no sale carries.
    EXPECT_EQ(script.Texts().count(S("Reprint Operation Fail ! ")), 2) << Messages().toStdString();
    // Cached updates must be on again when ComposeReceiptAgain returns, after a refusal just as
    // after a success, because the sale module goes on using the same dataset.
    EXPECT_TRUE(till->sale->tblSales.CachedUpdates());
    EXPECT_TRUE(Front(S("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?"), {voided}).isNull());
}

TEST_F(ReprintLogic, ANormalSaleWithoutTextIsComposedAndStoredAgain) {
    PrinterToFile();
    SysSettings().Devices.DirectToPrinter = true;
    const int trans = FinishedSale();
    Exec(S("update POS_SALES set SALES_RCPT = null where SALES_TRANSNO = ?"), {trans});
    till->StartSale();
    EXPECT_TRUE(screen::ComposeReceiptAgain(*till->sale, QString::number(RcptNo(trans)))) << Messages().toStdString();
    EXPECT_TRUE(till->sale->tblSales.CachedUpdates());
    const QString stored = Front(S("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString();
    // The stored text used by these tests has no ITEM P1, so finding it shows that the receipt was
    // built from the lines of the sale.
    EXPECT_TRUE(stored.contains(S("ITEM P1"))) << stored.toStdString();
    EXPECT_GE(Prints(), 1);
}

// ---------------------------------------------------------------- the form's 40-column roads

class ReprintFormAlone : public ReprintLogic {
protected:
    // The form works through this object by reference. As a fixture member it outlives the form,
    // which is a local of the test body.
    RecordingReprintActions actions;
};

TEST_F(ReprintFormAlone, NothingToPrintComposesAgainThroughTheScreenAndSaysSo) {
    const int trans = FinishedSale();
    Exec(S("update POS_SALES set SALES_RCPT = null where SALES_TRANSNO = ?"), {trans});
    TfrmRePrintRc form(actions);
    // The column count has to be set before the form is shown, because opening it already looks up
    // the newest sale and takes the road for that width.
    form.Settings.ReceiptColumn = 40;
    form.show();
    QApplication::processEvents();
    // The opening shows the newest sale, which has no text.
    EXPECT_EQ(actions.composed, QStringList{QString::number(RcptNo(trans))});
    // The order counts: first the cashier hears that there is no text, then, after the receipt has
    // been composed, that the re-print can be tried again.
    EXPECT_EQ(script.Texts(), (QStringList{S("Nothing To Print !"), S("Try Reprint Again !")}));
    ASSERT_TRUE(form.FoundSale());
    EXPECT_EQ(form.FoundSale()->transNo, QString::number(trans));
}

TEST_F(ReprintFormAlone, AnUnknownNumberIsRecordNotFoundAndTheFormStaysUsable) {
    const int trans = FinishedSale();
    TfrmRePrintRc form(actions);
    form.Settings.ReceiptColumn = 40;
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.memo1->toPlainText().contains(S("WATER"))) << "the newest receipt is shown at opening";
    form.dblcRcpt->setText(S("4711"));
    // Show with a capital is the form's own lookup of the number in the box, not Qt's show, which
    // makes the window visible.
    form.Show();
    EXPECT_EQ(script.LastText(), S("Record Not Found !"));
    // The sale found at opening must be dropped when a lookup fails, or the form would still hold
    // a receipt other than the one typed.
    EXPECT_FALSE(form.FoundSale());
    form.dblcRcpt->setText(QString::number(RcptNo(trans)));
    form.Show();
    EXPECT_TRUE(form.FoundSale());
}

TEST_F(ReprintFormAlone, AWorkFileThatCannotBeWrittenIsShown) {
    FinishedSale();
    // A folder where the work file should be.
    QDir().mkpath(screen::ReprintWorkFile());
    AtEnd([] { QDir(screen::ReprintWorkFile()).removeRecursively(); });
    TfrmRePrintRc form(actions);
    form.Settings.ReceiptColumn = 40;
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(script.LastText().startsWith(S("Cannot write "))) << Messages().toStdString();
    EXPECT_TRUE(form.isVisible());
}

} // namespace

namespace {

// ---------------------------------------------------------------- 80 columns

struct Print80 {
    QString kind; // "receipt" or "redeem"
    int source = -1;
    bool reprint = false, preview = false;
    QString store, ctrNo, transNo, customerId;
};

// Replaces the two 80-column print handlers of the sale views with recorders, so the tests see
// what the form asked for and in which order, without printing anything.
class ReprintForm80 : public ReprintLogic {
protected:
    void SetUp() override {
        ReprintLogic::SetUp();
        views.Attach(*till->sale);
        views.OnPrint80ColReceipt = [this](int source, bool reprint, const QString &store, const QString &ctrNo,
                                           const QString &transNo, const QString &customerId, bool preview) {
            prints.push_back({S("receipt"), source, reprint, preview, store, ctrNo, transNo, customerId});
        };
        // This handler takes its arguments in another order, with reprint last, and has no preview
        // flag; the record gets false there, which says nothing about how a redemption is shown.
        views.OnPrint80ColRedeemReceipt = [this](int source, const QString &store, const QString &ctrNo,
                                                 const QString &transNo, const QString &customerId, bool reprint) {
            prints.push_back({S("redeem"), source, reprint, false, store, ctrNo, transNo, customerId});
        };
    }
    // Opening alone already adds a record for the newest sale, so a test counts from 1 after this
    // call or clears the list first.
    std::unique_ptr<TfrmRePrintRc> OpenForm() {
        auto form = std::make_unique<TfrmRePrintRc>(actions);
        form->Settings.ReceiptColumn = 80;
        form->show();
        QApplication::processEvents();
        return form;
    }
    std::vector<Print80> prints;
    TestSaleViews views;
    RecordingReprintActions actions;
};

TEST_F(ReprintForm80, EnterPreviewsWhileThePreviewPanelAndF11Print) {
    const int trans = FinishedSale();
    Exec(S("update POS_SALES set SALES_CUSTOMERID = 'D001' where SALES_TRANSNO = ?"), {trans});
    auto form = OpenForm();
    ASSERT_EQ(prints.size(), 1u) << "the opening shows the newest receipt";
    EXPECT_TRUE(prints[0].preview);
    // Each of the three actions adds one record, in this order, behind the one from opening: Enter
    // is index 1, the panel 2 and F11 3.
    QTest::keyClick(form->dblcRcpt, Qt::Key_Return);
    form->PanelEnter->click();
    form->acPrintTo->trigger();
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_TRUE(prints[1].preview) << "Enter";
    EXPECT_FALSE(prints[2].preview) << "the Preview panel prints";
    EXPECT_FALSE(prints[3].preview) << "F11";
    for (const Print80 &p : prints) {
        EXPECT_EQ(p.kind, S("receipt"));
        EXPECT_TRUE(p.reprint);
        EXPECT_EQ(p.source, 0);
        EXPECT_EQ(p.transNo, QString::number(trans));
        // The ordinary re-print passes the customer of the sale along, unlike the full tax invoice
        // further down.
        EXPECT_EQ(p.customerId, S("D001"));
        EXPECT_EQ(p.store, S("S01"));
        EXPECT_EQ(p.ctrNo, S("C01"));
    }
}

TEST_F(ReprintForm80, ARedemptionInAnyCasePrintsTheRedemptionReceipt) {
    const int trans = FinishedSale();
    // The status is written in lower case on purpose: the choice of the redemption receipt must
    // not depend on case.
    Exec(S("update POS_SALES set SALES_STATUS = 'rd' where SALES_TRANSNO = ?"), {trans});
    auto form = OpenForm();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].kind, S("redeem"));
    EXPECT_TRUE(prints[0].reprint);
    EXPECT_EQ(prints[0].transNo, QString::number(trans));
}

TEST_F(ReprintForm80, FullTaxInvoicePreviewsTheFoundSaleWithoutItsCustomer) {
    const int first = FinishedSale();
    const int last = FinishedSale();
    // The receipt number was used twice: the invoice is the newer sale's,
    // whatever transaction number the box's text would name.
    Exec(S("update POS_SALES set SALES_RCPTNO = ?, SALES_CUSTOMERID = 'D001' where SALES_TRANSNO = ?"),
         {RcptNo(first), last});
    auto form = OpenForm();
    form->dblcRcpt->setText(QString::number(RcptNo(first)));
    // Drops the record made by opening the form, so that the count below covers just the action.
    prints.clear();
    form->acFullTaxInv->trigger();
    // The action leads to two prints, and the invoice is the second; the checks below look at that
    // one.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[1].transNo, QString::number(last));
    // The row does have customer D001, so an empty value here means that the form left it out and
    // not that there was none.
    EXPECT_TRUE(prints[1].customerId.isEmpty());
    EXPECT_TRUE(prints[1].preview);
    EXPECT_TRUE(prints[1].reprint);
}

TEST_F(ReprintForm80, WithoutTheTemplatePrintingTheCashierIsToldNothingWasPrinted) {
    FinishedSale();
    // The handler has to be removed before the form opens, since the opening itself is the print
    // that finds nobody to do it.
    views.OnPrint80ColReceipt = nullptr;
    auto form = OpenForm();
    EXPECT_TRUE(script.LastText().contains(S("nothing was printed"))) << Messages().toStdString();
    EXPECT_TRUE(form->isVisible());
}

} // namespace

namespace {

TEST_F(ReprintFormAlone, FortyColumnsOnThePageGoToThePagePrintingWithoutTouchingTheFlag) {
    FinishedSale();
    PrinterToFile();
    SysSettings().Devices.DirectToPrinter = false;
    SysSettings().Receipt.Receipt40ColOnLPT = true;
    // References, not copies: the lists grow with the click further down, and the later checks
    // have to see the new entries.
    const QList<QStringList> &pages = actions.pages;
    const QList<bool> &previews = actions.previews;
    TfrmRePrintRc form(actions);
    form.Settings.ReceiptColumn = 40;
    form.show();
    QApplication::processEvents();
    // The opening makes the first page, as a preview; the click on the print panel adds the
    // second, which is a real print.
    ASSERT_EQ(pages.size(), 1) << "showing the newest sale previews it on the page";
    EXPECT_EQ(previews, QList<bool>{true});
    form.PanelPrint->click();
    ASSERT_EQ(pages.size(), 2) << Messages().toStdString();
    EXPECT_EQ(pages[1], screen::ReceiptTextLines(kStoredText));
    EXPECT_EQ(previews, (QList<bool>{true, false}));
    // The recorder notes the printing flag at each page print. Both entries are false, so the flag
    // was not switched on for a moment and put back, as the road to the text printer does.
    EXPECT_EQ(actions.printingFlags, (QList<bool>{false, false}));
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    // The page road must not send anything to the printer port either.
    EXPECT_TRUE(PortBytes().isEmpty());
}

} // namespace
