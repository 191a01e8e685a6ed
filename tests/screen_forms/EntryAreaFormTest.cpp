// The sales screen's code field as the cashier meets it: the pole asks for
// the code each time the field is entered (not the first time, and not over
// the change of a sale just paid), the initial sales remark, the menu word,
// the busy label's double click, the click in the line grid and the photo
// picture beside the code field.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kBread = QStringLiteral("9555000010029"); // 3.20

class EntryArea : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    void BeforeForm() override { PoleToFile(); }
    bool FormAtSetUp() const override { return false; }

    void Show() {
        MakeForm();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Settle();
    }
    // The cashier leaves the code field for the line grid and comes back.
    void ReEnter() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Grid()->setFocus(Qt::TabFocusReason);
        Settle();
        form->EntryField()->setFocus(Qt::TabFocusReason);
        Settle();
    }
    // The pole's two lines of 20 characters as they stand now.
    QString PoleNow() const { return Pole().right(40); }
    // The prompt as the pole got it last: "Enter " and the search label,
    // over a line of one blank.
    QString Prompt() const {
        return (QStringLiteral("Enter ") + form->lblSearch->text()).leftJustified(20, QLatin1Char(' '), true) +
               QLatin1Char(' ');
    }
    bool Prompted() const { return Pole().endsWith(Prompt()); }
};

TEST_F(EntryArea, ThePoleAsksForTheCodeFromTheSecondEntryOn) {
    Show();
    ASSERT_TRUE(form->EntryField()->hasFocus());
    EXPECT_FALSE(Pole().contains(QStringLiteral("Enter "))) << "the first entry leaves the greeting";
    QTest::keyClicks(form->EntryField(), QStringLiteral("12"));
    ReEnter();
    EXPECT_TRUE(Prompted()) << Pole().toStdString();
    EXPECT_EQ(form->EntryField()->text(), QString()) << "an entered code field starts empty";
}

TEST_F(EntryArea, TheChangeOfAPaidSaleStaysOnThePoleUntilTheFieldIsEnteredAgain) {
    Show();
    Scan(kBread);
    ModalAnswer<TfrmPaymtClose> tender([](TfrmPaymtClose &d) {
        for (const char k : {'5', '0', '0'}) QTest::keyClick(d.lbPayment, k);
        QTest::keyClick(d.lbPayment, Qt::Key_Return);
    });
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(tender.Ran());
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();
    const QString change = PoleNow();
    ASSERT_TRUE(change.startsWith(QStringLiteral("Tendered"))) << change.toStdString();
    ReEnter();
    EXPECT_EQ(PoleNow(), change);
    ReEnter();
    EXPECT_TRUE(Prompted()) << Pole().toStdString();
}

TEST_F(EntryArea, TheInitialRemarkIsAskedOnEnteringTheFieldOfAnEmptySale) {
    SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                 QStringLiteral("USE INITIAL SALES REMARK"), QStringLiteral("1"));
    ModalAnswer<TfrmDeposit> remark([](TfrmDeposit &d) {
        d.edRemark1->setText(QStringLiteral("TABLE 7"));
        d.OkClicked();
    });
    Show();
    Settle();
    EXPECT_EQ(remark.shown, 1) << "asked once: the screen coming back is no new entry";
    EXPECT_FALSE(remark.closedLeftOver);
    EXPECT_EQ(Header().FieldByName("SALES_REMARK1")->AsString(), QStringLiteral("TABLE 7"));

    // With a line on the sale the field is entered without a remark.
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ReEnter();
    Settle();
    EXPECT_EQ(remark.shown, 1);
}

TEST_F(EntryArea, NoRemarkIsAskedWithoutTheSetting) {
    ModalAnswer<TfrmDeposit> remark;
    Show();
    ReEnter();
    EXPECT_FALSE(remark.Ran());
}

TEST_F(EntryArea, TheMenuWordShowsAndHidesTheMenuBar) {
    Show();
    QMenuBar *menu = form->findChild<QMenuBar *>();
    ASSERT_NE(menu, nullptr);
    const bool before = menu->isVisible();
    Type(QStringLiteral("showmemenu"));
    EXPECT_NE(menu->isVisible(), before);
    EXPECT_EQ(form->EntryField()->text(), QString());
    Type(QStringLiteral("SHOWMEMENU"));
    EXPECT_EQ(menu->isVisible(), before);
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(EntryArea, TheBusyLabelIsEmptyWhenIdleAndADoubleClickEmptiesIt) {
    Show();
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(form->LabelErr->text(), QString());
    EXPECT_TRUE(form->Action(QStringLiteral("Tender"))->isEnabled());
    form->LabelErr->setText(QStringLiteral("Get Data ..."));
    form->Screen().BusyLabel = QStringLiteral("Get Data ...");
    QTest::mouseDClick(form->LabelErr, Qt::LeftButton);
    EXPECT_EQ(form->LabelErr->text(), QString());
    EXPECT_EQ(form->Screen().BusyLabel, QString());
}

TEST_F(EntryArea, AClickInTheLineGridGoesBackToTheCodeField) {
    Show();
    Scan(kBread);
    QTableView *grid = form->Grid();
    grid->setFocus(Qt::TabFocusReason);
    Settle();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    Settle();
    EXPECT_TRUE(form->EntryField()->hasFocus());
    EXPECT_TRUE(Prompted()) << Pole().toStdString();
}

// The photo picture beside the code field hides the item photo panel and
// shows it again; the cashier stays in the code field.
TEST_F(EntryArea, ThePhotoPictureShowsAndHidesTheItemPhotoPanel) {
    Show();
    ASSERT_FALSE(form->PanelPicture->isHidden()) << "DISPLAY ITEM PHOTO is on unless set";
    QTest::mouseClick(form->Image9x2, Qt::LeftButton);
    EXPECT_TRUE(form->PanelPicture->isHidden());
    EXPECT_TRUE(form->EntryField()->hasFocus());
    QTest::mouseClick(form->Image9x2, Qt::LeftButton);
    EXPECT_FALSE(form->PanelPicture->isHidden());
    // The third picture is only a picture.
    QTest::mouseClick(form->Image9x3, Qt::LeftButton);
    EXPECT_FALSE(form->PanelPicture->isHidden());
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

} // namespace
