// The tender screen laid out at the sizes a till's screen may have (800x600
// and 1024x768, in both layouts): the totals read caption then value on one
// line, with the captions the settings give, also while the card's remarks
// take the detail's place; and the "... PROCESSING ..." window of the
// conclusion leaves the list of payment types in sight.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Size first, then position: a rectangle 300 wide and 40 high at x 10, y 20 reads "300x40 at
// (10,20)".
QString Describe(const QRect &r) {
    return QStringLiteral("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Where a widget lies on the screen.
QRect OnScreen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where the text of a label is drawn on the screen: its alignment inside
// its contents.
QRect TextOnScreen(const QLabel *label) {
    // The room and the text's rectangle are both in the label's own coordinates, so only the
    // corner needs mapping to the screen. A text 40 wide, aligned right in a room 100 wide, starts
    // at 60, not at the label's left edge.
    const QRect room = label->contentsRect();
    const QRect text = label->fontMetrics().boundingRect(room, int(label->alignment()), label->text());
    return QRect(label->mapToGlobal(text.topLeft()), text.size());
}

struct TScreenCase {
    int width, height;
    bool touch;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TScreenCase; a failure then names its case, such as "800x600 touch".
void PrintTo(const TScreenCase &c, std::ostream *os) {
    *os << c.width << "x" << c.height << (c.touch ? " touch" : " keyboard");
}

// BeforeForm writes the case's size and captions to the settings; each test then calls RingUp,
// which makes the tender screen, and sets up its answers before ShowForSale.
class PaymtCloseLayout : public ScreenFormFixture, public ::testing::WithParamInterface<TScreenCase> {
protected:
    void TearDown() override {
        // The tender screen was built on the form and its sale, so it goes before the base fixture
        // takes those down.
        tender.reset();
        ScreenFormFixture::TearDown();
    }
    void BeforeForm() override {
        TIniFile &kelv = *SysSettings().Paths.KelvIniFile;
        const QString front = S("FRONT POS SETTING");
        kelv.WriteInteger(front, S("SCREEN_RESOLUTION_WIDTH"), GetParam().width);
        kelv.WriteInteger(front, S("SCREEN_RESOLUTION_HEIGHT"), GetParam().height);
        // These three texts are the captions the first test expects back on the totals, next to
        // "Subtotal Sales".
        kelv.WriteString(front, S("TENDER DISCOUNT"), S("Bill Discount"));
        kelv.WriteString(S("TAX"), S("TAX 1"), S("Service Charge"));
        kelv.WriteString(S("TAX"), S("TAX 2"), S("Government Tax"));
    }
    void RingUp() {
        Scan(S("9555000010029"));
        ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen, GetParam().touch);
    }
    // The card picked and Enter pressed: its remarks take the detail's place.
    static void CardPage(TfrmPaymtClose &d) {
        // Rows count from 0, so this is the second payment type.
        d.lbPayment->setCurrentRow(1);
        QTest::keyClick(d.lbPayment, Qt::Key_Return);
        // Handles the events still pending after the key, so that the next step measures a settled
        // layout.
        QApplication::processEvents();
    }

    // Declared before the tender screen, which is handed a reference to it: members are destroyed
    // in reverse order, so this one outlives it.
    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;
};

// The screen within the size set, and every payment type's name whole.
QStringList ListOutOfPlace(const TfrmPaymtClose &d, const TScreenCase &size) {
    QStringList faults;
    if (d.width() > size.width || d.height() > size.height) faults << S("the screen is ") + Describe(d.geometry());
    const QListWidget *list = d.lbPayment;
    for (int i = 0; i < list->count(); ++i) {
        // The item's rectangle is in viewport coordinates, the same as the viewport's own
        // rectangle below. An item reached only by scrolling therefore counts as cut, even if its
        // name is narrow enough.
        const QRect item = list->visualItemRect(list->item(i));
        const int text = list->fontMetrics().horizontalAdvance(list->item(i)->text());
        if (text > list->viewport()->width() || !list->viewport()->rect().contains(item))
            faults << list->item(i)->text() + S(" is cut: ") + Describe(item);
    }
    return faults;
}

// Each total's value stands on its caption's line, to its right, and each
// caption is whole.
QStringList TotalsOutOfPlace(const TfrmPaymtClose &d) {
    // Faults are collected instead of stopping at the first, so one run reports them all; an empty
    // list means everything is in place.
    QStringList faults;
    const std::pair<const QLabel *, const QLabel *> totals[] = {{d.LMDLabel1, d.LMDDBLabel1},
                                                                {d.LMDLabel15, d.LMDDBLabel8},
                                                                {d.LMDLabel2, d.LMDDBLabel2},
                                                                {d.LMDLabel3, d.LMDDBLabel3}};
    for (const auto &[caption, value] : totals) {
        const QString name = caption->text();
        if (!caption->isVisible() || !value->isVisible()) {
            faults << name + S(" is not shown");
            continue;
        }
        // The drawn texts are compared, not the labels, whose boxes may be larger than what they
        // show; screen coordinates hold whatever parent each label has.
        const QRect c = TextOnScreen(caption), v = TextOnScreen(value);
        // QRect's right() is the last pixel inside: a caption from 10, 90 wide, ends at 99, so a
        // value starting at 100 passes and one at 99 fails.
        if (v.left() <= c.right()) faults << name + S(": value ") + Describe(v) + S(" not right of ") + Describe(c);
        // The value must span the caption's middle. A caption at 100, 20 high, has its centre at
        // 109: a value from 105 to 125 passes, one starting at 110 does not.
        if (v.top() > c.center().y() || v.bottom() < c.center().y())
            faults << name + S(": value ") + Describe(v) + S(" not on the line of ") + Describe(c);
        if (caption->fontMetrics().horizontalAdvance(name) > caption->contentsRect().width())
            faults << name + S(" is cut");
    }
    return faults;
}

TEST_P(PaymtCloseLayout, TotalsStandBesideTheirCaptionsAlsoOnTheCardsPage) {
    RingUp();
    QStringList detail, card, captions;
    bool remarksShown = false;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &d) {
            // Measured before CardPage, which changes what the screen shows.
            detail = TotalsOutOfPlace(d) + ListOutOfPlace(d, GetParam());
            captions = {d.LMDLabel1->text(), d.LMDLabel15->text(), d.LMDLabel2->text(), d.LMDLabel3->text()};
            CardPage(d);
        },
        [&](TfrmPaymtClose &d) {
            remarksShown = d.dbePymtRemark[0]->isVisible();
            card = TotalsOutOfPlace(d) + ListOutOfPlace(d, GetParam());
            QTest::keyClick(d.lbPayment, Qt::Key_Escape);
        }});
    tender->ShowForSale();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    EXPECT_EQ(captions,
              (QStringList{S("Subtotal Sales"), S("Bill Discount"), S("Service Charge"), S("Government Tax")}));
    EXPECT_TRUE(detail.isEmpty()) << detail.join(S("\n")).toStdString();
    // Without the remarks on screen the second measurement would only repeat the first page, so
    // its result counts only after this check.
    ASSERT_TRUE(remarksShown) << "the card asks its remarks";
    EXPECT_TRUE(card.isEmpty()) << card.join(S("\n")).toStdString();
}

// The cashier's answers; at the receipt printer's question, asked while the
// conclusion runs, where the progress window and the list lie.
class ProgressWatch : public ui::ScriptedUi {
public:
    // Takes a reference to the caller's pointer, since the watcher is made before the screen is
    // known; that variable must outlive the watcher.
    explicit ProgressWatch(const TfrmPaymtClose *&screen) : m_screen(screen) {}
    ui::Button MessageBox(const QString &text, ui::MsgType type, ui::Buttons buttons, const QString &caption) override {
        // Only a question offering Retry, with both the screen and the progress window up, is
        // recorded; a later one of that kind would overwrite it.
        if ((buttons & ui::mbRetry) && m_screen && dlgProgressLog && dlgProgressLog->isVisible()) {
            progressText = dlgProgressLog->pnlText->text();
            progress = dlgProgressLog->frameGeometry();
            list = OnScreen(m_screen->lbPayment);
        }
        // The answer still comes from the script, so watching does not alter the course of the
        // conclusion.
        return ScriptedUi::MessageBox(text, type, buttons, caption);
    }
    QString progressText;
    QRect progress, list;

private:
    const TfrmPaymtClose *&m_screen;
};

TEST_P(PaymtCloseLayout, TheProcessingWindowLeavesThePaymentTypesInSight) {
    RingUp();
    PrinterInAMissingFolder();
    const TfrmPaymtClose *shown = nullptr;
    ProgressWatch cashier(shown);
    // Queued before the sale is shown, because the printer's question comes up while ShowForSale
    // is still running.
    cashier.QueueButton(ui::mbAbort);
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        // Set before the key is pressed, as Enter starts the conclusion during which the watcher
        // reads it.
        shown = &d;
        QTest::keyClick(d.lbPayment, Qt::Key_Return); // cash, as proposed
    });
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << cashier.Texts().join(S(" | ")).toStdString();
    // Proves that the watcher recorded something: otherwise both rectangles would be empty, and
    // empty rectangles never intersect, so the next check would pass for nothing.
    ASSERT_EQ(cashier.progressText, S("... PROCESSING ...")) << cashier.Texts().join(S(" | ")).toStdString();
    EXPECT_FALSE(cashier.progress.intersects(cashier.list)) << "the window " << Describe(cashier.progress).toStdString()
                                                            << ", the list " << Describe(cashier.list).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, PaymtCloseLayout,
                         ::testing::Values(TScreenCase{800, 600, false}, TScreenCase{1024, 768, false},
                                           TScreenCase{800, 600, true}, TScreenCase{1024, 768, true}),
                         [](const auto &info) {
                             // Test names must be unique and keep to letters and digits, hence a
                             // form such as "800x600Touch", without the space PrintTo uses.
                             return QStringLiteral("%1x%2%3")
                                 .arg(info.param.width)
                                 .arg(info.param.height)
                                 .arg(info.param.touch ? S("Touch") : S("Keyboard"))
                                 .toStdString();
                         });

} // namespace
