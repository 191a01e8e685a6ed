// "Search By Order" on the real sales screen: touch code 0103 shows the order
// lookup, the pick becomes the sale, and the gap of a removed item is named.
#include "platform/Latin1.h"
#include "support/OrderRows.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/DataSet.h"
#include "shell/RightsCheck.h"
#include "platform/forms/frm_LookupDlg.h"

namespace {

// Seeds one order of two lines, one for a stock item and one for an item that does not exist, then
// sends touch code 0103 to the sales screen. With the order switch on, the picked order must
// become a single sale line and the other item must be named in a message; with it off, nothing
// may happen. The form is not built at set-up, so each test writes the switch first and then calls
// MakeForm.
class OrderScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO SEARCH"); }
    bool FormAtSetUp() const override { return false; }
    bool Touch() const override { return true; }

    void BeforeForm() override {
        TDatabase &stock = *TDatabase::FindByAlias(S("dbGavStk"));
        order_rows::EnsureOrderColumns(stock);
        const QString link =
            AppValue(S("select M_PLULINKID from MAS_STOCK where M_BARCODE = ?"), {S("9555000010012")}).toString();
        order_rows::AddOrder(stock, S("ORD7"), QString());
        order_rows::AddOrderLine(stock, S("ORD7"), 1, link, 1.25, 0.80, 3);
        order_rows::AddOrderLine(stock, S("ORD7"), 2, S("GONE-ITEM"), 9.99, 5.00, 1);
    }
    void Enable(bool on) {
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("ENABLE_ORDER_PURCHASE"),
                                                     on ? S("1") : S("0"));
    }
};

TEST_F(OrderScreen, TouchCodeShowsTheLookupAndLoadsThePickedOrder) {
    Enable(true);
    MakeForm();
    QString caption;
    // Both branches close the window, so a missing order fails the checks below and does not leave
    // the modal window waiting.
    ModalAnswer<TfrmLookupDlg> lookup([&](TfrmLookupDlg &dlg) {
        caption = dlg.windowTitle();
        if (dlg.DataSet()->Locate(S("S_ID"), QVariant(S("ORD7"))))
            dlg.PressOK();
        else
            dlg.reject();
    });
    form->execFunction(S("0103"));
    Settle();
    ASSERT_TRUE(lookup.Ran());
    EXPECT_EQ(caption, S("Lookup"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    Lines().First();
    EXPECT_EQ(Lines().FieldByName(S("SDTL_STATUSDESC"))->AsString().trimmed(), S("ORD7"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_QTY"))->AsFloat(), 3);
    EXPECT_TRUE(Messages().contains(S("GONE-ITEM"))) << Messages().toStdString();
}

TEST_F(OrderScreen, WithOrderPurchaseOffTheTouchCodeDoesNothing) {
    Enable(false);
    MakeForm();
    ModalAnswer<TfrmLookupDlg> lookup;
    // Drops whatever was recorded while the form was built, so the empty check covers the key
    // alone.
    script.Clear();
    form->execFunction(S("0103"));
    Settle();
    EXPECT_FALSE(lookup.Ran());
    EXPECT_TRUE(Lines().IsEmpty());
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

} // namespace
