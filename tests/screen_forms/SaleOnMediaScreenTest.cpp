// The customer's second screen with the sales screen over it, as the
// program makes both: the lines and totals of the sale under way while the
// sales screen is open, none once it has closed.
#include "support/ScreenFormFixture.h"

#include "devices/forms/dlg_MediaScreen.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/money/NumberPicture.h"
#include "shell/u_SysUtil.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012");
const QString kBread = QStringLiteral("9555000010029");

class SaleOnMediaScreen : public ScreenFormFixture {
protected:
    // The second screen is on before the sales screen opens, as the main
    // menu's Second Display leaves it.
    void BeforeForm() override { SwitchMediaScreen(true); }
    void TearDown() override {
        ScreenFormFixture::TearDown();
        SwitchMediaScreen(false);
    }
    QString Amount(const char *field) {
        return FormatFloat(SysSettings().Formats.AmtPicture,
                           Header().FieldByName(QString::fromLatin1(field))->AsFloat());
    }
};

} // namespace

TEST_F(SaleOnMediaScreen, ShowsTheLinesAndTotalsOfTheSaleUnderWayUntilTheSalesScreenCloses) {
    ASSERT_NE(dlgMediaScreen, nullptr);
    TdlgMediaScreen *second = dlgMediaScreen;
    EXPECT_EQ(second->DBGrid1->model()->rowCount(), 0);

    Scan(kWater);
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << "both items sold";
    EXPECT_EQ(second->DBGrid1->model()->rowCount(), 2);
    EXPECT_NE(Header().FieldByName(QStringLiteral("TotalGross"))->AsFloat(), 0.0);
    EXPECT_EQ(second->dbtGrossSales->text(), Amount("TotalGross"));
    EXPECT_EQ(second->dbtDiscount->text(), Amount("SALES_SUMDISCBYMNY"));
    EXPECT_EQ(second->dbtSubTotal->text(), Amount("GrossPlusTaxAmt"));

    form.reset(); // the cashier leaves the sales screen
    Settle();
    ASSERT_EQ(dlgMediaScreen, second) << "the second screen stays on";
    EXPECT_EQ(second->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(second->dbtGrossSales->text(), QString());
    EXPECT_EQ(second->dbtSubTotal->text(), QString());
}
