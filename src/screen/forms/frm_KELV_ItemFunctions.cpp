// Price level, tax exemption, zero-rated VAT and item functions of the
// sales screen: their actions, check marks and the hidden batch button.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "sale/dm_KElv.h"
#include "screen/ItemFunctions.h"
#include "screen/PriceLevelChange.h"
#include "screen/SalesScreen.h"
#include "platform/forms/LookupComp.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/forms/dlg_PriceEnq.h"
#include "stock/forms/frm_SNEnq.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/Errors.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace {
// The price checker opens over the sales screen, at its size and its sale's
// price level.
class TPriceCheckerEnquiries : public screen::TUnavailableItemEnquiries {
public:
    explicit TPriceCheckerEnquiries(TFrmKELV &form) : m_form(form) {}
    void ShowStockPriceEnquiry() override {
        TdmKELV &sale = m_form.Sale();
        TPriceEnquirySale values;
        values.PriceLevel = sale.tblSales.Active() ? sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString()
                                                   : SysUtil->DefaultPriceLevel;
        values.MultiCurrencyChange = sale.Settings.MultiCurrencyChange;
        values.BalanceChangeCurrency =
            KelvString(S("FRONT POS SETTING"), S("BALANCE CHANGE CURRENCY"), sale.BalanceChangeCurrency);
        values.CurrencySymbol = m_form.Screen().Settings.DisplayCurrencySymbol;
        TdlgPriceEnq dialog(dmFBackEnd->dbGavAppData, ReadPriceEnquirySettings(*dmFBackEnd, *SysUtil), values,
                            m_form.size());
        dialog.exec();
    }

private:
    TFrmKELV &m_form;
};

// The serial-number enquiry over the till's databases, made without owner.
class TSerialNumberEnquiryForm final : public screen::TUnavailableItemEnquiries {
public:
    void ShowSerialNumberEnquiry() override {
        if (!dmFBackEnd || !SysUtil)
            throw EPosError(S("The serial-number enquiry needs the till's databases, which are not open."));
        const TTillContext till{*dmFBackEnd, *SysUtil, SysUtil->Settings, dmDeviceMgR};
        TfrmSNEnq::ShowEnquiry(till);
    }
};
} // namespace

void TFrmKELV::WireItemFunctions() {
    screen::TSalesScreen &s = *m_screen;

    AddRunner(S("Select Price Level"), [this, &s] { screen::SelectPriceLevel(s, *this, true); });

    // The exemption marked for the lines to come is the one checked action;
    // a pressed action's own toggle is put right after it ran.
    const auto syncExemptMarks = [this] { SyncExemptMarks(); };
    for (const screen::TTaxExemptAction &a : screen::TaxExemptActions()) {
        QAction *action = Action(a.Caption);
        if (!action) continue;
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, syncExemptMarks);
        // "Tax Exempt 1" runs with the line discounts.
        if (a.Code == 1) continue;
        AddRunner(a.Caption, [&s, code = a.Code] { screen::TaxExempt(s, code, true); });
    }
    AddRunner(S("Reset Tax Exempt"), [&s, syncExemptMarks] {
        screen::ResetTaxExempt(s);
        syncExemptMarks();
    });
    AddRunner(S("VAT Zero-Rated"), [&s] { screen::VatZeroRated(s, true); });

    // The mode's check mark follows the screen's state, whichever way the
    // function ended.
    if (QAction *pwp = Action(S("Purchase With Purchase"))) {
        pwp->setCheckable(true);
        pwp->setChecked(s.PwpActionChecked);
        connect(pwp, &QAction::triggered, this, [pwp, &s] { pwp->setChecked(s.PwpActionChecked); });
    }
    AddRunner(S("Purchase With Purchase"), [this, &s] {
        screen::PurchaseWithPurchase(s, true);
        if (QAction *pwp = Action(S("Purchase With Purchase"))) pwp->setChecked(s.PwpActionChecked);
    });

    if (QAction *photo = Action(S("Display Item Photo"))) {
        photo->setCheckable(true);
        photo->setChecked(m_sale->DisplayItemPhoto);
        connect(photo, &QAction::triggered, this, [photo, this] { photo->setChecked(m_sale->DisplayItemPhoto); });
    }
    AddRunner(S("Display Item Photo"), [this, &s] {
        const bool on = screen::ToggleItemPhoto(s);
        if (QAction *photo = Action(S("Display Item Photo"))) photo->setChecked(on);
    });
    // A right click on the photo switches it as the action does.
    for (QLabel *picture : {imItem, imTS_Item}) {
        if (!picture) continue;
        picture->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(picture, &QWidget::customContextMenuRequested, this, [this] { RunAction(S("Display Item Photo")); });
    }

    AddRunner(S("Serial Number Enquiry"), [] {
        TSerialNumberEnquiryForm enquiries;
        screen::SerialNumberEnquiry(enquiries, true);
    });
    AddRunner(S("Stock Price Enquiry"), [this] {
        TPriceCheckerEnquiries enquiries(*this);
        screen::StockPriceEnquiry(enquiries, true);
    });

    // The hidden batch button: the codes of BatchItem.Txt rung up one by one.
    auto *batch = new QPushButton(S("Button1"), this);
    batch->setObjectName(S("Button1"));
    batch->hide();
    connect(batch, &QPushButton::clicked, this,
            [this, &s] { Guarded([&s] { screen::BatchItems(s, screen::BatchItemFile()); }); });
}

void TFrmKELV::SyncExemptMarks() {
    for (const screen::TTaxExemptAction &a : screen::TaxExemptActions())
        if (QAction *action = Action(a.Caption)) action->setChecked(m_sale->TaxExemptAction == a.Code);
}

void TFrmKELV::UncheckTaxExemptActions() { SyncExemptMarks(); }

void TFrmKELV::ShowTaxExemptMark(int) { SyncExemptMarks(); }
