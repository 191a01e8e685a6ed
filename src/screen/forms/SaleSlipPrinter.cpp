/*
 * Splits the sale module's prints two ways. Slips and text blocks go straight to the text printer,
 * while the 80-column prints go through page templates that another object owns. Each 80-column
 * print asks the weak pointer afresh, so templates deleted in the meantime count as none and the
 * print answers false.
 */
#include "screen/forms/SaleSlipPrinter.h"

#include "devices/TextPrinter.h"
#include "payment/forms/u_80ColRc.h"
#include "payment/Receipt80.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

void TSaleSlipPrinter::PrintValidationSlip(const QString &path) { devices::PrintValidationSlip(path); }

// The blocks printed at once (item void, exemption, line remarks) go to the
// receipt printer as one text.
void TSaleSlipPrinter::PrintTextBlock(const QStringList &lines) {
    // The join puts a line end only between lines, so the last one gets its own: A and B become A,
    // CRLF, B, CRLF. An empty list still sends one CRLF.
    devices::PrintTextBlock(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), QString(), false, false, true,
                            false);
}

// The sale is stored before any 80-column print, so whatever goes wrong here
// is told to the cashier and goes no further.
bool TSaleSlipPrinter::Print80ColReceipt(int source, bool reprint, const QString &store, const QString &ctrNo,
                                         const QString &transNo, const QString &customerId, bool preview) {
    Tu80ColRc *rc = m_templates.data();
    if (!rc) return false;
    ui::RunReportingFailures([&] {
        // The templates object outlives a print, so these are set again each time and must come
        // before the receipt is built; otherwise the previous receipt's choices would still stand.
        rc->Data.RefundReceipt = payment::UseRefundReceiptSetting();
        rc->ShowPrintDialog = payment::ShowPrintDialogSetting();
        rc->PrintReceipt80(source, store, ctrNo, transNo, customerId, reprint);
        rc->OutputReceipt(payment::SaleReceiptOutput(SysSettings().Devices.DirectToPrinter, preview,
                                                     rc->Settings.AskPrintReceipt, rc->Settings.ViewOnScreen));
    });
    // True says the templates took the job, not that it printed: a failure has been reported by
    // then and must not lead to a second receipt in 40 columns.
    return true;
}

bool TSaleSlipPrinter::Print80ColSlip(const QString &title1, const QString &title2, const QString &title3,
                                      const QString &rcptNo, const QString &shift, const QString &operId,
                                      const QString &ctrNo) {
    Tu80ColRc *rc = m_templates.data();
    if (!rc) return false;
    ui::RunReportingFailures([&] { rc->PrintSlip(title1, title2, title3, rcptNo, shift, operId, ctrNo); });
    return true;
}

bool TSaleSlipPrinter::Print80ColRedeemReceipt(int source, const QString &store, const QString &ctrNo,
                                               const QString &transNo, const QString &customerId, bool reprint) {
    Tu80ColRc *rc = m_templates.data();
    if (!rc) return false;
    ui::RunReportingFailures([&] { rc->PrintRedeemReceipt(store, ctrNo, transNo, customerId, reprint, source); });
    return true;
}
