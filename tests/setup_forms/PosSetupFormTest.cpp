// The POS setup form over a till of the demo home, offscreen: a value changed
// on a page of each group is saved by the OK and shown again by the next
// opening; Cancel writes nothing; the pages come up through their icons and
// menu panels; the promotion engine's tables are checked when the new sales
// discount is ticked; the test e-mail runs the mail-out in its window.
#include "support/MailOutWindowWatch.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include "devices/TillContext.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/PosSetup.h"
#include "setup/forms/dlg_POSSetup.h"
#include "setup/forms/dlg_TSKeyMap.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <functional>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the POS setup form on a till built from the demo home and compares its controls with the
// ini files behind them. Show() finds a setting's page, reaches it through the group icon and menu
// panel as a user would, and hands back the control; form.Control() gets one directly, without
// bringing its page up. The OK button checks the values and writes three files, Kelv.ini,
// CdSetup.ini and EOSDeclaration.ini, and Saved() tells whether it did. Values that must be in
// place when the form opens are written to the ini file before it is constructed, and messages are
// read back from the scripted UI.
class PosSetupFormTest : public ::testing::Test {
protected:
    // The context is made from the till's own objects, so the form works on the same settings and
    // database as the harness.
    PosSetupFormTest() : till(TillOptions().DemoCashier()), context{*till.be, *till.su, till.su->Settings, noDevices} {
        // The demo home feeds an odd count, which the OK refuses.
        TIniFile(File("Kelv.ini")).WriteString("RECEIPT SETTING", "FEED LINE", "2");
    }

    QString File(const char *name) const { return QDir(till.su->Settings.Paths.AppPath).filePath(name); }
    QByteArray Bytes(const char *name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A missing key gives "<absent>", which keeps it apart from a key saved with an empty value.
    QString Ini(const char *file, const char *section, const char *key) const {
        return TIniFile(File(file)).ReadString(section, key, QStringLiteral("<absent>"));
    }

    // Brings up the page of a setting through its group's icon and its menu
    // panel, as the user does; the control must then show.
    template <typename Control>
    Control *Show(Tfm_Rcpt &form, const char *section, const char *key) {
        const TSetupPage *page = nullptr;
        const TSetupField *field = FindSetupField(section, key, &page);
        EXPECT_NE(field, nullptr) << key;
        // The function returns a value, so gtest's ASSERT macros cannot be used in it. Each check
        // is an EXPECT followed by a null return.
        if (!field) return nullptr;
        // The icon comes first: it selects the group whose menu panel the next line clicks.
        form.GroupIcon(page->Group)->click();
        EXPECT_TRUE(form.MenuPanelClick(SetupPanelCaption(*page))) << key;
        // Controls are named by section and key with a slash between, for example
        // "SEND_MAIL/SMTP". A null result means there is no such control or that it is of another
        // type than asked for.
        auto *control = qobject_cast<Control *>(form.Control(QString::fromUtf8(section) + "/" + key));
        EXPECT_NE(control, nullptr) << key;
        if (!control) return nullptr;
        ShowTabOf(control);
        EXPECT_TRUE(control->isVisible()) << key;
        return control;
    }

    // A page's own tabs: brings up the one holding the control.
    static void ShowTabOf(QWidget *control) {
        // QTabWidget keeps its pages in an inner QStackedWidget, so a page is a widget whose
        // parent is the stack and whose grandparent is the tab widget. The walk goes on to the
        // top, so tabs inside tabs are all switched.
        for (QWidget *w = control; w && w->parentWidget(); w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
                tabs && qobject_cast<QStackedWidget *>(w->parentWidget()))
                tabs->setCurrentWidget(w);
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    // Declared last because members are built in the order of declaration: the till and the device
    // pointer must exist before the context is made from them.
    TTillContext context;
};

// "Test E-mail Settings" with both mail boxes ticked runs the mail-out in
// its window; without a server it says so there and sends nothing.
TEST_F(PosSetupFormTest, TheTestEmailRunsTheMailOutInItsWindow) {
    Tfm_Rcpt form(context);
    form.show();
    Show<QCheckBox>(form, "SEND_MAIL", "SEND_EMAIL_EOD_SERVER")->setChecked(true);
    Show<QCheckBox>(form, "SEND_MAIL", "SEND_EMAIL_EOD")->setChecked(true);
    // The blank server is what the mail-out must stumble over; both mail boxes stay ticked so that
    // it has a reason to run at all.
    Show<QLineEdit>(form, "SEND_MAIL", "SMTP")->clear();
    // The watch has to exist before the click, since the mail-out's window opens and closes while
    // the click is still running.
    mailouttest::MailOutWindowWatch watch;
    form.findChild<QPushButton *>("dxButton9")->click();
    ASSERT_EQ(watch.windows.size(), 1u) << script.Texts().join(" | ").toStdString();
    const QStringList &lines = watch.windows[0].lines;
    // Two lines and no more: the error about the server, and the closing count of 0 files sent.
    ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines[0].startsWith("- ERROR : No mail server is set")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "+ 0 Files(s) Sent");
    EXPECT_TRUE(watch.AllClosed());
}

TEST_F(PosSetupFormTest, AValueChangedOnAPageOfEachGroupIsSavedAndShownAgain) {
    {
        // This form is destroyed at the end of the block, so what the second form shows can only
        // have come from what was saved.
        Tfm_Rcpt form(context);
        form.show();
        EXPECT_EQ(form.windowTitle(), "POS Setup");
        EXPECT_EQ(form.CurrentGroup(), TSetupGroup::PosReceipt);
        EXPECT_EQ(form.CurrentPage(), "Receipt Setup");
        EXPECT_EQ(form.GroupIcon(TSetupGroup::Email)->toolTip(), "Internet E-mail Settings");

        Show<QPlainTextEdit>(form, "RECEIPT SETTING", "FOOTER")->setPlainText("THANK YOU\nCOME AGAIN");
        // click() toggles, so the values expected below also tell the starting ones: this box was
        // ticked and is saved as 0, while the zero-skip box was unticked and is saved as 1.
        Show<QCheckBox>(form, "FRONT POS SETTING", "DISPLAY ITEM PHOTO")->click();
        auto *button = Show<QComboBox>(form, "P.O.S FUNCTION BUTTON", "3");
        button->setCurrentIndex(button->findText("Tender"));
        Show<QCheckBox>(form, "REPORT SETTING", "X/Z REPORT ZERO SKIP")->click();
        Show<QLineEdit>(form, "SEND_MAIL", "SMTP")->setText("mail.shop.test");
        Show<QLineEdit>(form, "HARDWARE SETTING", "EDC DESC")->setText("CARD TERMINAL");
        Show<QLineEdit>(form, "EPAY", "eWALLET DESC")->setText("WALLET");
        // These two are changed without bringing up their pages; a control takes a value whether
        // or not it is on screen.
        qobject_cast<QCheckBox *>(form.Control("SECOND_DISPLAY/PANEL_VIEW_NEWS"))->click();
        qobject_cast<QLineEdit *>(form.Control("CURRENCY2/EOS_CURRENCY_CODE"))->setText("EUR");
        EXPECT_FALSE(form.Control("CURRENCY2/EOS_CURRENCY_CODE")->isEnabled()) << "its box is unticked";

        form.findChild<QPushButton *>("bbtnok")->click();
        EXPECT_TRUE(form.Saved()) << script.Texts().join(" | ").toStdString();
        EXPECT_FALSE(form.isVisible());
    }
    // An ini value has to stay on one line, so the line break is stored as a backslash and an n
    // and turned back into a break when the form reads it.
    EXPECT_EQ(Ini("Kelv.ini", "RECEIPT SETTING", "FOOTER"), "THANK YOU\\nCOME AGAIN");
    EXPECT_EQ(Ini("Kelv.ini", "FRONT POS SETTING", "DISPLAY ITEM PHOTO"), "0");
    EXPECT_EQ(Ini("Kelv.ini", "P.O.S FUNCTION BUTTON", "3"), "Tender");
    EXPECT_EQ(Ini("Kelv.ini", "REPORT SETTING", "X/Z REPORT ZERO SKIP"), "1");
    EXPECT_EQ(Ini("Kelv.ini", "SEND_MAIL", "SMTP"), "mail.shop.test");
    EXPECT_EQ(Ini("Kelv.ini", "HARDWARE SETTING", "EDC DESC"), "CARD TERMINAL");
    EXPECT_EQ(Ini("Kelv.ini", "EPAY", "eWALLET DESC"), "WALLET");
    EXPECT_TRUE(TIniFile(File("Kelv.ini")).SectionExists("P.O.S FUNCTION KEY")) << "the function keys are applied";
    EXPECT_EQ(Ini("CdSetup.ini", "SECOND_DISPLAY", "PANEL_VIEW_NEWS"), "0");
    // The code is saved although its field is disabled, and the currency itself stays off.
    // Unticking a currency therefore does not lose the code typed for it.
    EXPECT_EQ(Ini("EOSDeclaration.ini", "CURRENCY2", "EOS_CURRENCY_CODE"), "EUR");
    EXPECT_EQ(Ini("EOSDeclaration.ini", "CURRENCY2", "ENABLE_EOS_CURRENCY"), "0");

    // A new form over the same context, to prove the way back: each value is read from the files
    // into the right kind of control.
    Tfm_Rcpt again(context);
    again.show();
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(again.Control("RECEIPT SETTING/FOOTER"))->toPlainText(),
              "THANK YOU\nCOME AGAIN");
    EXPECT_FALSE(qobject_cast<QCheckBox *>(again.Control("FRONT POS SETTING/DISPLAY ITEM PHOTO"))->isChecked());
    EXPECT_EQ(qobject_cast<QComboBox *>(again.Control("P.O.S FUNCTION BUTTON/3"))->currentText(), "Tender");
    EXPECT_TRUE(qobject_cast<QCheckBox *>(again.Control("REPORT SETTING/X/Z REPORT ZERO SKIP"))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("SEND_MAIL/SMTP"))->text(), "mail.shop.test");
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("HARDWARE SETTING/EDC DESC"))->text(), "CARD TERMINAL");
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("EPAY/eWALLET DESC"))->text(), "WALLET");
    EXPECT_FALSE(qobject_cast<QCheckBox *>(again.Control("SECOND_DISPLAY/PANEL_VIEW_NEWS"))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("CURRENCY2/EOS_CURRENCY_CODE"))->text(), "EUR");
    // Mail passwords never show.
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("SEND_MAIL/PASSWORD"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Control("FTP_SERVER1/PASSWORD"))->echoMode(), QLineEdit::Password);
}

TEST_F(PosSetupFormTest, ConfirmedUnchangedItOpensAgainTheSame) {
    // With the files gone the form opens on defaults alone, and the feed line written by the
    // fixture goes with them. The first OK therefore also shows that the defaults pass the form's
    // own checks.
    for (const char *name : {"Kelv.ini", "EOSDeclaration.ini", "CdSetup.ini"}) QFile::remove(File(name));
    TPosSetupModel first;
    {
        Tfm_Rcpt form(context);
        // The model is copied out because the form that owns it ends with this block.
        first = form.Model();
        form.findChild<QPushButton *>("bbtnok")->click();
        ASSERT_TRUE(form.Saved()) << script.Texts().join(" | ").toStdString();
    }
    const QByteArray saved = Bytes("Kelv.ini");
    Tfm_Rcpt again(context);
    // An empty list means that no setting changed its value on the way through the files. The byte
    // comparison after the second OK is stricter and would also catch a change of order or
    // spelling.
    EXPECT_EQ(again.Model().Differences(first), QStringList{});
    again.findChild<QPushButton *>("bbtnok")->click();
    ASSERT_TRUE(again.Saved());
    EXPECT_EQ(Bytes("Kelv.ini"), saved) << "a second confirmation changes nothing";
}

TEST_F(PosSetupFormTest, TheSecondScreenShowsItsPanelsAsTheSetupLeftThem) {
    // Puts the second screen up before the setup opens, so that there is a live window for the OK
    // to update.
    SwitchMediaScreen(true);
    ASSERT_NE(dlgMediaScreen, nullptr);
    EXPECT_TRUE(dlgMediaScreen->ImagePhoto->isVisibleTo(dlgMediaScreen));
    {
        Tfm_Rcpt form(context);
        qobject_cast<QCheckBox *>(form.Control("SECOND_DISPLAY/PANEL_VIEW_PHOTO"))->setChecked(false);
        form.findChild<QPushButton *>("bbtnok")->click();
        ASSERT_TRUE(form.Saved());
    }
    // The photo panel goes away as soon as the setup is confirmed, without the second screen being
    // closed and opened again.
    EXPECT_FALSE(dlgMediaScreen->ImagePhoto->isVisibleTo(dlgMediaScreen));
    // The second screen is reached through a global and is not owned by the fixture, so the test
    // puts it away itself.
    SwitchMediaScreen(false);
}

TEST_F(PosSetupFormTest, EveryPageFitsTheFormsHeight) {
    // The form is 768 pixels high on the counter's screen; a page whose
    // fields do not scroll would push OK and Cancel off it.
    Tfm_Rcpt form(context);
    // The minimum height is what the layout demands whatever size is asked for. Above 768 the
    // window could not be made to fit.
    EXPECT_LE(form.minimumSizeHint().height(), 768);
}

// The fields the form shows a control for.
bool ShownOnTheForm(const TSetupField &f) {
    // Hidden and superseded fields are settings without a control, so a loop that looks controls
    // up has to skip them.
    return f.Editor != TSetupEditor::Hidden && f.Editor != TSetupEditor::Superseded;
}

QString ControlName(const TSetupField &f) { return QString::fromUtf8(f.Section) + "/" + QString::fromUtf8(f.Key); }

TEST_F(PosSetupFormTest, EveryFieldShowsItsCaption) {
    Tfm_Rcpt form(context);
    int fields = 0;
    for (const TSetupPage &page : SetupPages())
        for (const TSetupField &f : page.Fields) {
            if (!ShownOnTheForm(f)) continue;
            ++fields;
            const QString caption = QString::fromUtf8(f.Caption);
            QWidget *control = form.Control(ControlName(f));
            ASSERT_NE(control, nullptr) << f.Key;
            // A check box carries its caption itself; the other controls have a label next to
            // them.
            if (auto *box = qobject_cast<QCheckBox *>(control)) {
                EXPECT_EQ(box->text(), caption) << f.Key;
                continue;
            }
            // The label beside the control, in the control's row (a slider
            // stands in a panel of its own, with its end marks).
            QStringList beside;
            QWidget *w = control->parentWidget();
            // Looks at the direct children of the parent and, if the caption is not there, of the
            // grandparent. Most fields match in their own row; a slider's own panel holds only its
            // end marks, so its caption turns up one level higher. Taking direct children only
            // keeps labels nested deeper in other rows from counting as a match.
            for (int up = 0; up < 2 && w && !beside.contains(caption); ++up, w = w->parentWidget())
                for (const QLabel *label : w->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                    beside << label->text();
            EXPECT_TRUE(beside.contains(caption)) << f.Key << ": " << beside.join(" | ").toStdString();
        }
    // Guards the loop itself: with an empty or shortened page list every check above would pass
    // without looking at much.
    EXPECT_GT(fields, 400);
}

TEST_F(PosSetupFormTest, TheStockPriorityIsASliderFromLowestToHighestUnderItsWarning) {
    // Written before the form is constructed, with a value that is neither end of the range, so
    // that reading 2 back shows the slider took the saved position.
    TIniFile(File("Kelv.ini")).WriteString("STOCK", "PROCESSING PRIORITY STOCK BALANCE", "2");
    Tfm_Rcpt form(context);
    form.show();
    auto *slider = Show<QSlider>(form, "STOCK", "PROCESSING PRIORITY STOCK BALANCE");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 6);
    EXPECT_EQ(slider->value(), 2);

    // "Lowest" under its left end, "Highest" under its right end.
    QLabel *lowest = nullptr, *highest = nullptr;
    for (QLabel *label : slider->parentWidget()->findChildren<QLabel *>()) {
        if (label->text() == "Lowest") lowest = label;
        if (label->text() == "Highest") highest = label;
    }
    ASSERT_TRUE(lowest && highest);
    EXPECT_TRUE(lowest->isVisible());
    EXPECT_TRUE(highest->isVisible());
    // The slider and its labels have different parents, so all three rectangles are mapped to the
    // form before they are compared.
    const QRect bar(slider->mapTo(&form, QPoint(0, 0)), slider->size());
    const QRect low(lowest->mapTo(&form, QPoint(0, 0)), lowest->size());
    const QRect high(highest->mapTo(&form, QPoint(0, 0)), highest->size());
    EXPECT_GE(low.top(), bar.bottom());
    EXPECT_GE(high.top(), bar.bottom());
    EXPECT_LT(low.right(), high.left());
    // Each end mark may sit up to a quarter of the bar's width inside its end. With a bar 200
    // wide, "Lowest" must start no more than 50 pixels after the bar's left edge.
    EXPECT_LE(low.left(), bar.left() + bar.width() / 4);
    EXPECT_GE(high.right(), bar.right() - bar.width() / 4);

    auto *warning = form.findChild<QLabel *>("STOCK/PROCESSING PRIORITY STOCK BALANCE/Warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Incorrect Setting May Cause Critical Processing Error !");
    EXPECT_TRUE(warning->isVisible());

    // Moved with the keys; the position is what the OK saves.
    slider->setFocus();
    // End goes to the maximum, 6. Home then goes back to 0 and Right moves one step, to 1, a value
    // that differs from the 2 in the file, so the save below is a real change.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->value(), 6);
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 1);
    form.findChild<QPushButton *>("bbtnok")->click();
    ASSERT_TRUE(form.Saved()) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Ini("Kelv.ini", "STOCK", "PROCESSING PRIORITY STOCK BALANCE"), "1");
}

TEST_F(PosSetupFormTest, EverySettingsPageFitsTheSmallScreensWithoutSidewaysScrolling) {
    // The pages shown beside others are offered.
    TIniFile kelv(File("Kelv.ini"));
    // Both options are switched on in the file so that the pages depending on them are offered and
    // get measured as well.
    kelv.WriteString("FRONT POS SETTING", "ENABLE_BIR", "1");
    kelv.WriteString("FRONT POS SETTING", "ENABLE_MULTI_CURRENCY_CHANGE", "1");
    // These pages have no menu panel of their own; they are tabs beside another page. The map
    // gives the panel to click in order to reach each of them.
    const QHash<QString, QString> hosts = {{"BIR Receipt Setup", "Receipt Setup"},
                                           {"Cambodia Multi Currency Change Setup", "POS Option"}};
    Tfm_Rcpt form(context);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form.resize(size);
        form.show();
        QApplication::processEvents();
        // A window cannot be made smaller than its layout's minimum, so a size other than the one
        // asked for means that the form does not fit this screen.
        EXPECT_EQ(form.size(), size) << "the form needs more than the screen";
        for (const TSetupPage &page : SetupPages()) {
            const TSetupField *first = nullptr;
            // One visible field is enough to reach a page and the scroll area around it, so the
            // first is taken.
            for (const TSetupField &f : page.Fields)
                if (!first && ShownOnTheForm(f)) first = &f;
            const QString caption = QString::fromUtf8(page.Page);
            const QString panel = SetupPanelCaption(page).isEmpty() ? hosts.value(caption) : SetupPanelCaption(page);
            if (!first || panel.isEmpty()) continue; // filled by the form itself, or never brought up
            form.GroupIcon(page.Group)->click();
            ASSERT_TRUE(form.MenuPanelClick(panel)) << page.Page;
            QWidget *control = form.Control(ControlName(*first));
            ASSERT_NE(control, nullptr) << first->Key;
            ShowTabOf(control);
            // The scroll bar's range is worked out when the page is laid out, so the events have
            // to run before it is read.
            QApplication::processEvents();
            ASSERT_TRUE(control->isVisible()) << page.Page;
            QScrollArea *area = nullptr;
            // Climbs from the control to the nearest scroll area around it, the one that would
            // scroll this page.
            for (QWidget *w = control; w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea *>(w);
            ASSERT_NE(area, nullptr) << page.Page;
            // A maximum of 0 means that the content is no wider than its view, so there is nothing
            // to scroll sideways.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << page.Page << (page.Tab ? std::string(" / ") + page.Tab : std::string());
        }
        for (const char *name : {"bbtnok", "bbtnCancel"}) {
            auto *button = form.findChild<QPushButton *>(name);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << name;
            // The whole button, mapped into the form, must lie inside it; isVisible() alone would
            // also be true for a button pushed past the edge.
            EXPECT_TRUE(form.rect().contains(QRect(button->mapTo(&form, QPoint(0, 0)), button->size()))) << name;
        }
    }
}

TEST_F(PosSetupFormTest, CancelWritesNothing) {
    // All three files are kept byte for byte, and the edits below touch settings of more than one
    // of them.
    const QList<QByteArray> before = {Bytes("Kelv.ini"), Bytes("EOSDeclaration.ini"), Bytes("CdSetup.ini")};
    Tfm_Rcpt form(context);
    form.show();
    Show<QLineEdit>(form, "SEND_MAIL", "SMTP")->setText("changed.test");
    qobject_cast<QCheckBox *>(form.Control("CURRENCY1/ENABLE_EOS_CURRENCY"))->click();
    form.findChild<QPushButton *>("bbtnCancel")->click();
    EXPECT_FALSE(form.Saved());
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    EXPECT_EQ((QList<QByteArray>{Bytes("Kelv.ini"), Bytes("EOSDeclaration.ini"), Bytes("CdSetup.ini")}), before);
}

TEST_F(PosSetupFormTest, ARefusedOkKeepsTheFormOpenAsTyped) {
    const QByteArray before = Bytes("Kelv.ini");
    Tfm_Rcpt form(context);
    form.show();
    // 3 is odd, and the OK accepts only an even feed line. The refusal must leave three things
    // alone: the open form, the 3 as typed, and the file.
    Show<QSpinBox>(form, "RECEIPT SETTING", "FEED LINE")->setValue(3);
    form.findChild<QPushButton *>("bbtnok")->click();
    EXPECT_FALSE(form.Saved());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(script.LastText(), "Feed Line must in even number !");
    EXPECT_EQ(qobject_cast<QSpinBox *>(form.Control("RECEIPT SETTING/FEED LINE"))->value(), 3);
    EXPECT_EQ(Bytes("Kelv.ini"), before);
}

TEST_F(PosSetupFormTest, PagesBesideOthersFollowTheirOptions) {
    // Both options are written as off so that the starting state does not hang on the demo home:
    // the BIR tab must be missing at first, and the PWP choice is open only while the new sales
    // discount is off.
    TIniFile(File("Kelv.ini")).WriteString("FRONT POS SETTING", "ENABLE_BIR", "0");
    TIniFile(File("Kelv.ini")).WriteString("FRONT POS SETTING", "NEW_SALES_DISC", "0");
    Tfm_Rcpt form(context);
    form.show();
    EXPECT_FALSE(form.TabOffered("Receipt Setup", "BIR Receipt Setup"));
    // The option sits on another page than the tab it controls, so the test goes back to Receipt
    // Setup afterwards. The tab appears without anything having been saved.
    Show<QCheckBox>(form, "FRONT POS SETTING", "ENABLE_BIR")->click();
    form.GroupIcon(TSetupGroup::PosReceipt)->click();
    form.MenuPanelClick("Receipt Setup");
    EXPECT_TRUE(form.TabOffered("Receipt Setup", "BIR Receipt Setup"));

    // Ticking a currency enables its code and notes at once.
    auto *box = qobject_cast<QCheckBox *>(form.Control("CURRENCY1/ENABLE_EOS_CURRENCY"));
    box->click();
    EXPECT_TRUE(form.Control("CURRENCY1/EOS_CURRENCY_CODE")->isEnabled());
    EXPECT_TRUE(form.Control("CURRENCY1/EOS_CURRENCY_NOTE_AMT12")->isEnabled());

    // "Calculate PWP in" at Manual unticks the three PWP options.
    auto *pwp = qobject_cast<QComboBox *>(form.Control("FRONT POS SETTING/CALCULATE_PWP"));
    auto *multi = qobject_cast<QCheckBox *>(form.Control("FRONT POS SETTING/ALLOW_MULTI_PWP_RECEIPT"));
    ASSERT_TRUE(pwp && multi);
    ASSERT_TRUE(pwp->isEnabled()) << "the new sales discount is off";
    pwp->setCurrentIndex(1);
    // A change of index from code does not emit activated(), so it is sent by hand. Index 1 opens
    // the PWP options, and index 0, Manual, unticks and locks them again.
    emit pwp->activated(1);
    EXPECT_TRUE(multi->isEnabled());
    multi->click();
    EXPECT_TRUE(multi->isChecked());
    pwp->setCurrentIndex(0);
    emit pwp->activated(0);
    EXPECT_FALSE(multi->isChecked());
    EXPECT_FALSE(multi->isEnabled());

    // An amount left blank becomes 0.
    auto *amount = Show<QLineEdit>(form, "FRONT POS SETTING", "RECEIVE AMOUNT");
    amount->setText("  ");
    // setText() does not emit editingFinished(), the moment at which the form tidies a blank
    // amount, so the signal is sent as if the user had left the field.
    emit amount->editingFinished();
    EXPECT_EQ(amount->text(), "0");
}

TEST_F(PosSetupFormTest, NewSalesDiscountWithoutItsDetailTableWarnsOnceNamingIt) {
    // The option starts off, so the click below is the one that ticks it and sets off the table
    // check.
    TIniFile(File("Kelv.ini")).WriteString("FRONT POS SETTING", "NEW_SALES_DISC", "0");
    // The table goes before the form is opened, and SchemaChanged() follows at once, so that the
    // check works on the tables as they now are.
    till.be->DBGavo.ExecSQL("DROP TABLE PRCS_SALESDISCDTL");
    TDatabase::SchemaChanged();
    Tfm_Rcpt form(context);
    form.show();
    // Drops anything told while the form was opening, so the count of one covers the click alone.
    script.Clear();
    auto *box = Show<QCheckBox>(form, "FRONT POS SETTING", "NEW_SALES_DISC");
    ASSERT_NE(box, nullptr);
    box->click();
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].text, PromoTableMissingText("PRCS_SALESDISCDTL"));
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Warning);
    // The form takes the tick back, so the option cannot be saved as on while its table is
    // missing.
    EXPECT_FALSE(box->isChecked());
}

TEST_F(PosSetupFormTest, PageButtonsWorkWithTheValuesOnTheForm) {
    Tfm_Rcpt form(context);
    form.show();
    // A blank kick code is told, whatever the saved one.
    Show<QLineEdit>(form, "HARDWARE SETTING", "KICK_DRAWER2_CODE")->setText("  ");
    // A port is picked on the form only and never saved; the drawer button must work with it and
    // with the blank code as they stand.
    auto *printerPort = qobject_cast<QComboBox *>(form.Control("HARDWARE SETTING/Printer Port"));
    printerPort->setCurrentIndex(printerPort->findText("COM1"));
    script.Clear();
    form.findChild<QPushButton *>("bbtnDrawer2")->click();
    // Looks for the message among all that were told, while the printer check below expects its
    // message to be the only one.
    EXPECT_TRUE(script.Texts().contains("Invalid Drawer Code !")) << script.Texts().join(" | ").toStdString();

    // "Print Receipt" unticked: the user is told, nothing printed.
    Show<QCheckBox>(form, "HARDWARE SETTING", "DirectToPrinter")->setChecked(false);
    script.Clear();
    form.findChild<QPushButton *>("bbtnPrinter")->click();
    EXPECT_EQ(script.Texts(), QStringList{"Please Tick On Use Receipt Printer"});

    // "Key Mapping" opens the key map editor over the setup.
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        std::function<void()> close = [&opened, &close] {
            auto *editor = qobject_cast<TdlgTSKeyMap *>(QApplication::activeModalWidget());
            if (!editor) {
                QTimer::singleShot(10, close);
                return;
            }
            opened = true;
            editor->reject();
        };
        close();
    });
    // The editor is modal, so this click returns only after the editor has been closed from inside
    // its own event loop. The setup form must still be open behind it.
    form.findChild<QPushButton *>("btnKeyMap")->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(form.isVisible());
}

// The news file opens in its viewer, which holds none of the till's database
// files (nor the engine's locks) while the setup goes on.
TEST_F(PosSetupFormTest, TheNewsFileOpensInAViewerHoldingNoneOfTheTillsDatabaseFiles) {
    TempDir dir;
    const QString news = dir.Write(QStringLiteral("News.txt"), "Fresh bread daily\n");
    const QString listed = dir.File(QStringLiteral("viewer.txt"));
    const QString viewer = dir.Write(QStringLiteral("viewer"),
                                     "#!/bin/sh\n{ printf '%s\\n' \"$1\"; ls -l /proc/$$/fd/; } > '" + listed.toUtf8() +
                                         ".tmp'\nmv '" + listed.toUtf8() + ".tmp' '" + listed.toUtf8() + "'\n");
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A query first, so that the till's database is certainly in use when the viewer is started
    // and there is something it could inherit.
    ASSERT_FALSE(till.be->DBGavo.SelectValue("select count(*) from POS_COUNTER").isNull());

    Tfm_Rcpt form(context);
    auto *file = qobject_cast<QLineEdit *>(form.Control("SECOND_DISPLAY/NEWS_FILENAME"));
    ASSERT_NE(file, nullptr);
    file->setText(news);
    // The viewer program is a static member shared by every form, so the old value is kept and put
    // back right after the click.
    const QString saved = Tfm_Rcpt::FileViewerProgram;
    Tfm_Rcpt::FileViewerProgram = viewer;
    form.findChild<QPushButton *>("Label302")->click();
    Tfm_Rcpt::FileViewerProgram = saved;

    // The viewer runs as a process of its own and the click does not wait for it. The test polls
    // for its listing and gives up after 30 seconds.
    const QDeadlineTimer deadline(30000);
    while (!QFile::exists(listed) && !deadline.hasExpired()) QThread::msleep(20);
    QFile f(listed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the viewer never ran";
    const QString files = QString::fromLocal8Bit(f.readAll());
    EXPECT_TRUE(files.startsWith(news + "\n")) << files.toStdString();
    // Each listed descriptor shows as a link with an arrow. Requiring one proves that the listing
    // worked; with an empty listing the two checks for absent names below would pass for nothing.
    EXPECT_TRUE(files.contains(" -> ")) << files.toStdString();
    EXPECT_FALSE(files.contains(".FDB", Qt::CaseInsensitive)) << files.toStdString();
    EXPECT_FALSE(files.contains("/firebird/")) << files.toStdString();
}

} // namespace
