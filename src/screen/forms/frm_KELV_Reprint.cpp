// The re-print and printer functions of the sales screen: re-print of an
// earlier receipt, the payment-detail change through the re-print form, the
// validation slip, the printer switched off and on for the run, the page
// eject; and the two printing operations other parts of the program use.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "screen/forms/frm_RePrintRc.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/ReceiptReprint.h"
#include "screen/SalesScreen.h"
#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <memory>

namespace {

// The screen's re-print actions: its own composition of a receipt.
class TScreenReprintActions : public TReprintActions {
public:
    explicit TScreenReprintActions(TFrmKELV &screen) : m_screen(screen) {}
    void ReprintReceipt(const QString &rcptNo) override { m_screen.ReprintReceipt(rcptNo); }

private:
    TFrmKELV &m_screen;
};

} // namespace

IReprintActions &TFrmKELV::ReprintActions() {
    if (!m_ownReprintActions) m_ownReprintActions = std::make_shared<TScreenReprintActions>(*this);
    return m_reprintActions ? *m_reprintActions : *m_ownReprintActions;
}

void TFrmKELV::UseReprintActions(IReprintActions *actions) { m_reprintActions = actions; }

void TFrmKELV::WireReprint() {
    const auto saleHasLines = [this] { return m_sale->TblSalesDtl.Active() && !m_sale->TblSalesDtl.IsEmpty(); };
    // The re-print form over the screen; after it closes the next receipt's
    // head is printed at once when receipts are printed line by line.
    const auto runForm = [this](bool paymentChange, const QString &authorisedBy) {
        TfrmRePrintRc form(ReprintActions(), this);
        form.PaymentChangeMode = paymentChange;
        form.PaymentChangeAuthorisedBy = authorisedBy;
        form.Settings.ReceiptColumn = m_screen->Settings.ReceiptColumn;
        form.Settings.OnLinePrinting = m_screen->Settings.OnLinePrinting;
        form.exec();
        if (m_screen->Settings.OnLinePrinting) m_sale->PrintReceiptHeader(false, false);
    };

    AddRunner(S("Reprint Receipt"), [this, saleHasLines, runForm] {
        if (saleHasLines()) return;
        EnterScreenFunction({S("Reprint Receipt"), S("REPRNT")}, true);
        runForm(false, QString());
        if (m_screen->Settings.UseInitialSalesRemark && m_runners.contains(S("Sales Remark")))
            RunAction(S("Sales Remark"));
    });

    // The change of a payment's type is reached through the re-print form;
    // the mode is handed to it in memory, and the change itself checks its
    // right again, whichever road leads to it.
    AddRunner(S("Change Payment Detail"), [this, saleHasLines, runForm] {
        if (saleHasLines()) return;
        m_sale->WritePluSalesLog(S("[") + QString(8, QLatin1Char('0')) + S("][") + QString(16, QLatin1Char(' ')) +
                                 S("]Login To Change Payment Detail"));
        const QString authorisedBy = EnterScreenFunction({S("Change Payment Detail"), S("CHGPAY")}, true);
        runForm(true, authorisedBy);
    });

    // The validation slip is printed by the slip station's routine (the
    // screen's slip printer).
    AddRunner(S("Validate"), [this, saleHasLines] {
        EnterScreenFunction({S("Validate"), QString()}, true);
        if (saleHasLines()) {
            m_sale->PrintLineValidation();
            return;
        }
        const QString file = AppFile(S("Log/TempTxt.txt"));
        QString text;
        for (const QString &line : m_sale->PaymentValidationList) text += line + S("\r\n");
        screen::WriteReprintFile(file, text);
        devices::PrintValidationSlip(file);
    });

    // The printer state lives in memory for the run; the next start reads
    // the setting again. The menu's check mark shows it.
    auto printerOn = std::make_shared<bool>(SysSettings().Devices.DirectToPrinter);
    if (QAction *a = Action(S("Printer On/Off"))) {
        a->setCheckable(true);
        a->setChecked(*printerOn);
    }
    AddRunner(S("Printer On/Off"), [this, printerOn] {
        EnterScreenFunction({S("Printer On/Off"), QString()}, true);
        *printerOn = !*printerOn;
        if (QAction *a = Action(S("Printer On/Off"))) a->setChecked(*printerOn);
        devices::ShowCustomerDisplay((*printerOn ? S("PRINTER ON") : S("PRINTER OFF")) + S("\r\n "), false);
        SysSettings().Devices.DirectToPrinter = *printerOn;
    });

    AddRunner(S("Eject Page"), [] {
        if (!SysSettings().Devices.DirectToPrinter) return;
        SendToPrinterPort(S("\x1b") + S("j") + QString(7, QLatin1Char('\n')), SysSettings().Devices.PrinterPort);
    });
}

void TFrmKELV::ReprintReceipt(const QString &rcptNo) {
    struct NewSaleAfter {
        TFrmKELV *screen;
        ~NewSaleAfter() {
            screen->m_sale->AddOnItemsPrinted = false;
            ui::RunReportingFailures([this] { screen->m_screen->NewSales(); });
        }
    } after{this};
    screen::ComposeReceiptAgain(*m_sale, rcptNo);
}

void TFrmKELV::PrintOnlineText(const QString &title, int width, const QStringList &lines) {
    if (!m_screen->Settings.OnLinePrinting) return;
    for (const QString &piece : screen::OnlineTextPieces(title, width, lines)) devices::PrintLineDirect(piece);
}
