// The 80-column template receipts of the sales screen: with "RECEIPT COLUMN"
// 80 the sale receipts, the cash slips and the redemption receipts go to the
// page templates instead of the text printer. The sale is stored before any
// of them prints, so whatever goes wrong here is told to the cashier and
// goes no further.
#include "screen/forms/frm_KELV.h"

#include "payment/forms/u_80ColRc.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/forms/SaleSlipPrinter.h"
#include "shell/u_SysUtil.h"

void TFrmKELV::Wire80ColReceipts() {
    const TSalesScreenSettings &settings = m_screen->Settings;
    if (settings.ReceiptColumn != 80) return;

    // Owned by the screen: it goes with the screen.
    auto *rc = new Tu80ColRc(this);
    rc->Settings.Header80 = payment::MemoLines(settings.Header80);
    rc->Settings.Header802 = payment::MemoLines(settings.Header802);
    rc->Settings.Footer80 = m_sale->ReceiptTexts.Footer80;
    rc->Settings.DollarWord = settings.DollarWord;
    rc->Settings.CentsWord = settings.CentsWord;
    rc->Settings.AskPrintReceipt = settings.AskPrintReceipt;
    rc->Settings.ViewOnScreen = settings.View80ColumnOnScreen;

    SlipPrinter().Use80ColumnTemplates(rc);
}
