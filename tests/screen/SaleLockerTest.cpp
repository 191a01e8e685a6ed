// A locker handed out with a sale (SALES_LOCKER) is free again once the
// sale ends: paid in full, voided as a whole, or left unstored when the
// sales screen closes. The locker of another sale stays in use.
#include "support/ScreenLogicFixture.h"

#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "platform/Latin1.h"
#include "support/CaseName.h"
#include "support/PaymentViewDoubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kWater = S("9555000010012"); // 1.50

enum class TEnd { Concluded, VoidedAll, ScreenClosed };

struct LockerCase {
    const char *name;
    TEnd end;
    bool withLine; // a line rung up before the sale ends
};

class SaleLocker : public ScreenLogicFixture, public ::testing::WithParamInterface<LockerCase> {
protected:
    QString Rights() const override { return S("POSLGI POSLGO VOIDAL"); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        Stock(S("Insert into POS_LOCKER (M_LOCKER, M_INUSE, M_STORE, M_CTRNO, M_TRANSNO) values (?, 'T', ?, ?, ?)"),
              {S("L07"), S("S01"), S("C01"), Header("SALES_TRANSNO")});
        Stock(S("Insert into POS_LOCKER (M_LOCKER, M_INUSE, M_STORE, M_CTRNO, M_TRANSNO) values "
                "('L08', 'T', 'S01', 'C02', '41')"));
    }

    QString Header(const char *field) { return till->sale->tblSales.FieldByName(S(field))->AsString(); }
    void GiveLocker(const QString &locker) {
        TDataSet &h = till->sale->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName(S("SALES_LOCKER"))->SetAsString(locker);
    }
    // M_INUSE, M_STORE, M_CTRNO and M_TRANSNO of the locker, "|" between.
    QString Locker(const char *locker) {
        return TDatabase::FindByAlias(S("dbGavStk"))
            ->SelectValue(S("Select M_INUSE || '|' || coalesce(M_STORE, '') || '|' || coalesce(M_CTRNO, '') || '|' || "
                            "coalesce(M_TRANSNO, '') from POS_LOCKER Where M_LOCKER = ?"),
                          {S(locker)})
            .toString();
    }

    void PayInCash() {
        TPaymentDoubles doubles;
        payment::TPaymentScreen pay(*till->sale, doubles.Views());
        pay.DecimalEntry = false;
        pay.LoadPaymentTypes(S("S01"));
        pay.PreparePayment();
        pay.PaymentReady = true;
        payment::TConclusion conclusion(pay);
        ASSERT_TRUE(pay.SelectCaption(S("Cash")));
        pay.FillDueAmount();
        pay.AmountText = S("20.00");
        ASSERT_EQ(conclusion.Run(), payment::TConclusion::TResult::Completed) << Messages().toStdString();
    }
};

TEST_P(SaleLocker, IsFreedWhenTheSaleEnds) {
    const LockerCase &c = GetParam();
    if (c.withLine) {
        Enter(kWater);
        ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    }
    GiveLocker(S("L07"));
    switch (c.end) {
    case TEnd::Concluded: PayInCash(); break;
    case TEnd::VoidedAll: screen->VoidAll(true); break;
    case TEnd::ScreenClosed:
        ASSERT_TRUE(screen->CloseQuery(false)) << Messages().toStdString();
        screen->Close();
        break;
    }
    EXPECT_EQ(Locker("L07"), S("F|||0")) << Messages().toStdString();
    EXPECT_EQ(Locker("L08"), S("T|S01|C02|41")) << "another sale's locker";
}

INSTANTIATE_TEST_SUITE_P(Ends, SaleLocker,
                         ::testing::Values(LockerCase{"PaidInFull", TEnd::Concluded, true},
                                           LockerCase{"VoidAll", TEnd::VoidedAll, true},
                                           LockerCase{"ScreenClosedOnAnEmptySale", TEnd::ScreenClosed, false},
                                           LockerCase{"ScreenClosedOverASaleItVoids", TEnd::ScreenClosed, true}),
                         [](const ::testing::TestParamInfo<LockerCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

// A sale that stays open keeps its locker: a close whose void the cashier
// answers No leaves both as they were.
TEST_F(SaleLocker, StaysInUseWhileTheSaleIsOpen) {
    Enter(kWater);
    GiveLocker(S("L07"));
    script.QueueButton(ui::mbNo); // "Void Receipt No. ... ?"
    EXPECT_FALSE(screen->CloseQuery(false));
    EXPECT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Locker("L07"), S("T|S01|C01|") + Header("SALES_TRANSNO"));
}

} // namespace
