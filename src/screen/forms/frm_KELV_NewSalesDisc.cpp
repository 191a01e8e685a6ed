// The sales screen's side of the newer promotion engine: the engine itself,
// the item entry handed to it, the discount board below the lines, and the
// sales value discounts that live on the lines from the tender key until the
// payment is concluded.
#include "platform/Latin1.h"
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

    // The form frees the engine before the sale module.
    std::shared_ptr<TdmNewSalesDisc> engine(new TdmNewSalesDisc(*m_sale));
    const QString store = SysUtil && !SysUtil->StoreCode.trimmed().isEmpty() ? SysUtil->StoreCode.trimmed()
                                                                             : engine->SaleStore().trimmed();
    SetStoreContext(*engine, store);
    engine->PluWithPrice = settings.PluWithPrice;
    engine->PluWithWeight = settings.PluWithWeight;
    engine->ChangSpPwp = settings.ChangSpPwp;

    // Promotions for a customer group match the type of the sale's
    // customer (CustomerOnSale); the purchase-with-purchase saving asks the
    // engine for its regular prices.
    m_promotionEngine = engine;
}

// ---- the screen logic's calls into the engine; nothing without it

void TFrmKELV::AddItemNew(const QString &code, const QString &entry) {
    if (!m_promotionEngine) return;
    // Search By may have changed the field since the last entry.
    m_promotionEngine->SearchField = m_screen->SearchField;
    m_promotionEngine->SearchCaption = m_screen->SearchCaption;
    m_promotionEngine->addItem_New(code, entry);
}

void TFrmKELV::RefreshDiscBoard() {
    const std::shared_ptr<TdmNewSalesDisc> engine = m_promotionEngine;
    if (!engine) return;
    TDatabase *db = m_sale->tblSales.Database();
    if (!db || !m_sale->tblSales.Active() || engine->SaleTransNo() <= 0) return;
    m_sale->OfferList.Entries =
        screen::DiscBoardEntries(*db, engine->SaleStore(), engine->SaleCtrNo(), engine->SaleTransNo(),
                                 m_screen->Settings.DisplayCurrencySymbol, SysSettings().Formats.AmtPicture);
    if (m_sale->OfferList.Changed) m_sale->OfferList.Changed();
}

// The tender key logs around this call; a failure leaves the lines as they
// were and keeps the payment screen closed.
void TFrmKELV::SalesValueDiscounts() {
    if (m_promotionEngine) m_promotionEngine->CalculateSalesValueDisc();
}

void TFrmKELV::CreatePromotionTables(int) {
    if (dmNewSalesDisc) dmNewSalesDisc->CreateTempTable();
}

// The engine's price of the purchase-with-purchase row (promotion code, item,
// row number) is the item's regular price; a row it does not hold adds
// nothing to the saving.
std::optional<double> TFrmKELV::EngineRegularPrice(const QString &code, const QString &pluLinkId, const QString &link) {
    const std::shared_ptr<TdmNewSalesDisc> engine = m_promotionEngine;
    bool codeOk = false, rowOk = false;
    const qint64 promoCode = code.trimmed().toLongLong(&codeOk);
    const int row = link.trimmed().toInt(&rowOk);
    if (!engine || !codeOk || !rowOk) return std::nullopt;
    const double regular = engine->GetPWPSPrice(promoCode, pluLinkId, row);
    if (regular == 0) return std::nullopt;
    return regular;
}
