// The item void of the sales screen and purchase with purchase: what a void
// gives back of the entitlement taken in with-purchase mode, and where the
// receipt's automatic offer goes when the line that held it is voided.
#include "support/ScreenLogicFixture.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "sale/OfferList.h"
#include "screen/SalesScreen.h"
#include "shell/KwbLib.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012");     // 1.50, cost 0.80
const QString kBread = QStringLiteral("9555000010029");     // 3.20, cost 2.10
const QString kRice = QStringLiteral("9555000010050");      // 18.90, cost 14.00
const QString kChocolate = QStringLiteral("9555000010043"); // 4.00, 3 for 10.00, cost 2.00
const QString kWaterLink = QStringLiteral("1001-1001");
const QString kBreadLink = QStringLiteral("1002-1002");
const QString kRiceLink = QStringLiteral("1005-1005");
const QString kChocolateLink = QStringLiteral("1004-1004");
const QString kCode = QStringLiteral("HAND");

class PwpVoid : public ScreenLogicFixture {
protected:
    QString Rights() const override { return QStringLiteral("VOIDIT VOIDAL REFUND"); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        // The clock stands at 10:00 on 14 December 2026, inside the window.
        App(QStringLiteral("insert into MAS_PURCHASE_AMOUNT (M_CODE, M_PRICEFROM, M_PRICETO, M_DATEACTIVE, "
                           "M_DATEFROM, M_DATETO, M_TIMEACTIVE) values (?, 10, 999999.99, 'T', "
                           "'2026-01-01 00:00:00', '2030-12-31 23:59:59', 'F')"),
            {kCode});
    }

    // The item under the offer at level 1.
    void Offer(const QString &link, double price, double limit) {
        App(QStringLiteral("insert into MAS_STOCK_PURC_AMT (M_CODE, M_PLULINKID, M_LEVEL, M_PRICE, M_QTY) "
                           "values (?, ?, '1', ?, ?)"),
            {kCode, link, price, limit});
    }

    // The offer list's answers on the sale module, as the sales screen gives
    // them.
    class OfferListPromotions : public screen::TNullSalesScreenPromotions {
    public:
        explicit OfferListPromotions(std::unique_ptr<TillHarness> &till) : m_till(till) {}
        std::optional<screen::TPwpOffer> FindPwpOffer(const QString &link, const QString &level) override {
            int limit = 0;
            double price = 0;
            QString code;
            if (!Sale().FindPwpOffer(link, level, limit, price, code)) return std::nullopt;
            return screen::TPwpOffer{code, double(limit), price};
        }
        void AddPwpItemLines(const QString &code, const TStockItem &item, double limit, double qty) override {
            Sale().AddPwpItemLines(code, item, int(limit), qty);
        }
        std::optional<double> GetPwpPurchasePrice(const QString &code, const QString &pluCode, double qty,
                                                  const QString &level, const QString &link) override {
            return Sale().GetPwpPurchasePrice(code, pluCode, false, qty, level, link);
        }
        double SplitOffPwpQuantity(const TStockItem &item, double qty) override {
            return Sale().OfferList.ApplyPwpToMixMatchQty(item, qty);
        }
        void ShowItemOffers() override { Sale().OfferList.ShowItemOffers(); }
        void RecalcOfferBalance() override { Sale().OfferList.RecalcOfferBalance(); }

    private:
        TdmKELV &Sale() { return *m_till->sale; }
        std::unique_ptr<TillHarness> &m_till;
    };
    OfferListPromotions offerList{till};
    screen::ISalesScreenPromotions &Promotions() override { return offerList; }

    TdmKELV &Sale() { return *till->sale; }
    TField *L(const char *name) { return Lines().FieldByName(QString::fromLatin1(name)); }

    // Goes to the first line of the item.
    void GoTo(const QString &link) {
        for (Lines().First(); !Lines().Eof(); Lines().Next())
            if (L("SDTL_PLULINKID")->AsString() == link) return;
        FAIL() << "no line of " << link.toStdString();
    }
    template <class F>
    void EditLine(const QString &link, F &&change) {
        GoTo(link);
        Lines().Edit();
        change();
        Lines().Post();
    }
    // The with-purchase code of the item's line.
    QString CodeOf(const QString &link) {
        GoTo(link);
        return L("SDTL_WITHPURCHASE")->AsString().trimmed();
    }
    int VoidRecords() {
        return Front(QStringLiteral("Select count(*) from POS_VOIDITEM Where VI_CODE = 'IV'")).toInt();
    }
    // What the with-purchase entitlement holds as taken of the item.
    double Taken(const QString &link) {
        TMemTable &e = Sale().cdsWithPurchase;
        if (!e.Active() || !e.Locate(QStringLiteral("M_PLULINKID"), link)) return 0;
        return e.FieldByName(QStringLiteral("M_QTY"))->AsFloat();
    }

    QStringList &statusTexts = view.statusTexts;
};

// ---------------------------------------------------------------- with-purchase mode

class PwpModeVoid : public PwpVoid {
protected:
    void SetUp() override {
        PwpVoid::SetUp();
        Offer(kBreadLink, 2.50, 2);
        Sale().Settings.CalculatePwp = 0;
        screen->PwpActionChecked = true;
        screen->PwpCode = kCode;
    }
};

// A refund line in with-purchase mode gave back one unit of the entitlement;
// voiding it would take that unit again beyond the limit.
TEST_F(PwpModeVoid, AVoidBeyondTheEntitlementIsRefused) {
    Enter(QStringLiteral("2*") + kBread);
    Enter(QStringLiteral("-1*") + kBread);
    Enter(kBread);
    ASSERT_DOUBLE_EQ(Taken(kBreadLink), 2) << Messages().toStdString();
    const int lineCount = Lines().RecordCount();
    for (Lines().First(); !Lines().Eof() && L("SDTL_QTY")->AsFloat() > 0; Lines().Next()) {}
    ASSERT_FALSE(Lines().Eof()) << "the refund line";
    script.Clear();

    EXPECT_THROW(screen->VoidItem(true), EAbort);
    EXPECT_EQ(script.LastText(), QStringLiteral("Invalid Void Purchase With Purchase Item !"));
    EXPECT_EQ(Lines().RecordCount(), lineCount);
    EXPECT_EQ(VoidRecords(), 0);
    EXPECT_DOUBLE_EQ(Taken(kBreadLink), 2);
    EXPECT_FALSE(screen->Busy());
}

// What a voided line took goes back to the entitlement, so the items can be
// taken again up to the limit.
TEST_F(PwpModeVoid, AVoidGivesBackWhatTheLineTook) {
    Enter(QStringLiteral("2*") + kBread);
    ASSERT_DOUBLE_EQ(Taken(kBreadLink), 2) << Messages().toStdString();
    Enter(kBread);
    EXPECT_EQ(script.LastText(), QStringLiteral("Over Purchase With Purchase Quantity Limit !"));
    ASSERT_EQ(Lines().RecordCount(), 1);

    Lines().First();
    screen->VoidItem(true);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_EQ(VoidRecords(), 1);
    EXPECT_DOUBLE_EQ(Taken(kBreadLink), 0);

    script.Clear();
    Enter(QStringLiteral("2*") + kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(L("SDTL_QTY")->AsFloat(), 2.0);
    EXPECT_EQ(CodeOf(kBreadLink), kCode);
    EXPECT_DOUBLE_EQ(Taken(kBreadLink), 2);
}

// ---------------------------------------------------------------- automatic offer

// Water takes the receipt's offer when it is entered; bread and rice, also
// under the offer, come after it as plain lines.
class HandOn : public PwpVoid {
protected:
    void SetUp() override {
        PwpVoid::SetUp();
        Sale().Settings.CalculatePwp = 1;
        Sale().Settings.AllowMultiPwpReceipt = false;
        Offer(kWaterLink, 1.00, 1);
        Offer(kRiceLink, 15.00, 1);
    }
    void EnterWaterBreadRice() {
        Enter(kWater);
        Enter(kBread);
        Enter(kRice);
        ASSERT_EQ(Lines().RecordCount(), 3) << Messages().toStdString();
        ASSERT_EQ(CodeOf(kWaterLink), kCode) << Messages().toStdString();
        ASSERT_EQ(CodeOf(kBreadLink), QString());
        ASSERT_EQ(Sale().ReceiptPwpLinkId, kWaterLink);
    }
    void VoidWater() {
        GoTo(kWaterLink);
        script.Clear();
        statusTexts.clear();
        screen->VoidItem(true);
        ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    }
    // The PWP entries of the offer list, by item.
    QStringList PwpEntries() const {
        QStringList out;
        for (const TOfferEntry &e : till->sale->OfferList.Entries)
            if (e.Type == QLatin1String("PWP")) out << e.PluLinkId;
        return out;
    }
};

struct HandOnCase {
    const char *name;
    int priority;         // PROMOTION_PRIORITY_OFFER
    double breadDiscount; // the bread line's own percentage
    double breadOffer;    // bread's PWP price (cost 2.10)
    bool breadMayGoBelowCost;
    bool belcos;         // the cashier holds "BELCOS"
    const char *taker;   // the line that ends with the offer, "" none
    bool status;         // "Purchase With Purchase" on the status bar
    const char *message; // the last message, "" none
};

void PrintTo(const HandOnCase &c, std::ostream *os) { *os << c.name; }

class HandOnWalk : public HandOn, public ::testing::WithParamInterface<HandOnCase> {};

TEST_P(HandOnWalk, TheOfferGoesToTheFirstLineThatMayTakeIt) {
    const HandOnCase &c = GetParam();
    Sale().Settings.PromotionPriorityOffer = c.priority;
    Offer(kBreadLink, c.breadOffer, 1);
    if (c.belcos) SysSettings().Session.UserRights = QStringList{Rights() + QStringLiteral(" BELCOS")};
    EnterWaterBreadRice();
    if (c.breadDiscount != 0)
        EditLine(kBreadLink, [&] {
            L("SDTL_DISCTYPE")->SetAsString(QStringLiteral("DP"));
            L("SDTL_DISCCODE")->SetAsString(QStringLiteral("D"));
            L("SDTL_DISCBYPCN")->SetAsFloat(c.breadDiscount);
        });
    if (c.breadMayGoBelowCost)
        EditLine(kBreadLink, [&] {
            L("SDTL_FUNCSTATUS")->SetAsString(SetFlagChar(L("SDTL_FUNCSTATUS")->AsString(), 40, 4, QLatin1Char('1')));
        });
    GoTo(kRiceLink);
    const int riceSeq = L("SDTL_SEQNO")->AsInteger();

    VoidWater();
    const int currentSeq = L("SDTL_SEQNO")->AsInteger();
    const QString taker = QString::fromLatin1(c.taker);
    const QString breadCode = CodeOf(kBreadLink), riceCode = CodeOf(kRiceLink);
    EXPECT_EQ(breadCode, taker == kBreadLink ? kCode : QString());
    EXPECT_EQ(riceCode, taker == kRiceLink ? kCode : QString());
    EXPECT_EQ(Sale().ReceiptPwpLinkId, taker);
    EXPECT_EQ(statusTexts, c.status ? QStringList{QStringLiteral("Purchase With Purchase")} : QStringList{});
    EXPECT_EQ(script.LastText(), QString::fromLatin1(c.message));
    EXPECT_EQ(PwpEntries(), taker.isEmpty() ? QStringList{} : QStringList{taker}) << "the offer list is rebuilt";
    EXPECT_NE(currentSeq, riceSeq) << "the walk leaves the current line where it was";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HandOnWalk,
    ::testing::Values(HandOnCase{"PlainLineTakesIt", 0, 0, 2.50, false, false, "1002-1002", true, ""},
                      HandOnCase{"DiscountedLineIsPassedOver", 0, 10, 2.50, false, false, "1005-1005", true, ""},
                      HandOnCase{"DiscountWeighedOfferWins", 3, 10, 2.50, false, false, "1002-1002", false, ""},
                      HandOnCase{"DiscountWeighedDiscountWins", 3, 25, 2.50, false, false, "1005-1005", true, ""},
                      HandOnCase{"SurchargeNeverBeatsTheOffer", 3, -10, 2.50, false, false, "1002-1002", false, ""},
                      HandOnCase{"BelowCostEndsTheWalk", 0, 0, 1.50, false, true, "", true, ""},
                      HandOnCase{"BelowCostWithTheRight", 0, 0, 1.50, true, true, "1002-1002", true, ""},
                      HandOnCase{"BelowCostRightRefused", 0, 0, 1.50, true, false, "", true,
                                 "Invalid User Level On Module Access !"}),
    [](const ::testing::TestParamInfo<HandOnCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// With PROMOTION_PRIORITY_OFFER 2 a mix-and-match line may take the offer; it
// then leaves its mix-and-match set.
TEST_F(HandOn, AMixAndMatchLineLeavesItsSetForTheOffer) {
    Sale().Settings.PromotionPriorityOffer = 2;
    // Above the set's unit price of 3.33, so the set is not split at entry.
    Offer(kChocolateLink, 3.50, 1);
    Enter(kWater);
    Enter(kChocolate);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    ASSERT_EQ(CodeOf(kWaterLink), kCode);
    GoTo(kChocolateLink);
    ASSERT_EQ(L("SDTL_MIXMATCH")->AsString().trimmed(), QStringLiteral("T"));
    ASSERT_EQ(Sale().OfferList.CountOf(QStringLiteral("MNM"), kChocolateLink), 1);

    GoTo(kWaterLink);
    screen->VoidItem(true);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(L("SDTL_MIXMATCH")->AsString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(L("SDTL_WITHPURCHASE")->AsString().trimmed(), kCode);
    EXPECT_EQ(Sale().ReceiptPwpLinkId, kChocolateLink);
    EXPECT_EQ(Sale().OfferList.CountOf(QStringLiteral("MNM"), kChocolateLink), 0);
    EXPECT_EQ(Sale().OfferList.CountOf(QStringLiteral("PWP"), kChocolateLink), 1);
}

// In refund mode, or when the voided line held no offer, nothing is handed on.
struct QuietCase {
    const char *name;
    bool refundMode;
    const char *voided;      // the item of the voided line
    const char *receiptItem; // the receipt's PWP item afterwards
};

void PrintTo(const QuietCase &c, std::ostream *os) { *os << c.name; }

class NothingHandedOn : public HandOn, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(NothingHandedOn, TheRemainingLinesKeepTheirCodes) {
    const QuietCase &c = GetParam();
    Offer(kBreadLink, 2.50, 1);
    EnterWaterBreadRice();
    if (c.refundMode) screen->SetRefundMode(true, false);
    GoTo(QString::fromLatin1(c.voided));
    screen->VoidItem(true);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    EXPECT_EQ(CodeOf(kBreadLink), QString());
    for (Lines().First(); !Lines().Eof(); Lines().Next())
        EXPECT_EQ(L("SDTL_WITHPURCHASE")->AsString().trimmed(),
                  L("SDTL_PLULINKID")->AsString() == kWaterLink ? kCode : QString());
    EXPECT_EQ(Sale().ReceiptPwpLinkId, QString::fromLatin1(c.receiptItem));
    EXPECT_TRUE(statusTexts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Voids, NothingHandedOn,
                         ::testing::Values(QuietCase{"InRefundMode", true, "1001-1001", ""},
                                           QuietCase{"ForALineWithoutTheOffer", false, "1005-1005", "1001-1001"}),
                         [](const ::testing::TestParamInfo<QuietCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

// With several offers per receipt, a line that holds one already does not
// stop the walk: the item's next unit takes the offer given up.
TEST_F(HandOn, ALineHoldingAnOfferDoesNotSwallowTheOneGivenUp) {
    Sale().Settings.AllowMultiPwpReceipt = true;
    App(QStringLiteral("update MAS_STOCK_PURC_AMT set M_QTY = 2 where M_PLULINKID = ?"), {kWaterLink});
    Enter(QStringLiteral("3*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 3) << Messages().toStdString();
    QStringList codes;
    for (Lines().First(); !Lines().Eof(); Lines().Next()) codes << L("SDTL_WITHPURCHASE")->AsString().trimmed();
    ASSERT_EQ(codes, (QStringList{kCode, kCode, QString()}));

    Lines().First();
    screen->VoidItem(true);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    codes.clear();
    for (Lines().First(); !Lines().Eof(); Lines().Next()) codes << L("SDTL_WITHPURCHASE")->AsString().trimmed();
    EXPECT_EQ(codes, (QStringList{kCode, kCode}));
}

} // namespace
