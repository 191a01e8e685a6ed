// The sales screen made as the program makes it (the main menu's Sales
// function makes the same screen): the sale module it holds asks the
// screen itself, its slip printer and, while it is open, the payment
// screen; the screen's logic asks the screen for its widgets and its
// promotions. None of them is a null version. The payment screen in turn
// asks the payment form, the devices and the programs of the program.
#include "support/ScreenFormFixture.h"

#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_EnterVoucher.h"
#include "payment/forms/fm_Redeem.h"
#include "payment/forms/frm_PaymtClose.h"
#include "payment/forms/frm_PaymtCloseCS.h"
#include "platform/forms/LookupComp.h"
#include "sale/dm_KElv.h"
#include "screen/CashierFunctions.h"
#include "screen/ItemSearch.h"
#include "screen/LineDiscounts.h"
#include "screen/Loans.h"
#include "screen/SaleFunctions.h"
#include "screen/SalesScreen.h"
#include "screen/StockOrder.h"
#include "screen/forms/LineColourDelegate.h"
#include "screen/forms/SaleFunctionPrograms.h"
#include "screen/forms/SaleSlipPrinter.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "screen/forms/frm_KELV_SearchHelp.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTableView>

namespace {

const QString kWater = QStringLiteral("9555000010012");

template <typename Null, typename View>
bool IsNull(View &view) {
    return dynamic_cast<Null *>(&view) != nullptr;
}

} // namespace

class SaleViewsForm : public ScreenFormFixture {};

TEST_F(SaleViewsForm, TheSaleModuleAsksTheScreensAndThePrinterOfTheProgram) {
    TdmKELV &sale = form->Sale();
    EXPECT_EQ(&sale.ScreenView(), static_cast<ISaleScreenView *>(form.get()));
    EXPECT_EQ(&sale.Promotions(), static_cast<ISalePromotions *>(form.get()));
    EXPECT_EQ(&sale.Progress(), static_cast<ISaleProgress *>(form.get()));
    EXPECT_EQ(&sale.Printer(), static_cast<ISalePrinter *>(&form->SlipPrinter()));
    EXPECT_FALSE(IsNull<TNullSaleScreenView>(sale.ScreenView()));
    EXPECT_FALSE(IsNull<TNullSalePromotions>(sale.Promotions()));
    EXPECT_FALSE(IsNull<TNullSaleProgress>(sale.Progress()));
    EXPECT_FALSE(IsNull<TNullSalePrinter>(sale.Printer()));
    // No payment screen is open: nothing answers for one.
    EXPECT_TRUE(IsNull<TNullTenderView>(sale.TenderView()));

    // The payment screen answers once the tender has made it.
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ITenderView *atPayment = nullptr;
    ITenderView *paymentScreen = nullptr;
    ModalAnswer<TfrmPaymtClose> pay([&](TfrmPaymtClose &d) {
        atPayment = &form->Sale().TenderView();
        paymentScreen = &d.Screen();
        d.reject();
    });
    ASSERT_TRUE(form->RunAction(QStringLiteral("Tender")));
    Settle();
    ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
    EXPECT_EQ(atPayment, paymentScreen);
    EXPECT_FALSE(IsNull<TNullTenderView>(*atPayment));
}

// The payment screen the tender key makes, as the program makes it: it asks
// the payment form itself, the till's devices and the outside programs,
// and the sales screen lends it its own answers; none is a null version.
TEST_F(SaleViewsForm, ThePaymentScreenAsksTheFormTheDevicesAndTheProgramsOfTheProgram) {
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    form->Screen().ReceiptCopyMark = QStringLiteral("PWD");
    bool viewIsForm = false, devicesReal = false, programsReal = false, linksReal = false;
    QString birKind;
    ModalAnswer<TfrmPaymtClose> pay([&](TfrmPaymtClose &d) {
        payment::TPaymentScreen &screen = d.Screen();
        viewIsForm = &screen.View() == static_cast<payment::IPaymentView *>(&d);
        devicesReal = dynamic_cast<TPaymentFormDevices *>(&screen.Devices()) != nullptr;
        programsReal = dynamic_cast<TPaymentFormPrograms *>(&screen.Programs()) != nullptr;
        linksReal = !IsNull<TNullTenderSalesScreen>(d.SalesScreen());
        birKind = d.SalesScreen().BirDiscountKind();
        d.reject();
    });
    ASSERT_TRUE(form->RunAction(QStringLiteral("Tender")));
    Settle();
    ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
    EXPECT_TRUE(viewIsForm);
    EXPECT_TRUE(devicesReal);
    EXPECT_TRUE(programsReal);
    EXPECT_TRUE(linksReal);
    EXPECT_EQ(birKind, QStringLiteral("PWD")) << "the sales screen's own receipt mark";
}

// The payment forms of the sales screen's customer functions.
class SaleViewsCustomerForms : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO POS002 POS004"); }
};

// The customer-payment form the sales screen's Customer Payment makes: its
// payment asks the form itself and the till's devices, and the sales screen
// lends it its customer display; none is a null version.
TEST_F(SaleViewsCustomerForms, TheCustomerPaymentAsksTheFormAndTheDevicesOfTheProgram) {
    bool viewIsForm = false, devicesReal = false, linksReal = false;
    ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
        dlg.dblcCust->setFocus();
        QTest::keyClicks(dlg.dblcCust, QStringLiteral("D001"));
        QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
    });
    ModalAnswer<TfrmDebtPd> amount([](TfrmDebtPd &d) { d.OkClicked(); });
    ModalAnswer<TfrmPaymtCloseCS> pay([&](TfrmPaymtCloseCS &d) {
        payment::TCustomerPayment &p = d.Payment();
        viewIsForm = &p.View() == static_cast<payment::ICustomerPaymentView *>(&d);
        devicesReal = dynamic_cast<TPaymentFormDevices *>(&p.Devices()) != nullptr;
        linksReal = !IsNull<TNullTenderSalesScreen>(d.SalesScreen());
        d.CloseClick();
    });
    form->RunAction(QStringLiteral("Customer Payment"));
    Settle();
    ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
    EXPECT_TRUE(viewIsForm);
    EXPECT_TRUE(devicesReal);
    EXPECT_TRUE(linksReal) << "the sales screen lends its customer display";
}

// The redemption screen the sales screen's Customer Redemption makes: the
// redemption asks the screen's own dialogs and the till's devices.
TEST_F(SaleViewsCustomerForms, TheRedemptionAsksTheScreensDialogsAndTheDevicesOfTheProgram) {
    bool dialogsAreScreen = false, devicesReal = false;
    ModalAnswer<Tfm_Redeem> redeem([&](Tfm_Redeem &d) {
        payment::TRedemption &r = d.Logic();
        dialogsAreScreen = &r.Dialogs() == static_cast<payment::IRedemptionDialogs *>(&d);
        devicesReal = dynamic_cast<TPaymentFormDevices *>(&r.Devices()) != nullptr;
        static_cast<QDialog &>(d).reject();
    });
    form->RunAction(QStringLiteral("Customer Redemption"));
    Settle();
    ASSERT_TRUE(redeem.Ran()) << Messages().toStdString();
    EXPECT_TRUE(dialogsAreScreen);
    EXPECT_TRUE(devicesReal);
}

// The voucher entry the payment screen opens asks the entry form itself,
// and an accepted voucher starts that payment screen's conclusion; the sale
// discounts pick from the payment screen's lists.
TEST_F(SaleViewsForm, TheVoucherEntryAndTheSaleDiscountsAskThePaymentScreen) {
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    bool viewIsForm = false, tenderIsScreen = false, listsAreScreen = false;
    ModalAnswer<TfrmEnterVoucher> entry([&](TfrmEnterVoucher &v) {
        viewIsForm = &v.Entry().View() == static_cast<payment::IVoucherEntryView *>(&v);
        auto *tender = dynamic_cast<TfrmPaymtClose *>(v.parentWidget());
        tenderIsScreen = tender && &v.Entry().Tender() == static_cast<payment::ITenderConclusion *>(tender);
        v.reject();
    });
    ModalAnswer<TfrmPaymtClose> pay([&](TfrmPaymtClose &d) {
        listsAreScreen = &d.Discounts().Lists() == static_cast<payment::ISaleDiscountLists *>(&d);
        d.ShowVoucherEntry();
        d.reject();
    });
    ASSERT_TRUE(form->RunAction(QStringLiteral("Tender")));
    Settle();
    ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
    ASSERT_TRUE(entry.Ran()) << Messages().toStdString();
    EXPECT_TRUE(viewIsForm);
    EXPECT_TRUE(tenderIsScreen);
    EXPECT_TRUE(listsAreScreen);
}

// The sales remark form the sales screen makes hands out the customer
// module's tax reference numbers.
TEST_F(SaleViewsForm, TheSalesRemarkFormTakesTheCustomerModulesTaxNumbers) {
    bool real = false;
    ModalAnswer<TfrmDeposit> remark([&real](TfrmDeposit &d) {
        real = dynamic_cast<payment::TCustomerModuleTaxNumbers *>(&d.TaxNumbers()) != nullptr;
        d.reject();
    });
    form->RunAction(QStringLiteral("Sales Remark"));
    Settle();
    ASSERT_TRUE(remark.Ran()) << Messages().toStdString();
    EXPECT_TRUE(real);
}

TEST_F(SaleViewsForm, TheScreenLogicAsksTheScreenOfTheProgram) {
    screen::TSalesScreen &logic = form->Screen();
    EXPECT_EQ(&logic.View, static_cast<screen::ISalesScreenView *>(form.get()));
    EXPECT_EQ(&logic.Promotions, static_cast<screen::ISalesScreenPromotions *>(form.get()));
    EXPECT_FALSE(IsNull<screen::TNullSalesScreenView>(logic.View));
    EXPECT_FALSE(IsNull<screen::TNullSalesScreenPromotions>(logic.Promotions));
    EXPECT_EQ(&form->IdleTimers().Screen(), static_cast<screen::IIdleScreen *>(form.get()));
}

// The screen's functions ask the screen itself for the dialogs the cashier
// answers, and the sale functions tell the program's CRM exchange; the
// login is the screen's own login form, and the line colours of both grids
// ask the screen. The quantity search opens the stock balance enquiry of
// the stock forms.
TEST_F(SaleViewsForm, TheScreensFunctionsAskTheDialogsAndProgramsOfTheProgram) {
    auto *dialogs = static_cast<screen::ISalesScreenDialogs *>(form.get());
    EXPECT_FALSE(IsNull<screen::TNullSalesScreenDialogs>(*dialogs));
    EXPECT_EQ(&form->LineDiscounts().Dialogs, dialogs);
    EXPECT_EQ(&form->CashierFunctions().Dialogs, dialogs);
    EXPECT_EQ(&form->SaleFunctions().Dialogs, dialogs);
    EXPECT_EQ(&form->Loans().Dialogs, dialogs);
    EXPECT_EQ(&form->StockOrder().Dialogs, dialogs);
    EXPECT_EQ(&form->ItemSearch().Dialogs, dialogs);
    EXPECT_TRUE(dynamic_cast<TSaleFunctionCrmPrograms *>(&form->SaleFunctions().Programs));
    EXPECT_FALSE(IsNull<screen::TNoSaleFunctionPrograms>(form->SaleFunctions().Programs));
    EXPECT_TRUE(dynamic_cast<TScreenLoginForm *>(&form->Login()));

    auto *tools = form->findChild<TSearchHelpTools *>();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(IsNull<TNoStockBalanceEnquiry>(tools->StockBalance()));
    EXPECT_TRUE(tools->StockBalance().Available());
    for (QTableView *grid : {form->wwDBGPos, form->wwTS_DBGPos}) {
        auto *colours = qobject_cast<TLineColourDelegate *>(grid->itemDelegate());
        ASSERT_NE(colours, nullptr) << grid->objectName().toStdString();
        EXPECT_EQ(&colours->Source(), static_cast<const ILineColourSource *>(form.get()));
    }
}

// Void All on the sales screen prints its ALL VOID receipt on the receipt
// printer: the demo home's printer file.
TEST_F(SaleViewsForm, VoidAllPrintsTheVoidReceiptOnThePrinter) {
    const QString port = QFileInfo(SysSettings().Devices.PrinterPort).isRelative()
                             ? SysSettings().Paths.AppPath + SysSettings().Devices.PrinterPort
                             : SysSettings().Devices.PrinterPort;
    QFile::remove(port);
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ASSERT_TRUE(form->RunAction(QStringLiteral("Void All")));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();

    QFile printer(port);
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly)) << "nothing reached " << port.toStdString();
    const QString printed = QString::fromLatin1(printer.readAll());
    EXPECT_TRUE(printed.contains(QStringLiteral("**   ALL VOID   **"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("REC. NO. "))) << printed.toStdString();
}

// What the sale module tells the sales screen reaches the program's screen:
// the exemption marked for the lines to come checks its action, a
// zero-rated diplomat sale marks the receipt copy and the purchase
// information is the screen's template.
TEST_F(SaleViewsForm, TheSaleModulesMarksReachTheProgramsScreen) {
    TdmKELV &sale = form->Sale();
    QAction *exempt2 = form->Action(QStringLiteral("Tax Exempt 2"));
    ASSERT_NE(exempt2, nullptr);
    sale.TaxExemptAction = 2;
    sale.ScreenView().ShowTaxExemptMark(2);
    EXPECT_TRUE(exempt2->isChecked());
    sale.TaxExemptAction = 0;
    sale.ScreenView().ShowTaxExemptMark(0);
    EXPECT_FALSE(exempt2->isChecked());

    sale.ScreenView().MarkReceiptCopy(QStringLiteral("DIPLOMAT"));
    EXPECT_EQ(form->Screen().ReceiptCopyMark, QStringLiteral("DIPLOMAT"));

    form->Screen().Settings.PurchaseInfoSwitch = QStringLiteral("1^50");
    form->Screen().Settings.PurchaseInfoLines = QStringList{QStringLiteral("LUCKY DRAW"), QStringLiteral("%#PAYMENT")};
    EXPECT_EQ(sale.ScreenView().PurchaseInfoText(49.99), QString());
    EXPECT_EQ(sale.ScreenView().PurchaseInfoText(50), QStringLiteral("LUCKY DRAW\n%#PAYMENT"));
}
