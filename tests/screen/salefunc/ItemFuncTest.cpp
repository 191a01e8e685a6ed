// The item functions on the demo till (fixed clock 2026-12-14 10:00):
// purchase-with-purchase bands by amount, date and time, the mode switch,
// the tax exemptions with their rights, the zero-rated VAT of BIR mode and
// the batch entry of codes.
#include "support/LineDiscFixture.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "screen/ItemFunctions.h"
#include "support/OverrideAnswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ItemFunc : public LineDiscFixture {
protected:
    QString Rights() const override { return QStringLiteral("PURPUR\nEXMP12\nEXMP07"); }
    void SetUp() override {
        LineDiscFixture::SetUp();
        App("delete from MAS_PURCHASE_AMOUNT");
        screen->PwpActionEnabled = true;
    }
    void Band(const QString &code, double from, double to, const char *dateOn = "T",
              const char *dateFrom = "2026-12-01 00:00:00", const char *dateTo = "2026-12-31 00:00:00",
              const char *timeOn = "F", const QVariant &timeFrom = {}, const QVariant &timeTo = {}) {
        App("insert into MAS_PURCHASE_AMOUNT (M_CODE, M_PRICEFROM, M_PRICETO, M_DATEACTIVE, M_DATEFROM, M_DATETO, "
            "M_TIMEACTIVE, M_TIMEFROM, M_TIMETO) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {code, from, to, QString::fromLatin1(dateOn), QString::fromLatin1(dateFrom), QString::fromLatin1(dateTo),
             QString::fromLatin1(timeOn), timeFrom, timeTo});
    }
    // The status text last shown.
    QString Status() const { return view.statusTexts.isEmpty() ? QString() : view.statusTexts.last(); }
};

} // namespace

// A band's windows against the fixed clock (2026-12-14 10:00:00).
TEST_F(ItemFunc, BandWindowsByDateAndTime) {
    struct Case {
        const char *name, *dateOn, *dateFrom, *dateTo, *timeOn;
        QVariant timeFrom, timeTo;
        bool active;
    };
    const QVariant none;
    const std::vector<Case> cases = {
        {"date window holds today", "T", "2026-12-14 00:00:00", "2026-12-14 00:00:00", "F", none, none, true},
        {"date window ended yesterday", "T", "2026-12-01 00:00:00", "2026-12-13 23:59:59", "F", none, none, false},
        {"date window starts tomorrow", "T", "2026-12-15 00:00:00", "2026-12-31 00:00:00", "F", none, none, false},
        {"time window ends this second", "F", "2000-01-01 00:00:00", "2000-01-01 00:00:00", "T", "1899-12-30 09:00:00",
         "1899-12-30 10:00:00", true},
        {"time window starts a second late", "F", "2000-01-01 00:00:00", "2000-01-01 00:00:00", "T",
         "1899-12-30 10:00:01", "1899-12-30 11:00:00", false},
        {"both on, time outside", "T", "2026-12-01 00:00:00", "2026-12-31 00:00:00", "T", "1899-12-30 11:00:00",
         "1899-12-30 12:00:00", false},
        {"both on, both hold", "T", "2026-12-01 00:00:00", "2026-12-31 00:00:00", "T", "1899-12-30 08:00:00",
         "1899-12-30 18:00:00", true},
        {"neither window on", "F", "2026-12-01 00:00:00", "2026-12-31 00:00:00", "F", none, none, false},
    };
    for (const Case &c : cases) {
        App("delete from MAS_PURCHASE_AMOUNT");
        Band("B", 0, 999, c.dateOn, c.dateFrom, c.dateTo, c.timeOn, c.timeFrom, c.timeTo);
        TQuery q("qBand");
        q.DatabaseName = "dbGavApp";
        q.SetSQL("select * from MAS_PURCHASE_AMOUNT");
        q.Open();
        EXPECT_EQ(screen::IsPwpBandActive(q, Clock::Now()), c.active) << c.name;
    }
}

// The sale's net picks the band: 120 the first, 50 none.
TEST_F(ItemFunc, NetPicksTheBand) {
    Band("B100", 100, 199.99);
    Band("B200", 200, 299.99);
    RingAt(kBreadCode, 120.00);
    screen::PurchaseWithPurchase(*screen, true);
    EXPECT_EQ(screen->PwpCode, "B100");
    EXPECT_TRUE(screen->PwpActionChecked);
    EXPECT_EQ(Status(), "Enter PWP Item");
}

TEST_F(ItemFunc, NetBelowEveryBandIsRefused) {
    Band("B100", 100, 199.99);
    Band("B200", 200, 299.99);
    RingAt(kBreadCode, 50.00);
    EXPECT_TRUE(Aborted([&] { screen::PurchaseWithPurchase(*screen, true); }));
    EXPECT_EQ(script.Texts(), QStringList{"Amount Out Of Purchase With Purchase Range !"});
    EXPECT_FALSE(screen->PwpActionChecked);
}

// A band out of its date window is refused as not active.
TEST_F(ItemFunc, InactiveBandIsRefused) {
    Band("OLD", 0, 999, "T", "2026-12-01 00:00:00", "2026-12-13 00:00:00");
    RingAt(kBreadCode, 20.00);
    EXPECT_TRUE(Aborted([&] { screen::PurchaseWithPurchase(*screen, true); }));
    EXPECT_EQ(script.Texts(), QStringList{"Purchase With Purchase Promotion Not Active During This Date And Time !"});
    EXPECT_FALSE(screen->PwpActionChecked);
}

// Pressed again after an ordinary line, the mode ends and what was taken
// under it is emptied.
TEST_F(ItemFunc, SecondPressAfterAnOrdinaryLineEndsTheMode) {
    Band("B", 0, 999);
    RingAt(kBreadCode, 20.00);
    screen::PurchaseWithPurchase(*screen, true);
    ASSERT_TRUE(screen->PwpActionChecked);
    EXPECT_EQ(screen->PwpCode, "B");
    Sale().EnsureWithPurchaseTable();
    Sale().cdsWithPurchase.Append();
    Sale().cdsWithPurchase.FieldByName("M_CODE")->SetAsString("B");
    Sale().cdsWithPurchase.Post();

    screen::PurchaseWithPurchase(*screen, true);
    EXPECT_FALSE(screen->PwpActionChecked);
    EXPECT_EQ(Sale().cdsWithPurchase.RecordCount(), 0);
    EXPECT_EQ(Status(), "");
}

// Without PURPUR (and no override) the mode does not change.
TEST_F(ItemFunc, PwpNeedsItsRight) {
    Band("B", 0, 999);
    RingAt(kBreadCode, 20.00);
    SysSettings().Session.UserRights = QStringList{QStringLiteral("EXMP12")};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { screen::PurchaseWithPurchase(*screen, true); }));
    EXPECT_FALSE(screen->PwpActionChecked);
    // Called by another routine, it asks for nothing.
    screen::PurchaseWithPurchase(*screen, false);
    EXPECT_TRUE(screen->PwpActionChecked);
}

// An exemption on an empty sale marks it for the lines to come; a refused
// right marks nothing; the reset asks for no right.
TEST_F(ItemFunc, TaxExemptMarksAndReset) {
    TdmFCustomer::TaxMode = 1;
    screen::TaxExempt(*screen, 12, true);
    EXPECT_EQ(Sale().TaxExemptAction, 12);

    SysSettings().Session.UserRights = QStringList{QStringLiteral("PURPUR")};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { screen::TaxExempt(*screen, 13, true); }));
    EXPECT_EQ(Sale().TaxExemptAction, 12);

    screen::ResetTaxExempt(*screen);
    EXPECT_EQ(Sale().TaxExemptAction, 0);
    EXPECT_EQ(screen::TaxExemptActionOf(7).RightCode, "EXMP07");
    EXPECT_EQ(screen::TaxExemptActionOf(23).Caption, "Tax Exempt 2,3");
}

// Zero-rated VAT: nothing outside BIR mode; refused after SC or PWD; asked,
// then guarded by EXMP07.
TEST_F(ItemFunc, VatZeroRatedRules) {
    Ring(kWaterCode);
    screen::VatZeroRated(*screen, true);
    EXPECT_TRUE(script.Texts().isEmpty());

    Sale().Settings.EnableBir = true;
    struct Case {
        const char *mark;
        QString message;
    };
    for (const Case &c :
         {Case{"SC", "Sales already given to Senior Citizen !"}, Case{"PWD", "Sales already given to PWD !"}}) {
        screen->Settings.AllowEitherOscaOrPwdDiscount = false;
        screen->ReceiptCopyMark = QString::fromLatin1(c.mark);
        script.Clear();
        screen::VatZeroRated(*screen, true);
        EXPECT_EQ(script.Texts(), QStringList{c.message}) << c.mark;
    }
    screen->ReceiptCopyMark.clear();
    script.Clear();
    script.QueueButton(ui::mbNo);
    screen::VatZeroRated(*screen, true);
    EXPECT_EQ(script.Texts(), QStringList{"Zero-Rate for Diplomat ?"});
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(9, 1), "0");

    SysSettings().Session.UserRights = QStringList{QStringLiteral("PURPUR")};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    script.QueueButton(ui::mbYes);
    EXPECT_TRUE(Aborted([&] { screen::VatZeroRated(*screen, true); }));
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(9, 1), "0");

    SysSettings().Session.UserRights = QStringList{Rights()};
    script.QueueButton(ui::mbYes);
    screen::VatZeroRated(*screen, true);
    GoToLine(1);
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(9, 1), "1");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_TAXABLEAMT1"), 0);
}

// Batch items go through the code field's Enter, an unknown code is met as
// typed; a missing file is reported.
TEST_F(ItemFunc, BatchItemsThroughTheCodeEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BatchItem.Txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString(kWaterCode + "\r\n2*" + kBreadCode + "\r\n").toLatin1());
    f.close();
    screen::BatchItems(*screen, path);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    GoToLine(2);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_QTY"), 2);
    EXPECT_EQ(entry, "");

    script.Clear();
    EXPECT_TRUE(Aborted([&] { screen::BatchItems(*screen, dir.filePath("none.txt")); }));
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_TRUE(script.Texts()[0].startsWith("Cannot open file")) << Messages().toStdString();
}
