/*
 * Fills page report templates with sale data and settings and sends them to a preview or, as a
 * PDF, to the printer. Tu80ColRc keeps three reports over one shared Data object: PrintReceipt80
 * prepares the sale receipt and OutputReceipt then puts it out, while the slip and the redeem
 * receipt do both in one call. During output the reports call back into the handlers registered by
 * name. OutputPageReport is the common way out, and its preview and print dialog go through a
 * replaceable windows interface.
 */
#include "payment/forms/u_80ColRc.h"

#include "devices/TextPrinter.h"
#include "devices/forms/dlg_Print80.h"
#include "platform/Latin1.h"
#include "platform/forms/ReportPreview.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QDir>

#include <stdexcept>

// The instance constructed last, or null once that one is destroyed.
Tu80ColRc *u80ColRc = nullptr;

using payment::TReceiptOutput;

namespace {

// The template's file in the program folder; the names are written with
// "/", so they read the same on every system.
QString TemplateFile(const QString &name) { return AppFile(name); }

// This and the two setters below skip a name the template does not contain, so a template may
// leave components out.
void SetVisible(report::TReport &r, const QString &name, bool visible) {
    if (report::TReportComponent *c = r.FindComponent(name)) c->Visible = visible;
}
void SetCaption(report::TReport &r, const QString &name, const QString &caption) {
    if (report::TReportComponent *c = r.FindComponent(name)) c->Caption = caption;
}
void SetLines(report::TReport &r, const QString &name, const QStringList &lines) {
    if (report::TReportComponent *c = r.FindComponent(name)) c->Lines = lines;
}

// The printer settings are read again at each call, so a change counts from the next print on.
report::TPrintTarget SettingsTarget() {
    const payment::TPagePrinter printer = payment::TPagePrinter::Read();
    report::TPrintTarget target;
    target.program = printer.Program;
    target.queue = printer.Queue;
    return target;
}

} // namespace

namespace {
// Neither pointer owns its object, which must outlive its use here. The second one, while set,
// takes precedence over the installed one.
IPageReportWindows *g_installedPageWindows = nullptr;
IPageReportWindows *g_pageWindows = nullptr;
} // namespace

void TPageReportWindows::Preview(report::TReport &report) {
    ShowReportPreview(report, QApplication::activeWindow(), SettingsTarget(), true, AppFile(S("Log")));
}

bool TPageReportWindows::PrintDialog(report::TPrintTarget &target) { return AskPrintTarget(target); }

void InstallPageReportWindows(IPageReportWindows &windows) { g_installedPageWindows = &windows; }

IPageReportWindows &PageReportWindows() {
    if (g_pageWindows) return *g_pageWindows;
    if (!g_installedPageWindows)
        throw std::logic_error("a page report is shown before the program installed its page report windows");
    return *g_installedPageWindows;
}

// Null ends the replacement and brings the installed windows back.
void UsePageReportWindows(IPageReportWindows *windows) { g_pageWindows = windows; }

// True means the report was previewed or the print succeeded; false covers no output, a cancelled
// question or dialog, and a failed print. The dialog is used on the printing ways only, not for
// the preview.
bool OutputPageReport(report::TReport &report, TReceiptOutput output, const QString &workName, bool printDialog) {
    switch (output) {
    case TReceiptOutput::Nothing: return false;
    case TReceiptOutput::Preview: PageReportWindows().Preview(report); return true;
    case TReceiptOutput::AskThenPrint:
        if (ui::MessageBox(S("Print Receipt ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) != ui::mbOK)
            return false;
        break;
    case TReceiptOutput::Print: break;
    }
    report::TPrintTarget target = SettingsTarget();
    // The dialog may change the target in place. Cancelling leaves before the PDF is written, so
    // the file of the previous print stays.
    if (printDialog) {
        if (!PageReportWindows().PrintDialog(target)) return false;
    }
    // The page goes to the print command as a file of the home's log
    // folder; it stays there until the next print of the same kind.
    const QString folder = AppFile(S("Log"));
    QDir().mkpath(folder);
    // The work name keeps the kinds apart: "Rcpt80" becomes Rcpt80.pdf, which a redeem print does
    // not overwrite.
    const QString pdf = QDir(folder).filePath(workName + S(".pdf"));
    report.RenderToPdf(pdf);
    const report::TPrintResult result = report::PrintPdf(pdf, target);
    // A failed print is shown to the user here, so callers need not report it again.
    if (!result.ok) {
        ui::ShowError(S("The receipt was not printed.\n") + result.error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Tu80ColRc

Tu80ColRc::Tu80ColRc(QObject *owner) : QObject(owner) {
    setObjectName(S("u80ColRc"));
    Settings = payment::TReceipt80Settings::Read();
    Data.DollarWord = Settings.DollarWord;
    Data.CentsWord = Settings.CentsWord;
    Data.LoanReturnMark.clear();
    Data.RefundReceipt = false;

    // The reports get the addresses of Data's queries, under the names their templates use. A
    // third argument names the pipeline a detail belongs to: plSubDtl under dpSalesDtl, and that
    // one under dpSales. The slip has no pipeline, as its texts are set directly.
    rpReceipt.SetPipeline(S("dpSales"), &Data.qrySales);
    rpReceipt.SetPipeline(S("dpSalesDtl"), &Data.qrySalesDtl, S("dpSales"));
    rpReceipt.SetPipeline(S("dpPayment"), &Data.qryPymt, S("dpSales"));
    rpReceipt.SetPipeline(S("plSubDtl"), &Data.qrySubDtl, S("dpSalesDtl"));
    rptRedeem.SetPipeline(S("dpSales"), &Data.qrySales);
    rptRedeem.SetPipeline(S("dpSalesDtl"), &Data.qrySalesDtl, S("dpSales"));
    for (report::TReport *r : {&rpReceipt, &rptBtmTitle, &rptRedeem}) RegisterHandlers(*r);
    rpReceipt.BeforePrint = [this] { rpReceiptBeforePrint(); };
    rptBtmTitle.BeforePrint = [this] { rptBtmTitleBeforePrint(); };
    rptRedeem.BeforePrint = [this] { rptRedeemBeforePrint(); };
    u80ColRc = this;
}

Tu80ColRc::~Tu80ColRc() {
    Data.CloseSale();
    Data.tblStatusCode.Close();
    // An instance created later has taken over the global pointer; destroying the older one must
    // not clear it.
    if (u80ColRc == this) u80ColRc = nullptr;
}

// All three reports get the same handlers, but those that call ApplyChangeLayout or clear the
// remark change components of rpReceipt, whichever report calls them.
void Tu80ColRc::RegisterHandlers(report::TReport &r) {
    using C = report::TReportComponent;
    r.RegisterPrintHandler(S("lblChangePrint"), [this](C &c) { lblChangePrint(c); });
    r.RegisterTextHandler(S("DBTChangeGetText"), [this](C &c, QString &t) { DBTChangeGetText(c, t); });
    r.RegisterCalcHandler(S("vNewBalanceCalc"), [this](C &c) { vNewBalanceCalc(c); });
    r.RegisterCalcHandler(S("vPrvNowDeposit"), [this](C &c) { vPrvNowDeposit(c); });
    r.RegisterCalcHandler(S("vRemainLmtCalc"), [this](C &c) { vRemainLmtCalc(c); });
    r.RegisterTextHandler(S("ppDBText28GetText"), [this](C &c, QString &t) { ppDBText28GetText(c, t); });
    r.RegisterPrintHandler(S("mmRemarkPrint"), [this](C &c) { mmRemarkPrint(c); });
    r.RegisterBandHandler(S("ppDetailBand5AfterPrint"), [this] { ppDetailBand5AfterPrint(); });
    r.RegisterPrintHandler(S("dbtQtyPointPrint"), [this](C &c) { dbtQtyPointPrint(c); });
    r.RegisterPrintHandler(S("dbtQtyPrint"), [this](C &c) { dbtQtyPrint(c); });
    r.RegisterPrintHandler(S("dbtAmtPrint"), [this](C &c) { dbtAmtPrint(c); });
}

// Must come before OutputReceipt, which only puts out what is loaded here. The sale is prepared
// first because the choice of template is asked of Data, and captions and regions follow the load
// because they are set on the template's components.
void Tu80ColRc::PrintReceipt80(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                               const QString &customerId, bool reprint) {
    // Copied again so that words changed in Settings since construction reach this receipt.
    Data.DollarWord = Settings.DollarWord;
    Data.CentsWord = Settings.CentsWord;
    Data.PrepareSale(source, store, ctrNo, transNo, customerId);
    m_reprint = reprint;
    rpReceipt.LoadFromFile(TemplateFile(Data.SaleTemplate()));

    const payment::TTaxCaptions captions = payment::ReadTaxCaptions();
    for (int i = 0; i < 4; ++i) {
        // The components are numbered from 1: the first pair of captions goes to lbTA1 and lbTX1,
        // the last to lbTA4 and lbTX4.
        const QString n = QString::number(i + 1);
        SetCaption(rpReceipt, S("lbTA") + n, captions.Taxable[i]);
        SetCaption(rpReceipt, S("lbTX") + n, captions.Tax[i]);
    }
    const payment::TReceiptRegions regions = Data.Regions(reprint);
    SetVisible(rpReceipt, S("rgDeposit"), regions.Deposit);
    SetVisible(rpReceipt, S("rgDepChange"), regions.DepChange);
    SetVisible(rpReceipt, S("rgReprint"), regions.Reprint);
    // Has to follow the regions above, as it may decide rgDepChange differently and its decision
    // is the one to stay.
    ApplyChangeLayout();
}

void Tu80ColRc::OutputReceipt(TReceiptOutput output) {
    OutputPageReport(rpReceipt, output, S("Rcpt80"), ShowPrintDialog);
}

void Tu80ColRc::PrintSlip(const QString &title1, const QString &title2, const QString &title3, const QString &rcptNo,
                          const QString &shift, const QString &operId, const QString &ctrNo) {
    // Closes the sale query however the method ends, by an exception too. A receipt prepared
    // earlier loses its sale with it, so PrintReceipt80 has to run again before the next
    // OutputReceipt.
    struct CloseSale {
        payment::TReceipt80Data &data;
        ~CloseSale() { data.qrySales.Close(); }
    } closeAtEnd{Data};
    rptBtmTitle.LoadFromFile(TemplateFile(payment::SlipTemplate()));
    SetCaption(rptBtmTitle, S("TxTitle1"), title1);
    SetCaption(rptBtmTitle, S("TxTitle2"), title2);
    SetCaption(rptBtmTitle, S("TxTitle3"), title3);
    SetCaption(rptBtmTitle, S("lblRcpt"), rcptNo);
    SetCaption(rptBtmTitle, S("lblShift"), shift);
    SetCaption(rptBtmTitle, S("lblOperID"), operId);
    SetCaption(rptBtmTitle, S("lblCtrNo"), ctrNo);
    // The output way follows the settings, but the print dialog stays off for slips, whatever
    // ShowPrintDialog says.
    OutputPageReport(
        rptBtmTitle,
        payment::SlipOutput(SysSettings().Devices.DirectToPrinter, Settings.AskPrintReceipt, Settings.ViewOnScreen),
        S("RcptBtm"), false);
}

// The source is the last parameter here and the first in PrintReceipt80. Both methods prepare the
// same Data, so a sale receipt should be put out before a redeem receipt is begun.
void Tu80ColRc::PrintRedeemReceipt(const QString &store, const QString &ctrNo, const QString &transNo,
                                   const QString &customerId, bool reprint, int source) {
    Data.DollarWord = Settings.DollarWord;
    Data.CentsWord = Settings.CentsWord;
    Data.PrepareRedeem(source, store, ctrNo, transNo, customerId);
    rptRedeem.LoadFromFile(TemplateFile(payment::RedeemTemplate()));
    SetVisible(rptRedeem, S("rgRdmReprint"), reprint);
    SetCaption(rptRedeem, S("lblRedeemed"), Data.RedeemedPoints());
    OutputPageReport(
        rptRedeem,
        payment::SlipOutput(SysSettings().Devices.DirectToPrinter, Settings.AskPrintReceipt, Settings.ViewOnScreen),
        S("Redeem"), false);
}

// ---------------------------------------------------------------- handlers

void Tu80ColRc::rpReceiptBeforePrint() {
    // Header and footer are filled when the report starts, so they show Settings as they are at
    // output and not as they were when the template was loaded.
    SetLines(rpReceipt, S("mmTitle1"), Settings.Header80);
    SetLines(rpReceipt, S("mmTitle2"), Settings.Header802);
    SetLines(rpReceipt, S("mmBtmMsg"), Settings.Footer80);
    // The deposit groups may stand in bands printed before the change label.
    ApplyChangeLayout();
}

void Tu80ColRc::rptBtmTitleBeforePrint() {
    SetLines(rptBtmTitle, S("mmMsgTitle1"), Settings.Header80);
    SetLines(rptBtmTitle, S("mmMsgTitle2"), Settings.Header802);
    SetLines(rptBtmTitle, S("ppMRcptBtmMsg"), Settings.Footer80);
}

void Tu80ColRc::rptRedeemBeforePrint() {
    SetLines(rptRedeem, S("mmRedeem1"), Settings.Header80);
    SetLines(rptRedeem, S("mmRedeem2"), Settings.Header802);
    SetLines(rptRedeem, S("mmRedeemBtmMsg"), Settings.Footer80);
}

// Runs when the receipt is prepared, when its output starts and when the change label prints. The
// caption is set each time; an optional without a value leaves its components as the template or
// the regions set them, while one holding false hides them.
void Tu80ColRc::ApplyChangeLayout() {
    const payment::TChangeLayout layout = Data.Change();
    SetCaption(rpReceipt, S("lblChange"), layout.Caption);
    if (layout.DepChangeRegion) SetVisible(rpReceipt, S("rgDepChange"), *layout.DepChangeRegion);
    if (layout.DepositPaidGroup)
        for (const QString &name : payment::DepositPaidGroupComponents())
            SetVisible(rpReceipt, name, *layout.DepositPaidGroup);
    if (layout.DepositGroup)
        for (const QString &name : payment::DepositGroupComponents()) SetVisible(rpReceipt, name, *layout.DepositGroup);
}

void Tu80ColRc::lblChangePrint(report::TReportComponent &c) {
    ApplyChangeLayout();
    // Set on the calling component as well, since it need not be the lblChange of rpReceipt.
    c.Caption = Data.Change().Caption;
}

void Tu80ColRc::DBTChangeGetText(report::TReportComponent &, QString &text) {
    // Without a sale the change counts as 0 and no field is read.
    const double change = Data.SaleFound() ? Data.qrySales.FieldByName(S("SALES_CHANGE"))->AsFloat() : 0;
    text = payment::ChangeText(text, change);
}

void Tu80ColRc::vNewBalanceCalc(report::TReportComponent &c) {
    if (!Data.SaleFound()) return;
    // Subtracted as Currency and turned into a double only at the end, so the cents stay exact:
    // 100.00 less 30.10 gives 69.90. With no sale the value is left alone.
    const Currency balance = Data.qrySales.FieldByName(S("SALES_GROSS"))->AsCurrency() -
                             Data.qrySales.FieldByName(S("SALES_DEPAMT"))->AsCurrency();
    c.Value = balance.ToDouble();
}

void Tu80ColRc::vPrvNowDeposit(report::TReportComponent &c) {
    // One handler serves several deposit variables and tells them apart by component name. An
    // unknown name, or a sum Data does not have, leaves the value unchanged.
    const std::optional<payment::TDepositSum> which = payment::DepositSumOf(c.Name);
    if (!which) return;
    if (const std::optional<Currency> sum = Data.DepositSum(*which)) c.Value = sum->ToDouble();
}

void Tu80ColRc::vRemainLmtCalc(report::TReportComponent &) {}

void Tu80ColRc::ppDBText28GetText(report::TReportComponent &, QString &text) {
    // A status text from Data replaces the field's own text; an empty one lets it stand.
    if (!Data.StatusText.isEmpty()) text = Data.StatusText;
}

void Tu80ColRc::mmRemarkPrint(report::TReportComponent &c) { c.Lines = Data.RemarkLines(); }

// Empties the remark once the band is printed; mmRemarkPrint fills it again from Data.
void Tu80ColRc::ppDetailBand5AfterPrint() { SetLines(rpReceipt, S("mmRemark"), {}); }

// The quantity picture of the system settings overrides the format written in the template.
void Tu80ColRc::dbtQtyPointPrint(report::TReportComponent &c) { c.DisplayFormat = SysSettings().Formats.QtyPicture; }

void Tu80ColRc::dbtQtyPrint(report::TReportComponent &) {}

void Tu80ColRc::dbtAmtPrint(report::TReportComponent &) {}

// ---------------------------------------------------------------- 40 columns on a page

void PrintRcpt40To80(const QStringList &lines, bool preview) {
    // With this setting off nothing comes out, not even when a preview is asked for.
    if (!SysSettings().Receipt.Receipt40ColOnLPT) return;
    ui::RunReportingFailures([&] {
        // Uses a report and settings of its own, so it needs no Tu80ColRc and leaves a receipt
        // prepared there untouched.
        report::TReport rpt40to80;
        rpt40to80.LoadFromFile(TemplateFile(payment::ReceiptOnPageTemplate()));
        // The page shows what the receipt paper shows: a double-size line's
        // markers are the receipt printer's, not text of the receipt.
        SetLines(rpt40to80, S("pmReceipt"), devices::PaperLines(lines));
        const payment::TReceipt80Settings settings = payment::TReceipt80Settings::Read();
        OutputPageReport(rpt40to80,
                         payment::SaleReceiptOutput(SysSettings().Devices.DirectToPrinter, preview,
                                                    settings.AskPrintReceipt, settings.ViewOnScreen),
                         S("Rcpt40to80"), payment::ShowPrintDialogSetting());
    });
}
