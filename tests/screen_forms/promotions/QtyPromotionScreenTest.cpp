// The demo's "one of each" promotion on the real sales screen: the three
// members scanned give one discount line, and the screen's totals and tax
// are those of what the customer pays.
#include "support/ScreenFormFixture.h"

#include "sale/dm_KElv.h"

#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class QtyPromotionScreen : public ScreenFormFixture {
protected:
    double H(const char *f) { return Header().FieldByName(f)->AsFloat(); }
};

TEST_F(QtyPromotionScreen, OneOfEachOfTheDemoGroupGivesADiscountLineWithRightTotalsAndTax) {
    Scan(QStringLiteral("9555000012016")); // chips 2.50
    Scan(QStringLiteral("9555000012023")); // cola 1.80
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    Scan(QStringLiteral("9555000012030")); // crackers 3.00: the set is complete
    ASSERT_EQ(Lines().RecordCount(), 4) << Messages().toStdString();

    Lines().Last();
    EXPECT_EQ(Lines().FieldByName("SDTL_SHORTDESC")->AsString().trimmed(), QStringLiteral("SNACK SET SAVE 1.30"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 1);
    EXPECT_NEAR(Lines().FieldByName("SDTL_NETPRICE")->AsFloat(), -1.30, 1e-9);
    EXPECT_EQ(Lines().FieldByName("SDTL_FUNCSTATUS")->AsString().mid(8, 1), QStringLiteral("1"));

    // 7.30 less the set's 1.30, and the 6 % sales tax on the 6.00 paid.
    EXPECT_NEAR(H("SALES_GROSS"), 6.00, 1e-9);
    EXPECT_NEAR(H("SALES_TAX1"), 0.36, 1e-9);
    EXPECT_NEAR(H("SALES_NETSALES"), 6.36, 1e-9);
    EXPECT_EQ(form->wwDBGPos->model()->rowCount(), 4);
    EXPECT_EQ(form->dbGross->text(), QStringLiteral("6.00"));
    EXPECT_EQ(form->dbNetSales->text(), QStringLiteral("6.36"));
}

} // namespace
