// The redemption screen's customer panel, shown offscreen for a customer
// handed to it: each caption stands beside the customer master's field.
#include "support/ScreenFormFixture.h"
#include "payment/forms/fm_Redeem.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Opens the redemption screen for one customer while a modal answer waits for it, and compares the
// panel's text with the expected rows. PanelRows turns the panel's two-column grid into strings,
// so captions, values and their order are checked in a single comparison. The answer reads the
// panel and both visibility flags while the dialog is up, then clicks Close so that control
// returns to the test.
QString L(const char *text) { return QString::fromLatin1(text); }

// "caption=text" for each row of the panel's grid; a row without caption
// continues the one above ("+text").
QStringList PanelRows(QWidget *panel) {
    QStringList rows;
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    // A panel without a grid layout gives an empty list, which fails the comparison instead of
    // crashing the test.
    if (!grid) return rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QLayoutItem *caption = grid->itemAtPosition(r, 0);
        QLayoutItem *value = grid->itemAtPosition(r, 1);
        // Column 1 decides whether a row counts: spacers and unused grid rows have no item there
        // and are skipped.
        if (!value) continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(value->widget())) text = label->text();
        if (auto *edit = qobject_cast<QLineEdit *>(value->widget())) text = edit->text();
        const QLabel *c = caption ? qobject_cast<QLabel *>(caption->widget()) : nullptr;
        rows << (c ? c->text() + L("=") : L("+")) + text;
    }
    return rows;
}

} // namespace

class RedeemPanelForm : public ScreenFormFixture {};

TEST_F(RedeemPanelForm, TheLocalPanelShowsEachFieldUnderItsCaption) {
    App(L("update MAS_CUSTOMER set M_FAX = '03-1112222' where M_CODE = 'M001'"));
    QStringList rows;
    // Both flags start opposite to the expected result, so an answer that never ran cannot pass
    // for a correct panel.
    bool localShown = false, crmShown = true;
    ModalAnswer<Tfm_Redeem> screen([&](Tfm_Redeem &dlg) {
        rows = PanelRows(dlg.pnlCustomer);
        localShown = dlg.pnlCustomer->isVisible();
        crmShown = dlg.pnlMirbleCust->isVisible();
        dlg.btnClose->click();
    });
    {
        Tfm_Redeem redeem(form.get(), form->Sale());
        redeem.ExecuteForCustomer(L("M001"));
    }
    ASSERT_TRUE(screen.Ran()) << Messages().toStdString();
    EXPECT_TRUE(localShown);
    EXPECT_FALSE(crmShown);
    EXPECT_EQ(rows, (QStringList{L("Customer#=M001"), L("Name=ALICE TAN"), L("+ALICE"), L("Customer class=GOLD"),
                                 L("Birthday=15/06/1990"), L("E-mail=alice@example.com"), L("H/Phone=012-3456789"),
                                 L("Address=12 JALAN MAWAR"), L("+TAMAN SERI"), L("+50000 KUALA LUMPUR"),
                                 L("NRIC=900615-14-5678"), L("Fax=03-1112222"), L("Expire date=31/12/2030")}));
}
