#pragma once
// The demo till with a sale of two lines on its sale module and the tender
// screen's logic over it, its payment types loaded from the demo master
// (CS cash rounded to 0.05, CR card, VC voucher).
#include "support/ScreenLogicFixture.h"
#include "payment/PaymentScreen.h"
#include "payment/PaymentValidation.h"
#include "support/PaymentViewDoubles.h"
#include "platform/Errors.h"

#include <memory>

class PaymentFixture : public DemoTill {
protected:
    void SetUp() override {
        DemoTill::SetUp();
        BeforeSale();
        till->CreateSale();
        till->StartSale();
    }
    void TearDown() override {
        screen.reset();
        DemoTill::TearDown();
    }
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    // Master rows changed before the screen loads them.
    virtual void BeforeSale() {}

    // Lines worth `net` (one line, or two when a second price is given), the
    // header's totals from them, then the screen with its start state.
    void SaleOf(double first, double second = 0) {
        till->AddLine(QStringLiteral("1001"), 1, first);
        if (second != 0) till->AddLine(QStringLiteral("1002"), 1, second);
        till->TotalFromLines();
        OpenScreen();
    }
    void OpenScreen() {
        screen = std::make_unique<payment::TPaymentScreen>(*till->sale, doubles.Views());
        screen->DecimalEntry = decimalEntry;
        screen->LoadPaymentTypes(QStringLiteral("S01"));
        screen->PreparePayment();
        screen->PaymentReady = true;
    }
    void Choose(const QString &caption) {
        ASSERT_TRUE(screen->SelectCaption(caption)) << caption.toStdString();
        screen->FillDueAmount();
    }
    // Runs the check; "" when applied, "abort" for a silent stop, else the
    // raised message.
    QString Validate() {
        try {
            return screen->ValidatePayType(true) ? QString() : QStringLiteral("not applied");
        } catch (const EAbort &) {
            return QStringLiteral("abort");
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    double Pymt(const char *f) { return till->sale->tblsPymt.FieldByName(f)->AsFloat(); }
    QString PymtText(const char *f) { return till->sale->tblsPymt.FieldByName(f)->AsString(); }
    double Head(const char *f) { return till->sale->tblSales.FieldByName(f)->AsFloat(); }
    // The screen taking a deposit of this amount, as the deposit action
    // leaves it: the balance shows what the deposit still lacks.
    void DepositStep(double deposit) {
        screen->DepositMode = true;
        TDataSet &h = till->sale->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName("SALES_DEPCHANGE")->SetAsFloat(-deposit);
    }

    bool decimalEntry = false;
    // What the screen shows, prints and runs.
    TPaymentDoubles doubles;
    std::unique_ptr<payment::TPaymentScreen> screen;
};
