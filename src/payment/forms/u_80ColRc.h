#pragma once
// The 80-column template receipts: the sale receipt, the cash slips and the
// redemption receipt printed through report templates on a page printer, or
// shown in a preview. Never shown itself: it holds the three reports, wires
// their pipelines to the sale read back (payment::TReceipt80Data) and
// answers the handlers the templates name. Every print loads its template
// again, so a template changed on disk takes effect at the next print.
//
// The sales screen makes the one instance (u80ColRc) when receipts are 80
// columns wide; a caller that needs one of its own makes and frees it.
#include "payment/Receipt80.h"
#include "platform/report/Report.h"

#include <QObject>
#include <functional>

class Tu80ColRc : public QObject {
    Q_OBJECT
public:
    explicit Tu80ColRc(QObject *owner = nullptr);
    ~Tu80ColRc() override;

    payment::TReceipt80Data Data;
    // The headers, footer, words and output switches; read when made (the
    // sales screen hands over its own reading).
    payment::TReceipt80Settings Settings;
    // The sale receipt asks for the printer and copies before it prints.
    bool ShowPrintDialog = true;

    report::TReport rpReceipt, rptBtmTitle, rptRedeem;

    // Prepares rpReceipt for one sale: reads it, loads its template, sets
    // captions and regions. Prints nothing. Raises when the template or the
    // sale cannot be read.
    void PrintReceipt80(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                        const QString &customerId, bool reprint);
    // Sends the prepared sale receipt where the output says.
    void OutputReceipt(payment::TReceiptOutput output);
    // A cash-movement or no-sale slip (receipt number empty in BIR mode).
    void PrintSlip(const QString &title1, const QString &title2, const QString &title3, const QString &rcptNo,
                   const QString &shift, const QString &operId, const QString &ctrNo);
    // A redemption receipt of a sale in the database of its source.
    void PrintRedeemReceipt(const QString &store, const QString &ctrNo, const QString &transNo,
                            const QString &customerId, bool reprint, int source = 0);

    // ---- the handlers the templates name
    void rpReceiptBeforePrint();
    void rptBtmTitleBeforePrint();
    void rptRedeemBeforePrint();
    void lblChangePrint(report::TReportComponent &c);
    void DBTChangeGetText(report::TReportComponent &c, QString &text);
    void vNewBalanceCalc(report::TReportComponent &c);
    void vPrvNowDeposit(report::TReportComponent &c);
    void vRemainLmtCalc(report::TReportComponent &c);
    void ppDBText28GetText(report::TReportComponent &c, QString &text);
    void mmRemarkPrint(report::TReportComponent &c);
    void ppDetailBand5AfterPrint();
    void dbtQtyPointPrint(report::TReportComponent &c);
    void dbtQtyPrint(report::TReportComponent &c);
    void dbtAmtPrint(report::TReportComponent &c);

private:
    void RegisterHandlers(report::TReport &report);
    void ApplyChangeLayout();
    bool m_reprint = false;
};

// The one instance of the sales screen; null without one.
extern Tu80ColRc *u80ColRc;

// What the page reports need of the screen around them.
class IPageReportWindows {
public:
    virtual ~IPageReportWindows() = default;

    virtual void Preview(report::TReport &report) = 0;
    // Asks for the printer and copies; false when the cashier cancels.
    virtual bool PrintDialog(report::TPrintTarget &target) = 0;
};

// The program's: the preview window and the printer dialog.
class TPageReportWindows : public IPageReportWindows {
public:
    void Preview(report::TReport &report) override;
    bool PrintDialog(report::TPrintTarget &target) override;
};

// Puts in the windows the page reports use: the program installs
// TPageReportWindows at start (InstallProgramForms); they stay with the
// caller for the whole run.
void InstallPageReportWindows(IPageReportWindows &windows);
// The windows the page reports use: the installed ones, unless a test has
// put in its own (UsePageReportWindows; null puts the installed ones back).
// Raises std::logic_error when none are installed (a fault of the program's
// wiring).
IPageReportWindows &PageReportWindows();
void UsePageReportWindows(IPageReportWindows *windows);

// Sends a report where the output says: a PDF under the home's Log/ named
// after workName, handed to the print command of [HARDWARE SETTING]
// "80 COLUMN PRINT COMMAND" and "80 COLUMN PRINTER"; with printDialog the
// printer and copies are asked first. True when it printed or was shown.
// A print that fails is told to the cashier.
bool OutputPageReport(report::TReport &report, payment::TReceiptOutput output, const QString &workName,
                      bool printDialog);

// A 40-column receipt's lines on an 80-column page, when [FRONT POS SETTING]
// "40COL_RECEIPT_ON LPT" is on, as the receipt paper shows them (a
// double-size line without its "<" and ">", devices::PaperLines): printed
// (after "Print Receipt ?" when asked for), or shown on screen with the
// preview flag or while printing is off and "80 COLUMN VIEW ON SCREEN" is
// on. A template that cannot be loaded is told to the cashier; nothing is
// raised.
void PrintRcpt40To80(const QStringList &lines, bool preview);
