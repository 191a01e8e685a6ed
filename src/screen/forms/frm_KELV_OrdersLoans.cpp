// Stock orders into the sale and loans.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/Loans.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenFieldLists.h"
#include "screen/StockOrder.h"
#include "platform/data/LookupRoutines.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <memory>

void TFrmKELV::WireOrdersAndLoans() {
    screen::TSalesScreen &s = *m_screen;
    m_stockOrder = std::make_unique<screen::TStockOrder>(s, *this);
    m_loans = std::make_unique<screen::TLoans>(s, *this);
    screen::TStockOrder *order = m_stockOrder.get();
    screen::TLoans *loans = m_loans.get();

    if (s.Settings.EnableOrderPurchase) {
        const TColumnList columns =
            LoadColumnFile(ScreenHomeFile(SysSettings().Paths.AppPath, kSearchOrderFieldFile), {});
        for (const TColumnDef &c : columns.columns)
            order->LookupColumns << c.field + QLatin1Char('\t') + QString::number(c.width) + QLatin1Char('\t') +
                                        c.title;
        try {
            order->OpenOrderList();
        } catch (const std::exception &) {
            // The list is read again when the function runs; its failure is
            // reported there.
        }
    }
    if (QAction *a = Action(S("Search By Order"))) a->setVisible(s.Settings.EnableOrderPurchase);
    AddRunner(S("Search By Order"), [order] { order->SelectOrder(true); });

    AddRunner(S("Loan Out"), [loans] { loans->LoanOut(true); });
    AddRunner(S("Loan Return"), [loans] { loans->LoanReturn(true); });
    AddRunner(S("Overall Loan Return"), [loans] { loans->OverallLoanReturn(true); });
    AddRunner(S("Loan Conclude"), [loans] { loans->LoanConclude(true); });
}

bool TFrmKELV::PickLoan(TSearchDialogDef &dialog) {
    TLookupSpec spec;
    spec.LookupTable = dialog.ShadowTable;
    spec.Settings.Caption = dialog.Caption;
    for (const QString &field : dialog.Columns) spec.Settings.Selected << field + S("\t12\t") + field;
    return RunLookupSpec(spec, this);
}

void TFrmKELV::SetActionsBlocked(bool blocked) { ActionsBlocked = blocked; }

// Both grids follow the lines through their model: with the lines' controls
// disabled they stay as they are while every line is marked, and read the
// lines once when they are enabled again.
void TFrmKELV::SetLineDisplay(bool on) {
    if (on)
        m_sale->TblSalesDtl.EnableControls();
    else
        m_sale->TblSalesDtl.DisableControls();
}
