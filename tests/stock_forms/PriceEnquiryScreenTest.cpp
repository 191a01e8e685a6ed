// The price checker on screen: opened by the sales screen's touch code
// 0702 it shows the demo green tea's price, offer and photo, returns to the
// idle message once the clock has moved on, and Esc clears, then closes.
// On its own: the not-found lines, the foreign line, the touch panels, the
// clock and the sizes it takes from the sales screen.
#include "StockFormsFixture.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "stock/forms/dlg_PriceEnq.h"
#include "support/ScreenFormFixture.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

const char *const kTea = "9555000013013"; // the demo's green tea, 4.50, 3.90 on offer

// These two read the palette, not painted pixels, so they hold only while the dialog sets its
// colours through WindowText and Window.
QColor TextColour(const QLabel *label) { return label->palette().color(QPalette::WindowText); }
QColor Backing(const QWidget *panel) { return panel->palette().color(QPalette::Window); }

// Types like a scanner, ending in Enter. The keys are added to what the field already holds, so it
// should be empty before the call.
void ScanInto(TdlgPriceEnq &dlg, const QString &code) {
    QTest::keyClicks(dlg.edtCode, code);
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    QApplication::processEvents();
}

// ---------------------------------------------------------------- through the sales screen

class PriceEnquiryFromSalesScreen : public ScreenFormFixture {
protected:
    void BeforeForm() override {
        // Written before the form exists, so that the checker opened from it shows "$ 3.90". The
        // tests further down do not set it and get " 3.90", with the separating blank alone.
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), S("$"));
    }
};

TEST_F(PriceEnquiryFromSalesScreen, TouchCode0702ShowsTheScannedItemThenTheIdleMessageAndEscClearsThenCloses) {
    QString idle, desc, code, price, leftAfterEsc;
    // Each flag starts at the opposite of what is expected below, so a step that never ran fails
    // the test.
    bool photoShown = false, errorShown = true, idleAgain = false, photoAfterIdle = true, openAfterFirstEsc = false;
    QColor photoPixel;
    // The steps run in turn while the checker is open. They only store what they see in the
    // locals, which are checked once it has closed; the scan is made in one step and read in the
    // next.
    ModalAnswer<TdlgPriceEnq> answer(std::vector<ModalAnswer<TdlgPriceEnq>::Step>{
        [&](TdlgPriceEnq &dlg) {
            idle = dlg.lblDesc->text();
            ScanInto(dlg, S(kTea));
        },
        [&](TdlgPriceEnq &dlg) {
            desc = dlg.lblDesc->text();
            code = dlg.lblCode->text();
            price = dlg.lblPrice->text();
            errorShown = dlg.imgError->isVisible();
            photoShown = dlg.pnlPhoto->isVisible();
            // Without a picture photoPixel stays an invalid colour, which fails the comparison
            // below instead of reading from an empty image.
            if (!dlg.imgPhoto->pixmap().isNull()) photoPixel = dlg.imgPhoto->pixmap().toImage().pixelColor(4, 4);
            // Eleven seconds on the clock service's ticks, and the reset
            // timer's next beat finds them.
            Clock::SetTicks(Clock::Ticks());
            Clock::AdvanceTicks(11000);
            // The ticks are moved by hand but the reset timer beats in real time, hence a real
            // wait of up to five seconds.
            idleAgain = QTest::qWaitFor([&dlg] { return dlg.lblDesc->text() == S("Welcome to GAVO"); }, 5000);
            photoAfterIdle = dlg.pnlPhoto->isVisible();
        },
        [&](TdlgPriceEnq &dlg) {
            QTest::keyClicks(dlg.edtCode, S("12AB"));
            QTest::keyClick(dlg.edtCode, Qt::Key_Escape);
            leftAfterEsc = dlg.edtCode->text();
            openAfterFirstEsc = dlg.isVisible();
        },
        [&](TdlgPriceEnq &dlg) { QTest::keyClick(dlg.edtCode, Qt::Key_Escape); },
    });
    form->execFunction(S("0702"));
    Settle();

    EXPECT_EQ(answer.shown, 1) << Messages().toStdString();
    EXPECT_FALSE(answer.closedLeftOver) << "the second Esc closes the checker";
    EXPECT_EQ(idle, S("Welcome to GAVO"));
    EXPECT_EQ(desc, S("GREEN TEA 25 TEA BAGS"));
    EXPECT_EQ(code, S(kTea));
    EXPECT_EQ(price, S("$ 3.90")) << "the dated offer of the demo clock's day";
    EXPECT_FALSE(errorShown);
    EXPECT_TRUE(photoShown);
    EXPECT_EQ(photoPixel, QColor(0x2e, 0x8b, 0x57)) << "the demo's green picture";
    EXPECT_TRUE(idleAgain);
    EXPECT_FALSE(photoAfterIdle);
    EXPECT_TRUE(leftAfterEsc.isEmpty());
    EXPECT_TRUE(openAfterFirstEsc);
    EXPECT_TRUE(script.Texts().filter(S("not available")).isEmpty()) << Messages().toStdString();
}

// ---------------------------------------------------------------- on its own

class PriceEnquiryScreen : public StockFormsFixture {
public:
    // Opens the checker without a sales screen: the settings come from the demo till, but the
    // foreign currency code, price level and window size are fixed here so that the texts and
    // widths below are known. The caller owns the dialog, and it is gone when the pointer is.
    std::unique_ptr<TdlgPriceEnq> Open(bool multiCurrency = false) {
        TPriceEnquirySettings settings = ReadPriceEnquirySettings(*till.be, *till.su);
        settings.ForeignCurrencyCode = S("RIEL");
        TPriceEnquirySale sale;
        sale.PriceLevel = S("1");
        sale.MultiCurrencyChange = multiCurrency;
        auto dlg = std::make_unique<TdlgPriceEnq>(till.be->dbGavAppData, settings, sale, QSize(1000, 700));
        dlg->show();
        QApplication::processEvents();
        return dlg;
    }
};

TEST_F(PriceEnquiryScreen, AnUnknownCodeShowsTheNotFoundLinesInYellowAndTheFieldIsReadyAgain) {
    auto dlg = Open();
    // The reset timer runs only while an answer is shown: a not-found answer starts it as well,
    // and the return to the idle message stops it.
    EXPECT_FALSE(dlg->tmReset->isActive()) << "stopped at start";
    ScanInto(*dlg, S("NOSUCHCODE"));
    EXPECT_EQ(dlg->lblDesc->text(), S("Item Code Not Found (or in-active) !"));
    EXPECT_EQ(dlg->lblCode->text(), S("NOSUCHCODE"));
    EXPECT_EQ(TextColour(dlg->lblDesc), QColor(Qt::yellow));
    EXPECT_EQ(TextColour(dlg->lblCode), QColor(Qt::yellow));
    EXPECT_TRUE(dlg->imgError->isVisible());
    EXPECT_TRUE(dlg->lblPrice->text().isEmpty());
    EXPECT_FALSE(dlg->pnlPhoto->isVisible());
    EXPECT_TRUE(dlg->edtCode->text().isEmpty());
    EXPECT_TRUE(dlg->tmReset->isActive());

    // The next answer puts the lines back in white.
    ScanInto(*dlg, S(kTea));
    EXPECT_EQ(TextColour(dlg->lblDesc), QColor(Qt::white));
    EXPECT_FALSE(dlg->imgError->isVisible());
    EXPECT_EQ(dlg->lblPrice->text(), S(" 3.90"));
}

TEST_F(PriceEnquiryScreen, TheAnswerStaysTenSecondsAndTheIdleMessageComesAtTheEleventh) {
    auto dlg = Open();
    // Set before the scan, so that the answer is stamped at 100000. At 110000 it is 10000 old and
    // stays; at 111000 it is 11000 old and goes.
    Clock::SetTicks(100000);
    ScanInto(*dlg, S(kTea));
    Clock::AdvanceTicks(10000);
    // Without a real beat in this wait the next check would prove nothing, as the timer would not
    // yet have compared the ticks.
    QTest::qWait(1300); // a beat of the reset timer
    EXPECT_EQ(dlg->lblDesc->text(), S("GREEN TEA 25 TEA BAGS"));
    Clock::AdvanceTicks(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->lblDesc->text() == S("Welcome to GAVO"); }, 5000));
    EXPECT_TRUE(dlg->lblCode->text().isEmpty());
    EXPECT_TRUE(dlg->lblPrice->text().isEmpty());
    EXPECT_FALSE(dlg->pnlPhoto->isVisible());
    EXPECT_FALSE(dlg->tmReset->isActive());
}

TEST_F(PriceEnquiryScreen, TheForeignLineIsThereOnlyWithMultiCurrencyChange) {
    auto plain = Open(false);
    ScanInto(*plain, S(kTea));
    EXPECT_FALSE(plain->lblForeign->isVisible());

    auto multi = Open(true);
    // The line is visible but empty before the first scan, so its visibility follows the setting
    // and not the answer.
    EXPECT_TRUE(multi->lblForeign->isVisible());
    EXPECT_TRUE(multi->lblForeign->text().isEmpty());
    ScanInto(*multi, S(kTea));
    EXPECT_EQ(multi->lblForeign->text(), S("RIEL 3900.00")) << "3.90 times the demo's 1000 riel";
}

TEST_F(PriceEnquiryScreen, EscClearsTheFieldThenClosesAndBlanksAloneCountAsEmpty) {
    auto dlg = Open();
    QTest::keyClicks(dlg->edtCode, S("ABC"));
    QTest::keyClick(dlg->edtCode, Qt::Key_Escape);
    EXPECT_TRUE(dlg->edtCode->text().isEmpty());
    EXPECT_TRUE(dlg->isVisible());
    // Three blanks are treated as an empty field, so one Esc is enough to close here, where "ABC"
    // needed a first one to clear it.
    QTest::keyClicks(dlg->edtCode, S("   "));
    QTest::keyClick(dlg->edtCode, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(PriceEnquiryScreen, TheTouchPanelsTurnWhileHeldAndActOnRelease) {
    auto dlg = Open();
    // Set without Enter, so the answer below can only come from the panel.
    dlg->edtCode->setText(S(kTea));
    // The press lands on the label but the colour is read from the panel behind it: the label has
    // to pass its mouse events on. White means held, and navy is back on release.
    QTest::mousePress(dlg->lblOk, Qt::LeftButton);
    EXPECT_EQ(Backing(dlg->pnlOk), QColor(Qt::white));
    QTest::mouseRelease(dlg->lblOk, Qt::LeftButton);
    EXPECT_EQ(Backing(dlg->pnlOk), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(dlg->lblDesc->text(), S("GREEN TEA 25 TEA BAGS"));
    EXPECT_TRUE(dlg->edtCode->text().isEmpty());

    // This time the panel itself is clicked and not its label, so both have to react.
    QTest::mouseClick(dlg->pnlCancel, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(PriceEnquiryScreen, TheClockAndTheLevelStandAtTheFootAndThePanelsTakeTheScreensWidth) {
    auto dlg = Open();
    EXPECT_TRUE(dlg->lblClock->text().isEmpty()) << "cleared until the first beat";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->lblClock->text().isEmpty(); }, 3000));
    // The full time can be compared because the demo clock stands still: seconds spent waiting for
    // the beat do not show.
    EXPECT_EQ(dlg->lblClock->text(), S("10-Mar-2026 10:15:00 AM"));
    EXPECT_EQ(dlg->lblPriceLvl->text(), S("1 Price Lvl"));

    EXPECT_EQ(dlg->size(), QSize(1000, 700));
    // The widths are worked out from the 1000 passed in by Open(): 984 for the panels, 980 for the
    // heading text and 984 - 8 = 976 for the field.
    EXPECT_EQ(dlg->pnlHeading->width(), 1000 - 16);
    EXPECT_EQ(dlg->lblHeading->width(), 1000 - 20);
    EXPECT_EQ(dlg->lblHeading->text(), S("Scan Item Code Here"));
    EXPECT_EQ(dlg->pnlCode->width(), 1000 - 16);
    EXPECT_EQ(dlg->edtCode->width(), dlg->pnlCode->width() - 8);
    // The photo's left edge lies 176 in from the right edge of the code panel, that is at
    // pnlCode->x() + 984 - 176 = pnlCode->x() + 808, so it moves with the width.
    EXPECT_EQ(dlg->pnlCode->x() + dlg->pnlCode->width() - dlg->pnlPhoto->x(), 176);
}

} // namespace
