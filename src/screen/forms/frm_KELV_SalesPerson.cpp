#include "screen/forms/frm_KELV.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/LineEdits.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SalesPerson.h"

#include <QLabel>
#include <QPixmap>
#include <memory>

namespace {

// The salesperson's photo in the item picture of the active layout, where
// the screen has one; a salesperson without a photo clears it.
void ShowSalesPersonPhoto(QWidget *screen, bool touch, const QString &code) {
    auto *picture = screen->findChild<QLabel *>(touch ? QStringLiteral("imTS_Item") : QStringLiteral("imItem"));
    if (!picture || !dmFCustomer || !dmFCustomer->FindPromoter(code)) return;
    QPixmap photo;
    photo.loadFromData(dmFCustomer->TblPromoter.FieldByName(QStringLiteral("M_PHOTO"))->Value().toByteArray());
    if (photo.isNull())
        picture->clear();
    else
        picture->setPixmap(photo);
}

} // namespace

// The salesperson of the sale's lines: picked by the cashier, or asked for
// by the sale core when an item that requires one is added. The code chosen
// last is offered again until a Cancel forgets it.
void TFrmKELV::WireSalesPerson() {
    AddRunner(QStringLiteral("Select Salesperson"), [this] { SelectSalesPerson(true); });
}

void TFrmKELV::SelectSalesPerson(bool fromAction) {
    TdmKELV &sale = *m_sale;
    TDataSet &lines = sale.TblSalesDtl;
    const QString flags = lines.Active() && !lines.IsEmpty()
                              ? lines.FieldByName(QStringLiteral("SDTL_FUNCSTATUS"))->AsString()
                              : QString();
    if (screen::PromoterBarred(flags, sale.Settings.NoPromoterForPromotionItem)) return;
    EnterScreenFunction({QStringLiteral("Select Salesperson"), QString()}, fromAction);
    TfrmSalesPerson dlg(this, sale, m_lastSalesPerson, m_screen->Settings.CompulsorySalesperson);
    if (dlg.exec() != QDialog::Accepted) {
        m_lastSalesPerson.clear();
        return;
    }
    const QString code = dlg.Code();
    m_lastSalesPerson = code;
    screen::ApplySalesPerson(sale, dlg.Scope(), code);
    if (sale.DisplayItemPhoto && !code.isEmpty()) ShowSalesPersonPhoto(this, m_touch, code);
}

// Asked in the middle of adding an item whose line is already posted: a
// failure here is reported and the rest of the item's entry goes on.
void TFrmKELV::SalesPersonAction() {
    try {
        SelectSalesPerson(false);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}
