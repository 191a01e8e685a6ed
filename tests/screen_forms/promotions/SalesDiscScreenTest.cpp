// The sales value discount on the real sales screen: the code typed behind
// the sales-discount prefix (demo 100002: 1.50 off three waters or breads).
#include "support/ScreenFormFixture.h"

#include "screen/forms/frm_SalesDisc.h"
#include "sale/dm_KElv.h"

#include <QLabel>

namespace {

class SalesDiscScreen : public ScreenFormFixture {
protected:
    double Money(TDataSet &ds, const char *field) { return ds.FieldByName(field)->AsCurrency().ToDouble(); }
    // Qt's list of top-level widgets includes hidden ones, so a discount form that was merely
    // hidden and not destroyed also counts as left open.
    bool FormLeftOpen() const {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSalesDisc *>(w)) return true;
        return false;
    }
};

TEST_F(SalesDiscScreen, ThePrefixWithADemoCodeDiscountsTheLines) {
    Scan(QStringLiteral("9555000010012"));
    Type(QStringLiteral("2*9555000010029"));
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();

    Type(QStringLiteral("00100002"));

    EXPECT_EQ(Messages(), QString());
    // Water 1.50 and two breads 6.40: water takes round2(1.50 / 7.90 x 1.50),
    // the breads the rest.
    Lines().First();
    // 1.50 / 7.90 x 1.50 is 0.2848, rounded to 0.28, which leaves the water at 1.50 - 0.28 = 1.22.
    EXPECT_DOUBLE_EQ(Money(Lines(), "SDTL_DISCAMT"), 0.28);
    EXPECT_DOUBLE_EQ(Money(Lines(), "SDTL_NETPRICE"), 1.22);
    EXPECT_EQ(Lines().FieldByName("SDTL_DISCDESC")->AsString(), "3 WATER/BREAD -1.50");
    Lines().Next();
    // The last line gets the remainder, 1.50 - 0.28 = 1.22, and not a rounded share of its own, so
    // the two amounts add up to exactly 1.50. The breads come to 6.40 - 1.22 = 5.18.
    EXPECT_DOUBLE_EQ(Money(Lines(), "SDTL_DISCAMT"), 1.22);
    EXPECT_DOUBLE_EQ(Money(Lines(), "SDTL_NETPRICE"), 5.18);
    // Only water is taxed: 6 % of 1.22.
    EXPECT_DOUBLE_EQ(Money(Header(), "SALES_SUMDISCBYMNY"), 1.50);
    // The gross is 1.22 + 5.18 = 6.40. The tax is 0.0732, rounded to 0.07, and is added on top:
    // 6.47.
    EXPECT_DOUBLE_EQ(Money(Header(), "SALES_GROSS"), 6.40);
    EXPECT_DOUBLE_EQ(Money(Header(), "SALES_TAX1"), 0.07);
    EXPECT_DOUBLE_EQ(Money(Header(), "SALES_NETSALES"), 6.47);
    EXPECT_EQ(form->dbDiscount->text(), "1.50");
    EXPECT_TRUE(form->EntryField()->text().isEmpty());
    EXPECT_FALSE(FormLeftOpen());
}

TEST_F(SalesDiscScreen, AnUnknownCodeIsDenied) {
    Scan(QStringLiteral("9555000010012"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();

    Type(QStringLiteral("00999999"));

    // The message repeats the entry as typed, prefix included.
    EXPECT_EQ(script.Texts(), QStringList{"Sales Discount Denied.\n\r00999999"});
    EXPECT_DOUBLE_EQ(Money(Lines(), "SDTL_DISCAMT"), 0);
    EXPECT_DOUBLE_EQ(Money(Header(), "SALES_SUMDISCBYMNY"), 0);
    EXPECT_FALSE(FormLeftOpen());
}

} // namespace
