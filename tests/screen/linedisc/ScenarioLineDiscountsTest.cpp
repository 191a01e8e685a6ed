// One sale on the demo data with every kind of line discount the cashier
// gives, each approved by the demo supervisor, then paid and written: the
// lines, the totals and tax 1, and one activity row per logged function.
#include "platform/Latin1.h"
#include "support/LineDiscFixture.h"

#include "screen/PriceEntry.h"
#include "shell/RightsCheck.h"
#include "support/OverrideAnswers.h"

namespace {

// Drives seven line discount actions through the real entry classes, with lambdas standing in for
// the dialogs. The test puts an answer in a member, rings an item and runs the action on it; the
// lambda reads that member when the dialog opens, so the answer must be set first. Override codes
// collect in the order they are asked. Checks run first on the open sale, then, once it is paid
// and written, on the rows read back by transaction number.
const QString kRiceCode = QStringLiteral("9555000010050");
const QString kMagazineCode = QStringLiteral("9555000010081");
const QString kOliveOilCode = QStringLiteral("9555000010142");
const QString kParacetamolCode = QStringLiteral("9555000010159");

class ScenarioLineDiscounts : public LineDiscFixture {
protected:
    // Cashier C01 as the demo gives him: none of the discount rights.
    QString Rights() const override { return S("POSLGI POSLGO"); }

    void SetUp() override {
        LineDiscFixture::SetUp();
        // The demo supervisor answers every override with his password; his
        // group must hold the right itself.
        AnswerOverrides([this](const QString &, const QString &code, QString &supervisor) {
            // Noted before the verdict, so a refused request would show up in the list as well.
            overrides << code;
            supervisor = S("SUP01");
            return SupervisorApproves(S("SUP01"), S("9999"), code) == TOverrideVerdict::Approved;
        });
        // Reads newPrice when the dialog opens, not when the handler is installed, and a price the
        // entry does not accept counts as a cancelled dialog.
        views.OnPriceChangeDialog = [this](const QString &caption) {
            screen::TPriceEntry entry(*screen, caption);
            return entry.Confirm(newPrice) == screen::TEntryResult::Accepted;
        };
        views.OnItemPriceDiscDialog = [this](const QString &caption) {
            screen::TItemPriceDiscEntry entry(*screen, caption);
            entry.PriceTyped(pricePaid);
            return entry.Confirm(pricePaid) == screen::TEntryResult::Accepted;
        };
        // Reports the form as confirmed in every case; the first of the three texts is the one
        // looked for later in the line's remark.
        dialogs.showFocForm = [this] {
            screen::ConfirmFreeOfCharge(*screen, {S("FREE SAMPLE"), QString(), QString()});
            return true;
        };
    }

    QVariant Written(const char *sql, int trans) { return Front(S(sql), {trans}); }
    // The column name is joined into the SQL because a placeholder can only stand for a value. The
    // lookup goes by transaction and PLU, so each product may be on the sale only once.
    QVariant WrittenLine(const char *field, const char *plu, int trans) {
        return Front(S("select ") + S(field) + S(" from POS_SALESDTL where SDTL_TRANSNO = ? and SDTL_PLUNO = ?"),
                     {trans, S(plu)});
    }

    // One entry per override asked, in order and with repeats kept.
    QStringList overrides;
    QString newPrice, pricePaid;
};

} // namespace

TEST_F(ScenarioLineDiscounts, EveryKindOnOneSaleIsPaidWrittenAndLogged) {
    Ring(kWaterCode, 2); // 2 x 1.50, tax 1
    pick = S("D10");
    EXPECT_FALSE(Aborted([&] { disc->Discount(true); })) << Messages().toStdString();

    Ring(kBreadCode); // 3.20, no tax: 0.30 is 9.38 % of it, inside CSH's 10 %
    pick = S("DAOPEN");
    typed = S("0.30");
    EXPECT_FALSE(Aborted([&] { disc->DiscountAmount(true); })) << Messages().toStdString();

    // pick still holds DAOPEN from the bread, which does no harm as no list opens to read it.
    Ring(kChocolateCode); // 4.00, the only percent voucher: no list
    EXPECT_FALSE(Aborted([&] { disc->VendorVoucherPcn(true); })) << Messages().toStdString();

    Ring(kRiceCode); // 18.90, the only amount voucher
    EXPECT_FALSE(Aborted([&] { disc->VendorVoucherAmt(true); })) << Messages().toStdString();

    Ring(kOliveOilCode); // 20.00, not below 19.00
    newPrice = S("19.50");
    EXPECT_FALSE(Aborted([&] { disc->PriceChange(true); })) << Messages().toStdString();

    // 8.00 - 7.50 = 0.50, and 0.50 / 8.00 = 6.25 %. The cashier types the price to pay, yet the
    // line is recorded as an amount discount and asks for DISMIN, as the bread did.
    Ring(kMagazineCode); // 8.00, no tax; 7.50 to pay is 6.25 % off
    pricePaid = S("7.50");
    EXPECT_FALSE(Aborted([&] { disc->ItemPriceDisc(true); })) << Messages().toStdString();

    Ring(kParacetamolCode); // 11.20, given away
    EXPECT_FALSE(Aborted([&] { disc->FreeOfCharge(true); })) << Messages().toStdString();

    ASSERT_EQ(Lines().RecordCount(), 7) << Messages().toStdString();
    EXPECT_EQ(script.Texts(), QStringList()) << "no refusal on the way";
    // One code per action in ringing order. DISMIN comes twice, for the bread and for the
    // magazine.
    EXPECT_EQ(overrides,
              (QStringList{S("DISPER"), S("DISMIN"), S("VVCPCN"), S("VVCAMT"), S("PRICHG"), S("DISMIN"), S("POS003")}));

    // Taxed nets 2.70 + 3.60 + 17.90 + 19.50 = 43.70, 6 % on top: 2.62.
    TDataSet &h = Sale().tblSales;
    // All seven nets, taxed or not: 2.70 + 2.90 + 3.60 + 17.90 + 19.50 + 7.50 + 0 = 54.10. Tax is
    // not in it, so the net sales are 54.10 + 2.62 = 56.72.
    EXPECT_DOUBLE_EQ(h.FieldByName(S("SALES_GROSS"))->AsFloat(), 54.10);
    EXPECT_DOUBLE_EQ(h.FieldByName(S("SALES_TAX1"))->AsFloat(), 2.62);
    EXPECT_DOUBLE_EQ(h.FieldByName(S("SALES_NETSALES"))->AsFloat(), 56.72);

    // Pays the exact net sales. Write comes after it and returns the transaction number that every
    // query below needs.
    till->Pay(56.72, 0, S("CR"));
    const int trans = till->Write();

    EXPECT_DOUBLE_EQ(Written("select SALES_NETSALES from POS_SALES where SALES_TRANSNO = ?", trans).toDouble(), 56.72);
    EXPECT_DOUBLE_EQ(Written("select SALES_TAX1 from POS_SALES where SALES_TRANSNO = ?", trans).toDouble(), 2.62);

    // Only the five lines that carry a discount type; the changed price and the free item are
    // checked on their own below.
    const struct {
        const char *plu, *type, *code;
        double pcn, money, net;
    } lines[] = {
        {"1001", "DP", "D10", 10, 0.30, 2.70},      {"1002", "DA", "DAOPEN", 9.38, 0.30, 2.90},
        {"1004", "VP", "VV10", 10, 0.40, 3.60},     {"1005", "VA", "VV1", 100.0 / 18.90, 1.00, 17.90},
        {"1008", "DA", "PLUOFF", 6.25, 0.50, 7.50},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.plu);
        EXPECT_EQ(WrittenLine("SDTL_DISCTYPE", l.plu, trans).toString().trimmed(), S(l.type));
        EXPECT_EQ(WrittenLine("SDTL_DISCCODE", l.plu, trans).toString().trimmed(), S(l.code));
        // The tolerance tells the roundings apart: the bread's 0.30 / 3.20 is 9.375 % and must be
        // stored as 9.38, while the rice's 1.00 / 18.90 is 5.2910 % and would fail if cut to 5.29.
        EXPECT_NEAR(WrittenLine("SDTL_DISCBYPCN", l.plu, trans).toDouble(), l.pcn, 0.00005);
        EXPECT_DOUBLE_EQ(WrittenLine("SDTL_DISCBYMNY", l.plu, trans).toDouble(), l.money);
        EXPECT_DOUBLE_EQ(WrittenLine("SDTL_NETPRICE", l.plu, trans).toDouble(), l.net);
    }
    // A price change replaces the selling price instead of discounting it: SDTL_SELLPRICE takes
    // the new 19.50, SDTL_CHANGEPRC keeps the former 20.00.
    EXPECT_DOUBLE_EQ(WrittenLine("SDTL_SELLPRICE", "1014", trans).toDouble(), 19.50);
    EXPECT_DOUBLE_EQ(WrittenLine("SDTL_CHANGEPRC", "1014", trans).toDouble(), 20.00);
    EXPECT_EQ(WrittenLine("SDTL_CHANGEPRICE", "1014", trans).toString(), S("T"));
    EXPECT_DOUBLE_EQ(WrittenLine("SDTL_NETPRICE", "1014", trans).toDouble(), 19.50);
    EXPECT_DOUBLE_EQ(WrittenLine("SDTL_NETPRICE", "1015", trans).toDouble(), 0);
    // Only the first character of the status is compared, so the others may hold anything.
    EXPECT_EQ(WrittenLine("SDTL_FUNCSTATUS", "1015", trans).toString().left(1), S("1"));
    EXPECT_TRUE(WrittenLine("SDTL_REMARK", "1015", trans).toString().contains(S("FREE SAMPLE")));

    // Free of charge has no activity code; the others each leave a row with
    // the supervisor who allowed it beside the cashier.
    const QList<QVariantMap> rows = ActivityRows();
    // The override list without its last code, POS003. Both lists run in ringing order, which puts
    // 1014 before 1008.
    const QStringList codes = {S("DISPER"), S("DISMIN"), S("VVCPCN"), S("VVCAMT"), S("PRICHG"), S("DISMIN")};
    const QStringList plus = {S("1001"), S("1002"), S("1004"), S("1005"), S("1014"), S("1008")};
    // Has to stop the test on a mismatch, since the loop uses the row index on both lists.
    ASSERT_EQ(rows.size(), codes.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        EXPECT_EQ(rows[i][S("AL_CODE")].toString(), codes[i]);
        EXPECT_EQ(rows[i][S("AL_AUTHORISEID")].toString(), S("SUP01"));
        EXPECT_EQ(rows[i][S("AL_OPERID")].toString(), S("C01"));
        EXPECT_EQ(rows[i][S("AL_PLUNO")].toString(), plus[i]);
    }
    EXPECT_EQ(rows[0][S("AL_DESCRIPTION")].toString(), S("Discount Percentage"));
    EXPECT_EQ(rows[1][S("AL_DESCRIPTION")].toString(), S("Discount Amount"));
    EXPECT_EQ(rows[4][S("AL_DESCRIPTION")].toString(), S("Price Change"));
}
