// The sales screen's side of the newer promotion engine: the engine itself,
// the item entry handed to it, the discount board below the lines, and the
// sales value discounts that live on the lines from the tender key until the
// payment is concluded.
#include "screen/forms/frm_KELV.h"

#include "platform/data/DBDataSet.h"
#include "platform/data/Field.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "sale/dm_NewSalesDisc.h"
#include "screen/DiscBoard.h"
#include "screen/SalesScreen.h"
#include "shell/u_SysUtil.h"

#include <exception>
#include <memory>

namespace {

QString S(const char *s) { return QString::fromLatin1(s); }

// The region and type of the till's store, which promotions for a region or
// a kind of store are matched against. A store master without a type column
// matches on the region alone.
void SetStoreContext(TdmNewSalesDisc &engine, const QString &store) {
    TQuery q(S("qryNewDiscStore"));
    q.DatabaseName = S("dbGavSys");
    q.SetSQL(S("Select * from MAS_STORE where M_CODE = :code"));
    q.ParamByName(S("code"))->SetAsString(store);
    q.Open();
    if (q.IsEmpty()) return;
    if (TField *f = q.FindField(S("M_REGION"))) engine.StoreRegion = f->AsString().trimmed();
    if (TField *f = q.FindField(S("M_TYPE"))) engine.StoreType = f->AsString().trimmed();
}

} // namespace

void TFrmKELV::WireNewSalesDisc() {
    const TSalesScreenSettings &settings = m_screen->Settings;
    if (!settings.NewSalesDisc) return;

    // The screen's promotion hooks hold the engine, so it goes with the
    // screen logic, which the form frees before the sale module.
    std::shared_ptr<TdmNewSalesDisc> engine(new TdmNewSalesDisc(*m_sale));
    const QString store = SysUtil && !SysUtil->StoreCode.trimmed().isEmpty() ? SysUtil->StoreCode.trimmed()
                                                                             : engine->SaleStore().trimmed();
    SetStoreContext(*engine, store);
    engine->PluWithPrice = settings.PluWithPrice;
    engine->PluWithWeight = settings.PluWithWeight;
    engine->ChangSpPwp = settings.ChangSpPwp;

    screen::TSalesScreenPromotions &p = m_screen->Promotions;
    p.AddItemNew = [this, engine](const QString &code, const QString &entry) {
        // Search By may have changed the field since the last entry.
        engine->SearchField = m_screen->SearchField;
        engine->SearchCaption = m_screen->SearchCaption;
        engine->addItem_New(code, entry);
    };
    p.RefreshDiscBoard = [this, engine] {
        TDatabase *db = m_sale->tblSales.Database();
        if (!db || !m_sale->tblSales.Active() || engine->SaleTransNo() <= 0) return;
        m_sale->OfferList.Entries =
            screen::DiscBoardEntries(*db, engine->SaleStore(), engine->SaleCtrNo(), engine->SaleTransNo(),
                                     m_screen->Settings.DisplayCurrencySymbol, AmtPicture);
        if (m_sale->OfferList.Changed) m_sale->OfferList.Changed();
    };
    // The tender key logs around this call; a failure leaves the lines as
    // they were and keeps the payment screen closed.
    p.SalesValueDiscounts = [engine] { engine->CalculateSalesValueDisc(); };

    // Sales value discounts stay on the lines only when the payment is
    // concluded: a payment screen left any other way takes them off again.
    std::function<bool()> showTender = m_screen->View.ShowTenderForm;
    if (showTender) {
        m_screen->View.ShowTenderForm = [this, engine, showTender] {
            auto takeOff = [this, engine] {
                if (m_sale->TblSalesDtl.IsEmpty()) return;
                try {
                    engine->resetSalesDtl();
                } catch (const std::exception &) {
                    // The next tender computes the discounts again.
                }
            };
            bool concluded = false;
            try {
                concluded = showTender();
            } catch (...) {
                takeOff();
                throw;
            }
            if (!concluded) takeOff();
            return concluded;
        };
    }

    // Promotions for a customer group match the type of the sale's customer.
    std::function<void(bool)> customerOnSale = m_sale->Hooks.CustomerOnSale;
    m_sale->Hooks.CustomerOnSale = [engine, customerOnSale](bool on) {
        engine->CustomerGroup.clear();
        if (on && dmFCustomer && dmFCustomer->qryCustomer.Active() && !dmFCustomer->qryCustomer.IsEmpty())
            if (TField *type = dmFCustomer->qryCustomer.FindField(S("M_TYPE")))
                engine->CustomerGroup = type->AsString().trimmed();
        if (customerOnSale) customerOnSale(on);
    };

    m_sale->Hooks.CreatePromotionTables = [](int) {
        if (dmNewSalesDisc) dmNewSalesDisc->CreateTempTable();
    };
}
