// The offer list below the sale lines of the sales screen, with purchase
// with purchase calculated: a PWP item rung up before the purchase reaches
// its band shows what is still to spend and keeps its price; once the other
// items reach the band it takes its PWP price and the list shows it reached.
#include "support/ScreenFormFixture.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The demo's PWP01: once the other lines come to 20.00, the weekly
// magazine (8.00 at level 1) is 5.00.
const QString kMagazine = QStringLiteral("9555000010081");
const QString kBread = QStringLiteral("9555000010029"); // 3.20 at level 1

class OfferListScreen : public ScreenFormFixture {
protected:
    void BeforeForm() override {
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("CALCULATE_PWP"), QStringLiteral("1"));
    }

    QStringList Shown(QTreeWidget *list) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = list->topLevelItem(i);
            rows << it->text(1) + " | " + it->text(2) + " | " + it->text(3);
        }
        return rows;
    }
    QString LineField(int position, const char *field) {
        TDataSet &l = Lines();
        const int at = l.RecNo();
        l.SetRecNo(position);
        const QString v = l.FieldByName(field)->AsString();
        l.SetRecNo(at);
        return v;
    }
};

TEST_F(OfferListScreen, ThePwpItemTakesItsPwpPriceOnceThePurchaseReachesTheBand) {
    Scan(kMagazine);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineField(1, "SDTL_WITHPURCHASE"), "PWP01");
    EXPECT_DOUBLE_EQ(LineField(1, "SDTL_SELLPRICE").toDouble(), 8.00) << "nothing bought yet";
    const QStringList open{"WEEKLY MAGAZINE | PWP ONLY 5.00   (20.00 AND ABOVE - LIMITED 1 UNIT) | +  20.00"};
    EXPECT_EQ(Shown(form->lvResult), open);

    Type(QStringLiteral("6*") + kBread); // 19.20: still 0.80 short
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(LineField(1, "SDTL_SELLPRICE").toDouble(), 8.00);
    EXPECT_EQ(Shown(form->lvResult),
              QStringList{"WEEKLY MAGAZINE | PWP ONLY 5.00   (20.00 AND ABOVE - LIMITED 1 UNIT) | +  0.80"});

    Scan(kBread); // 22.40
    EXPECT_DOUBLE_EQ(LineField(1, "SDTL_SELLPRICE").toDouble(), 5.00) << Messages().toStdString();
    const QStringList reached{"WEEKLY MAGAZINE | PWP ONLY 5.00   (20.00 AND ABOVE - LIMITED 1 UNIT) | -"};
    EXPECT_EQ(Shown(form->lvResult), reached);
    EXPECT_EQ(Shown(form->lvResult_TS), reached) << "both layouts show the list";
    EXPECT_TRUE(form->lvResult->isColumnHidden(0));
    EXPECT_FALSE(form->lvResult->isColumnHidden(3));
    EXPECT_TRUE(form->lvResult->isColumnHidden(8));

    // A click on the entry brings its line up in the grid.
    Lines().Last();
    QTreeWidgetItem *entry = form->lvResult->topLevelItem(0);
    const QRect at = form->lvResult->visualItemRect(entry);
    QTest::mouseClick(form->lvResult->viewport(), Qt::LeftButton, {}, at.center());
    Settle();
    EXPECT_EQ(Lines().RecNo(), 1);

    form->RunAction(QStringLiteral("Void All"));
    Settle();
    EXPECT_EQ(form->lvResult->topLevelItemCount(), 0) << "a new sale starts with an empty list";
}

} // namespace
