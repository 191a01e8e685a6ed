// A line discount and then the tender screen's discounts of the whole sale
// in one run of the modules: both read the discount master through the
// customer module's one discount list, so neither may leave it to the other
// as it used it. The subtotal discount by percent and by amount and the
// store voucher work after a line discount, on the same sale and on the
// next one, and their lists show each discount as the line discount's
// list does.
#include "platform/Latin1.h"
#include "support/LineDiscFixture.h"

#include "payment/AmountEntry.h"
#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "payment/SaleDiscounts.h"
#include "support/PaymentViewDoubles.h"
#include "support/SaleDiscountAnswers.h"

#include <memory>
#include <optional>

namespace {

class LineThenSaleDiscount : public LineDiscFixture {
protected:
    QString Rights() const override { return S("DISPER\nDISMIN\nSUBDSP\nSUBDSM\nSTVPCN\nSTVAMT"); }

    void TearDown() override {
        discounts.reset();
        pay.reset();
        payment::InstallAmountDialog(payment::UiAmountDialog());
        LineDiscFixture::TearDown();
    }

    // The tender screen over the sale as it stands, and its discounts.
    void Tender() {
        discounts.reset();
        pay = std::make_unique<payment::TPaymentScreen>(Sale(), doubles.Views());
        pay->DecimalEntry = false;
        pay->LoadPaymentTypes(S("S01"));
        pay->PreparePayment();
        pay->PaymentReady = true;
        discounts = std::make_unique<payment::TSaleDiscounts>(*pay, answers);
        payment::InstallAmountDialog(answers);
    }
    // "" when the action went through, "abort" for a silent stop, else the
    // error it raised.
    QString Run(const char *action, const char *code = "", std::optional<QString> entered = std::nullopt) {
        answers.pick = S(code);
        answers.typed.clear();
        if (entered) answers.typed.push_back(entered);
        try {
            discounts->Run(S(action));
            return QString();
        } catch (const EAbort &) {
            return S("abort");
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }
    // The discounts the last list showed, in order of their text.
    QStringList Shown() const {
        QStringList shown = answers.shownDiscounts;
        shown.sort();
        return shown;
    }
    double Head(const char *field) { return Sale().tblSales.FieldByName(S(field))->AsFloat(); }
    QString HeadText(const char *field) { return Sale().tblSales.FieldByName(S(field))->AsString().trimmed(); }

    // Each of the three on the tender screen, one after another, the
    // discount taken off again before the next.
    void EveryDiscountOfTheSale() {
        Tender();
        ASSERT_EQ(Run("acPymtDiscountPcn", "D10"), QString()) << Messages().toStdString();
        EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCPCN"), 10);
        EXPECT_EQ(HeadText("SALES_SUBDISCTYPE"), S("DP"));
        EXPECT_EQ(Shown(), (QStringList{S("0.00"), S("10.00")}));
        ASSERT_EQ(Run("acPymtDiscountVoid"), QString()) << Messages().toStdString();

        ASSERT_EQ(Run("acPymtDiscountAmt", "DAOPEN", S("0.30")), QString()) << Messages().toStdString();
        EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCMNY"), 0.30);
        EXPECT_EQ(HeadText("SALES_SUBDISCTYPE"), S("DA"));
        EXPECT_EQ(Shown(), (QStringList{S("0.00"), S("2.00")}));
        ASSERT_EQ(Run("acPymtDiscountVoid"), QString()) << Messages().toStdString();

        ASSERT_EQ(Run("acPymtStoreVoucherPcn", "SV10"), QString()) << Messages().toStdString();
        EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCPCN"), 10);
        EXPECT_EQ(HeadText("SALES_SUBDISCTYPE"), S("SP"));
        EXPECT_EQ(Shown(), QStringList{S("10.00")});
    }

    TPaymentDoubles doubles;
    std::unique_ptr<payment::TPaymentScreen> pay;
    TDiscountAnswers answers;
    std::unique_ptr<payment::TSaleDiscounts> discounts;
};

TEST_F(LineThenSaleDiscount, WorksOnTheSameSaleAndOnTheNext) {
    Ring(kWaterCode);
    pick = S("D10");
    ASSERT_FALSE(Aborted([&] { disc->Discount(true); })) << Messages().toStdString();
    Ring(kBreadCode);
    pick = S("DAOPEN");
    typed = S("0.30");
    ASSERT_FALSE(Aborted([&] { disc->DiscountAmount(true); })) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), S("DA"));

    {
        SCOPED_TRACE("the sale of the line discounts");
        EveryDiscountOfTheSale();
    }

    payment::TConclusion conclusion(*pay);
    ASSERT_TRUE(pay->SelectCaption(S("Cash")));
    pay->FillDueAmount();
    pay->AmountText = S("20.00");
    ASSERT_EQ(conclusion.Run(), payment::TConclusion::TResult::Completed) << Messages().toStdString();
    Sale().StartNextSale();

    Ring(kBreadCode);
    SCOPED_TRACE("the next sale, without a line discount");
    EveryDiscountOfTheSale();
}

} // namespace
