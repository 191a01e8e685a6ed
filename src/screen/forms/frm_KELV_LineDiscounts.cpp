// The sales screen's line discounts: their actions and pick lists.
#include "screen/forms/frm_KELV.h"

#include "screen/LineDiscounts.h"
#include "screen/SalesScreen.h"

void TFrmKELV::WireLineDiscounts() { m_lineDiscounts = std::make_unique<screen::TLineDiscounts>(*m_screen); }

void TFrmKELV::execFunction(const QString &) {}
