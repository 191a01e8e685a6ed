// What the screen shows while an entry of the code field is worked on: the
// customer display blanked at the Enter, Tender off, the progress window and
// the busy label up for as long as the entry runs and down again however it
// ends; and which entries never get that far.
#include "support/ScreenLogicFixture.h"
#include "platform/Errors.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenCodeEntry.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50

// The screen's widgets with the busy marks kept as the screen sets them.
class TBusyView : public TTestScreenView {
public:
    using TTestScreenView::TTestScreenView;
    void ShowBusyLabel(const QString &text) override {
        busyLabel = text;
        busyLog << text;
    }
    void SetTenderEnabled(bool on) override { tenderLog << on; }
    void ToggleMenuBar() override { ++menuToggles; }

    QStringList busyLog;
    QList<bool> tenderLog;
    int menuToggles = 0;
};

// How the screen looked while the item step ran.
struct TSeen {
    QString busyLabel, progress;
    bool tenderEnabled = true;
    bool taken = false;
};

// No promotion; the offer balance, recalculated right after the item step,
// records the screen as it is then, and fails when the test says so.
class TWatchingPromotions : public screen::TNullSalesScreenPromotions {
public:
    std::function<void()> onRecalc;
    void RecalcOfferBalance() override {
        if (onRecalc) onRecalc();
    }
};

class CodeEntryPass : public ScreenLogicFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGO"); }
    void SetUp() override {
        ScreenLogicFixture::SetUp();
        // The view is the fixture's; this one records the busy marks.
        screen = std::make_unique<screen::TSalesScreen>(*till->sale, settings, busyView, Promotions());
        watching.onRecalc = [this] {
            seen.taken = true;
            seen.busyLabel = busyView.BusyLabelText();
            seen.progress = busyView.progressTexts.isEmpty() ? QString() : busyView.progressTexts.last();
            seen.tenderEnabled = screen->TenderEnabled;
        };
    }
    screen::ISalesScreenPromotions &Promotions() override { return watching; }

    // The text in the code field, then the Enter key as the field gives it.
    void Key(const QString &text, int key = screen::KeyEnter) {
        entry = text;
        screen->EntryKey(key);
    }
    // Every busy mark is down again.
    void ExpectIdle() {
        EXPECT_EQ(busyView.BusyLabelText(), QString());
        EXPECT_EQ(screen->BusyLabel, QString());
        ASSERT_FALSE(busyView.progressTexts.isEmpty());
        EXPECT_EQ(busyView.progressTexts.last(), QString());
        EXPECT_TRUE(screen->TenderEnabled);
        ASSERT_FALSE(busyView.tenderLog.isEmpty());
        EXPECT_TRUE(busyView.tenderLog.last());
    }

    TBusyView busyView{entry};
    TWatchingPromotions watching;
    TSeen seen;
};

TEST_F(CodeEntryPass, AnItemIsRungUpWithTheScreenBusyAndFreedAfterwards) {
    Key(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ASSERT_TRUE(seen.taken);
    EXPECT_EQ(seen.busyLabel, QStringLiteral("Get Data ..."));
    EXPECT_EQ(seen.progress, QStringLiteral("... Search in progress ..."));
    EXPECT_FALSE(seen.tenderEnabled);
    ExpectIdle();
    EXPECT_EQ(busyView.busyLog, (QStringList{QStringLiteral("Get Data ..."), QString()}));
    // The display went blank at the Enter and shows the new line at the end.
    ASSERT_GE(busyView.displayLines.size(), 2u);
    EXPECT_EQ(busyView.displayLines.front(), screen::TDisplayLines{});
    EXPECT_TRUE(busyView.displayLines.back().line1.contains(Lines().FieldByName("SDTL_SHORTDESC")->AsString()))
        << busyView.displayLines.back().line1.toStdString();
}

TEST_F(CodeEntryPass, AFailingItemStepStillFreesTheScreen) {
    watching.onRecalc = [] { throw EPosError(QStringLiteral("offers unreachable")); };
    EXPECT_THROW(Key(kWater), EPosError);
    ExpectIdle();
    // The next entry is taken again.
    watching.onRecalc = nullptr;
    Key(kWater);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
}

// Entries that end before they are taken up show nothing busy; a refused
// quantity is found only once the entry is taken up.
struct PassCase {
    const char *name;
    const char *entry;
    bool orderLine;
    bool busy;
    const char *message;
};

class CodeEntryPasses : public CodeEntryPass, public ::testing::WithParamInterface<PassCase> {};

TEST_P(CodeEntryPasses, ShowTheScreenBusyOnlyForAnEntryTakenUp) {
    const PassCase &c = GetParam();
    if (c.orderLine) {
        settings.EnableOrderPurchase = true;
        screen = std::make_unique<screen::TSalesScreen>(*till->sale, settings, busyView, Promotions());
        Key(kWater);
        Lines().Edit();
        Lines().FieldByName("SDTL_STATUSDESC")->SetAsString(QStringLiteral("ORD0001"));
        Lines().Post();
        busyView.busyLog.clear();
        busyView.displayLines.clear();
        script.Clear();
    }
    Key(QString::fromLatin1(c.entry));
    EXPECT_EQ(!busyView.busyLog.isEmpty(), c.busy);
    if (c.busy) ExpectIdle();
    EXPECT_EQ(script.LastText(), QString::fromLatin1(c.message)) << Messages().toStdString();
    ASSERT_FALSE(busyView.displayLines.empty());
    EXPECT_EQ(busyView.displayLines.front(), screen::TDisplayLines{});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CodeEntryPasses,
    ::testing::Values(PassCase{"Blank", "   ", false, false, ""}, PassCase{"MenuWord", "showmemenu", false, false, ""},
                      PassCase{"OnAnOrderLine", "9555000010029", true, false,
                               "Inserting item not allowed for the order !"},
                      PassCase{"ZeroQuantity", "0*9555000010029", false, true, "Invalid Quantity !"}),
    [](const ::testing::TestParamInfo<PassCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(CodeEntryPass, TheMenuWordTogglesTheMenuBarEachTime) {
    Key(QStringLiteral("ShowMeMenu"));
    EXPECT_EQ(busyView.menuToggles, 1);
    EXPECT_EQ(entry, QString());
    Key(QStringLiteral("SHOWMEMENU"));
    EXPECT_EQ(busyView.menuToggles, 2);
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(CodeEntryPass, NoKeyIsTakenWhileTenderIsOff) {
    screen->TenderEnabled = false;
    Key(kWater);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(busyView.displayLines.empty());
    EXPECT_TRUE(busyView.busyLog.isEmpty());
    EXPECT_EQ(entry, kWater);
}

// The sales-discount prefix is the keyboard layout's: on the touch layout a
// code that starts with it is looked up as any other.
TEST_F(CodeEntryPass, TheDiscountPrefixIsNotTestedOnTheTouchLayout) {
    const QString code = QStringLiteral("00123");
    Key(code);
    EXPECT_FALSE(script.Texts().join(QLatin1Char('|')).contains(QStringLiteral("Not Found")))
        << Messages().toStdString();
    EXPECT_EQ(entry, QString());

    screen->TouchLayout = true;
    Key(code);
    EXPECT_TRUE(script.Texts().join(QLatin1Char('|')).contains(QStringLiteral("Not Found")))
        << Messages().toStdString();
    EXPECT_EQ(Lines().RecordCount(), 0);
}

} // namespace
