// The sales screen with 80-column receipts: it makes the template form,
// hands the sale module its three print hooks, and whatever goes wrong in a
// print is told to the cashier without reaching the sale.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "Receipt80Fixture.h"

#include "screen/forms/frm_RePrintRc.h"
#include "screen/forms/SaleSlipPrinter.h"

#include <QAction>
#include "platform/forms/LookupComp.h"

class Receipt80Screen : public ScreenFormFixture {
protected:
    void PrepareHome(const QString &home) override {
        TIniFile(home + S("/Kelv.ini")).WriteString(S("RECEIPT SETTING"), S("RECEIPT COLUMN"), S(columns));
    }
    void BeforeForm() override {
        Keep(SysSettings().Devices.DirectToPrinter);
        SysSettings().Devices.DirectToPrinter = false;
        receipts80::EnsureTemplates();
    }
    // A print command that keeps a copy of the file it was given as
    // lp-copy.pdf of the home.
    void StubPrintCommand() {
        const QString script = SysSettings().Paths.AppPath + S("lp-stub.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor last in \"$@\"; do :; done\ncp \"$last\" '%1lp-copy.pdf'\n")
                    .arg(SysSettings().Paths.AppPath)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        SysSettings().Paths.KelvIniFile->WriteString(S("HARDWARE SETTING"), S("80 COLUMN PRINT COMMAND"), script);
    }
    const char *columns = "80";
    RecordingPageWindows page;
    QStringList &previewed = page.previewed;
};

TEST_F(Receipt80Screen, TheScreenWiresTheTemplateReceiptsAndFreesThemWithItself) {
    ASSERT_NE(u80ColRc, nullptr);
    // The sale module prints on the screen's slip printer, which holds them.
    EXPECT_EQ(&form->Sale().Printer(), static_cast<ISalePrinter *>(&form->SlipPrinter()));
    EXPECT_TRUE(form->SlipPrinter().Has80ColumnTemplates());
    form.reset();
    EXPECT_EQ(u80ColRc, nullptr);
}

TEST_F(Receipt80Screen, ASaleReceiptReachesThePrintCommand) {
    receipts80::Sale(9201, 12.5, S("NS"));
    receipts80::Line(9201, 1, S("1001"), S("MINERAL WATER"), 1, 12.5);
    receipts80::Payment(9201, 1, S("CASH"), 12.5, 0);
    StubPrintCommand();
    SysSettings().Devices.DirectToPrinter = true;
    form->Sale().Printer().Print80ColReceipt(0, true, S("S01"), S("C01"), S("9201"), QString(), false);
    const QString text = receipts80::PdfFileText(SysSettings().Paths.AppPath + S("lp-copy.pdf"));
    EXPECT_TRUE(text.contains(S("MINERAL WATER"))) << text.toStdString() << Messages().toStdString();
    EXPECT_EQ(receipts80::LineWith(text, S("REPRINT")), S("** REPRINT COPY **"));
    // Printing off: the preview shows it, as the screen's preview switch says.
    SysSettings().Devices.DirectToPrinter = false;
    form->Sale().Printer().Print80ColReceipt(0, false, S("S01"), S("C01"), S("9201"), QString(), false);
    EXPECT_EQ(previewed, QStringList{SysSettings().Paths.AppPath + S("Report/Rcpt/Rcpt80.rtm")});
}

TEST_F(Receipt80Screen, ABrokenTemplateIsToldAndGoesNoFurther) {
    QFile::remove(SysSettings().Paths.AppPath + S("Report/Rcpt/RcptBtm.rtm"));
    form->Sale().Printer().Print80ColSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(script.messages[0].text.contains(S("RcptBtm.rtm"))) << Messages().toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    // A sale that is not there prints an empty receipt rather than failing.
    script.Clear();
    previewed.clear();
    form->Sale().Printer().Print80ColRedeemReceipt(0, S("S01"), S("C01"), S("424242"), QString(), false);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    EXPECT_EQ(previewed.size(), 1);
}

// The re-print form on the 80-column screen: the sale picked by its number
// goes to the print command as a page with the reprint mark.
class Receipt80Reprint : public Receipt80Screen {
protected:
    QString Rights() const override { return S("POSLGI POSLGO REPRNT"); }
};

TEST_F(Receipt80Reprint, ASaleIsPrintedAgainByItsNumberThroughThePrintCommand) {
    receipts80::Sale(9301, 12.5, S("NS"));
    receipts80::Line(9301, 1, S("1001"), S("MINERAL WATER"), 1, 12.5);
    receipts80::Payment(9301, 1, S("CASH"), 12.5, 0);
    receipts80::Sale(9302, 3.0, S("NS"));
    receipts80::Line(9302, 1, S("1002"), S("BREAD"), 1, 3.0);
    receipts80::Payment(9302, 1, S("CASH"), 3.0, 0);
    StubPrintCommand();
    SysSettings().Devices.DirectToPrinter = true;

    ModalAnswer<TfrmRePrintRc> answer(
        std::vector<ModalAnswer<TfrmRePrintRc>::Step>{[](TfrmRePrintRc &d) {
                                                          d.dblcRcpt->setText(S("9301"));
                                                          d.acPrintTo->trigger();
                                                      },
                                                      [](TfrmRePrintRc &d) { d.reject(); }});
    form->RunAction(S("Reprint Receipt"));
    Settle();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    const QString text = receipts80::PdfFileText(SysSettings().Paths.AppPath + S("lp-copy.pdf"));
    EXPECT_TRUE(text.contains(S("MINERAL WATER"))) << text.toStdString() << Messages().toStdString();
    EXPECT_FALSE(text.contains(S("BREAD"))) << "the newest sale is not the one asked for";
    EXPECT_EQ(receipts80::LineWith(text, S("REPRINT")), S("** REPRINT COPY **"));
}

class Receipt40Screen : public Receipt80Screen {
protected:
    void PrepareHome(const QString &home) override {
        columns = "40";
        Receipt80Screen::PrepareHome(home);
    }
};

TEST_F(Receipt40Screen, FortyColumnsPrintNothingOnTheTemplates) {
    EXPECT_EQ(u80ColRc, nullptr);
    EXPECT_FALSE(form->SlipPrinter().Has80ColumnTemplates());
    // The sale module then composes its receipts in 40 columns.
    EXPECT_FALSE(form->Sale().Printer().Print80ColReceipt(0, false, S("S01"), S("C01"), S("9201"), QString(), false));
    EXPECT_FALSE(form->Sale().Printer().Print80ColSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01")));
}
