// The card swipe screen shown offscreen and fed as a keyboard-wedge reader
// feeds it: each track typed key by key and ended with Enter. The settings
// come from a Kelv.ini written for the test.
#include "support/ScreenFormFixture.h"
#include "support/TempDir.h"
#include "payment/forms/frm_CardSwipe.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Step = ModalAnswer<TfrmSwipeCard>::Step;

// Three fields parted by ^: the number after the leading B, the holder padded with blanks, and the
// expiry as year then month. The tests below expect 2612 to come out as 12/26 and the holder as
// LEE/ANN without its padding.
const QString kTrack1 = QStringLiteral("B4111111111111111^LEE/ANN   ^26121010000");
// The same card as kTrack1 in the track 2 layout, so that a reader sending both tracks describes
// one card.
const QString kTrack2 = QStringLiteral(";4111111111111111=26121010000?");
// Must stay equal to the number inside kTrack1. If the two drift apart, the searches for it in the
// shown texts pass without proving anything.
const QString kWholeNumber = QStringLiteral("4111111111111111");

class CardSwipeForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The expiry tests depend on this date: 2612 lies ahead of 15 June 2026 and 2605 lies
        // behind it. On the real clock the outcomes would change with time.
        Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        // Settings() overwrites the global ini pointer, so the previous object has to be moved out
        // first or it would be destroyed.
        m_saved = std::move(SysSettings().Paths.KelvIniFile);
        Settings(1, true, true);
    }
    void TearDown() override {
        // The assignment destroys the test's ini object while m_dir still exists, since members go
        // only after TearDown.
        SysSettings().Paths.KelvIniFile = std::move(m_saved);
        Clock::Set(QDateTime());
    }

    // Builds a new ini object on the same file name, so a second call within a test changes the
    // values. The tests call it before they create the form that should see the new values.
    void Settings(int tracks, bool checkType, bool checkDate) {
        const QString hw = QStringLiteral("HARDWARE SETTING");
        TempDir &d = m_dir;
        SysSettings().Paths.KelvIniFile = std::make_unique<TIniFile>(d.File(QStringLiteral("Kelv.ini")));
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("Check CreditCard Type"),
                                                     checkType ? "1" : "0");
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("Check CreditCard Date"),
                                                     checkDate ? "1" : "0");
        // The number of Enter-ended tracks the form waits for: with 1 the first Enter decides,
        // with 2 the form stays open after the first.
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("Credit Card Track No"),
                                                     QString::number(tracks));
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("CREDIT CARD PREFIX NO."), QStringLiteral("1"));
        // Width and height give the 800 x 600 form size that the first test checks.
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("SCREEN_RESOLUTION_WIDTH"), QStringLiteral("800"));
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("SCREEN_RESOLUTION_HEIGHT"), QStringLiteral("600"));
    }

    // The reader: the track key by key, then Enter.
    static void Swipe(TfrmSwipeCard &form, const QString &track) {
        QTest::keyClicks(form.edtInput, track);
        QTest::keyClick(form.edtInput, Qt::Key_Return);
    }
    // The track is captured by copy because the step runs later, from within the modal call.
    static Step Swiped(const QString &track) {
        return [track](TfrmSwipeCard &form) { Swipe(form, track); };
    }

    // Every text the screen shows.
    static QStringList ShownTexts(const QWidget &form) {
        // For a box that hides its content, displayText() gives the characters drawn, while text()
        // would give the real content. findChildren also returns hidden widgets, so the search
        // covers more than what is visible at the moment.
        QStringList texts;
        for (const QLineEdit *e : form.findChildren<QLineEdit *>())
            if (e->echoMode() == QLineEdit::Normal)
                texts << e->text();
            else
                texts << e->displayText();
        for (const QLabel *l : form.findChildren<QLabel *>()) texts << l->text();
        return texts;
    }

private:
    TempDir m_dir;
    std::unique_ptr<TIniFile> m_saved;
};

TEST_F(CardSwipeForm, TypedTrackClosesWithTheMaskedCard) {
    TfrmSwipeCard form;
    form.show();
    EXPECT_EQ(form.LabelBG->text(), QStringLiteral("Swipe In Your Credit Card"));
    EXPECT_EQ(form.size(), QSize(800, 600));
    Swipe(form, kTrack1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    // The first six and last four digits stay and the six between become stars: 411111, ******,
    // 1111.
    EXPECT_EQ(form.edtCardno->text(), QStringLiteral("411111******1111"));
    EXPECT_EQ(form.edtName->text(), QStringLiteral("LEE/ANN"));
    EXPECT_EQ(form.edtExpDate->text(), QStringLiteral("12/26"));
    EXPECT_EQ(form.LabelBG->text(), QStringLiteral("Visa"));
    // The card record kept by the form is masked too, not just the box.
    EXPECT_EQ(form.Swipe().Card().Number, QStringLiteral("411111******1111"));
    for (const QString &text : ShownTexts(form))
        EXPECT_FALSE(text.contains(kWholeNumber)) << "the screen shows the whole number: " << text.toStdString();
}

TEST_F(CardSwipeForm, NumberBeingTypedIsNeverShown) {
    TfrmSwipeCard form;
    form.show();
    QTest::keyClicks(form.edtInput, kTrack1);
    // Proves that the box really holds the track; without this the search below would also pass on
    // an empty box.
    EXPECT_EQ(form.edtInput->text(), kTrack1);
    for (const QString &text : ShownTexts(form)) EXPECT_FALSE(text.contains(kWholeNumber)) << text.toStdString();
}

TEST_F(CardSwipeForm, TwoTrackReaderWaitsForTheSecondEnter) {
    Settings(2, true, true);
    TfrmSwipeCard form;
    form.show();
    Swipe(form, kTrack1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.edtInput->text().isEmpty()) << "track 2 must not be typed after track 1";
    EXPECT_TRUE(form.edtCardno->text().isEmpty());
    // The second Enter completes the read, and the card shown is the one both tracks carry.
    Swipe(form, kTrack2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.edtCardno->text(), QStringLiteral("411111******1111"));
}

TEST_F(CardSwipeForm, InvalidCardWaitsForTheNextSwipe) {
    TfrmSwipeCard form;
    form.show();
    // The last digit is 2 instead of 1, which makes the Luhn sum 31 rather than 30 and so no
    // multiple of ten.
    Swipe(form, QStringLiteral("B4111111111111112^LEE/ANN^2612"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.LabelBG->text(), QStringLiteral("InValid Card"));
    // An emptied, enabled box lets the next swipe start afresh instead of being appended to the
    // refused track.
    EXPECT_TRUE(form.edtInput->text().isEmpty());
    EXPECT_TRUE(form.edtInput->isEnabled());
    EXPECT_TRUE(form.edtCardno->text().isEmpty());
    Swipe(form, kTrack1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(CardSwipeForm, ExpiredCardIsRefusedOnlyWhenTheDateIsChecked) {
    // 2605 is May 2026, the month before the fixed clock.
    const QString expired = QStringLiteral("B4111111111111111^LEE/ANN^2605");
    {
        // The inner scope destroys the first form before Settings() replaces the ini object.
        TfrmSwipeCard form;
        form.show();
        Swipe(form, expired);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.LabelBG->text(), QStringLiteral("Card Expired"));
    }
    Settings(1, true, false);
    TfrmSwipeCard form;
    form.show();
    Swipe(form, expired);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.edtExpDate->text(), QStringLiteral("05/26"));
}

TEST_F(CardSwipeForm, PressOnADisplayFieldPutsTheFocusBackToTheInput) {
    TfrmSwipeCard form;
    form.show();
    // hasFocus() is true only inside the active window, so the form is activated by hand.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.edtCardno->isReadOnly());
    EXPECT_EQ(form.edtCardno->contextMenuPolicy(), Qt::NoContextMenu);
    // Takes the focus away first, so that the final check can pass only if the click brought it
    // back.
    form.edtInput->clearFocus();
    QTest::mouseClick(form.edtName, Qt::LeftButton);
    EXPECT_TRUE(form.edtInput->hasFocus());
}

TEST_F(CardSwipeForm, SwipeCreditCardHandsBackTheMaskedCardAndExpiry) {
    // Has to exist before SwipeCreditCard is called, because that call returns only once the form
    // has been answered.
    ModalAnswer<TfrmSwipeCard> answer(Swiped(kTrack1));
    QString expiry;
    const std::optional<payment::TCardRead> card = SwipeCreditCard(&expiry);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(answer.closedLeftOver);
    // Stops here on an empty result, since the lines below dereference the optional.
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->Number, QStringLiteral("411111******1111"));
    EXPECT_EQ(card->Holder, QStringLiteral("LEE/ANN"));
    EXPECT_EQ(card->TypeLabel, QStringLiteral("Visa"));
    EXPECT_EQ(expiry, QStringLiteral("12/26"));
}

TEST_F(CardSwipeForm, EscapeAndCancelKeyGiveNoCard) {
    const std::vector<Step> ways = {
        [](TfrmSwipeCard &form) { QTest::keyClick(form.edtInput, Qt::Key_Escape); },
        [](TfrmSwipeCard &form) { QTest::mouseClick(form.PanelH2, Qt::LeftButton); },
    };
    for (const Step &way : ways) {
        // Half a swipe typed before the cashier gives up.
        ModalAnswer<TfrmSwipeCard> answer(std::vector<Step>{
            [](TfrmSwipeCard &form) { QTest::keyClicks(form.edtInput, QStringLiteral("B41111")); }, way});
        // Filled beforehand to show that giving up clears the caller's expiry rather than leaving
        // the old text.
        QString expiry = QStringLiteral("left over");
        EXPECT_FALSE(SwipeCreditCard(&expiry).has_value());
        EXPECT_TRUE(expiry.isEmpty());
        EXPECT_EQ(answer.shown, 1);
        EXPECT_FALSE(answer.closedLeftOver);
    }
}

} // namespace
