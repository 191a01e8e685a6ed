// The sales screen's sales value discount: the Sales Discount function and
// its form.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "screen/SalesScreen.h"
#include "screen/forms/frm_SalesDisc.h"

void TFrmKELV::WireSalesDiscount() {
    // From its action (menu, short cut, touch key) the function reads the
    // code field as it stands.
    AddRunner(S("Sales Discount"), [this] { m_screen->SalesDiscount(); });
}

std::shared_ptr<void> TFrmKELV::ShowSalesDiscountForm(screen::TSalesValueDiscount &discounts) {
    auto *form = new TfrmSalesDisc(this, discounts);
    form->ShowQualifyingDiscounts();
    return std::shared_ptr<void>(form, [](void *p) { delete static_cast<TfrmSalesDisc *>(p); });
}
