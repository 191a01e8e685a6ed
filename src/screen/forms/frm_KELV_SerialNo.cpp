#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/SerialNumbers.h"
#include "screen/forms/dlg_EnterSN.h"
#include "shell/KwbLib.h"

namespace {

// SDTL_FUNCSTATUS position 9: the line may no longer be changed.
constexpr int kLineFixed = 9;

} // namespace

// The serial numbers of a line are typed when a serial-numbered line is
// added or its quantity changes (the sale core asks), and again through the
// Serial Number function for the current line.
void TFrmKELV::WireSerialNumbers() {
    const auto saleStatus = [this] { return m_sale->tblSales.FieldByName(S("SALES_STATUS"))->AsString(); };

    AddRunner(S("Serial Number"), [this, saleStatus] {
        TDataSet &lines = m_sale->TblSalesDtl;
        if (!lines.Active() || lines.IsEmpty()) return;
        const auto l = [&lines](const char *name) { return lines.FieldByName(S(name)); };
        if (FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, kLineFixed)) return;
        if (!m_sale->UseOnlineStock) return;
        if (l("SDTL_SEQNO")->IsNull() || l("SDTL_SEQNO")->AsString().trimmed().isEmpty()) return;
        const int kind = screen::SearchCodeKindOf(m_screen->SearchField);
        const QString code = kind == 0   ? l("SDTL_PLUNO")->AsString()
                             : kind == 1 ? l("SDTL_BARCODE")->AsString()
                                         : l("SDTL_ALU")->AsString();
        ::EnterSerialNumbers(this, kind, l("SDTL_DTLLINK")->AsString(), l("SDTL_SHORTDESC")->AsString(), code,
                             l("SDTL_ITEMTYPE")->AsString().trimmed().toUpper() + QLatin1Char('I'), saleStatus());
    });
}

bool TFrmKELV::EnterSerialNumbers(const QString &lineKey, const QString &desc, const QString &code,
                                  const QString &type) {
    return ::EnterSerialNumbers(this, screen::SearchCodeKindOf(m_screen->SearchField), lineKey, desc, code, type,
                                m_sale->tblSales.FieldByName(S("SALES_STATUS"))->AsString());
}
