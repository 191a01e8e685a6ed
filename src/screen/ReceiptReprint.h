#pragma once
// Printing a finished receipt again: finding the sale of the counter by its
// receipt number on the day's sales or on the sales copied out at day end,
// the copy panel of the BIR receipts, the 40-column re-print with its copies,
// the sales screen's new composition of a receipt from the sale tables, and
// the titled block of an on-line printed receipt. The re-print form and the
// sales screen only lay these out.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TdmKELV;
class TMemTable;

namespace screen {

// 0 the day's sales ("DBData"), any other the sales copied out at day end
// ("dbGavStk").
QString ReprintSourceAlias(int source);

// The settings the re-print reads. The copy keys are read in BIR mode only;
// outside it every copy flag stays off.
struct TReprintSettings {
    bool EnableBir = false;
    bool PrintXCopy = false, PrintOscaCopy = false, PrintDiplomatCopy = false;
    bool PrintCopy[3] = {false, false, false};
    QString CopyTitle[3];
    int ReceiptColumn = 40;
    bool Receipt40ColOnLpt = false;
    bool OnLinePrinting = false;
    // [FRONT POS SETTING] RE_PRINTRC_CUST_GST_CHANGE: the customer tax
    // details change is offered.
    bool CustGstChange = false;

    // From Kelv.ini; enableBir is the sale module's BIR mode.
    static TReprintSettings Read(bool enableBir);
};

// A sale as the re-print finds it.
struct TReprintSale {
    QString Store, CtrNo;
    int TransNo = 0;
    int RcptNo = 0;
    QString Status;
    QString CustomerId;
    bool HasText = false; // SALES_RCPT holds a stored receipt
    QString Text;
};

// The newest sale of the counter (highest transaction number); none when
// the counter has no sale. Database failures raise.
std::optional<TReprintSale> FindNewestSale(const QString &alias, const QString &store, const QString &ctrNo);
// The sale of the counter with that receipt number; when the number was used
// more than once (after a counter reset) the one with the highest
// transaction number. None for a number that is not a whole number or that
// no sale carries.
std::optional<TReprintSale> FindSaleByReceipt(const QString &alias, const QString &store, const QString &ctrNo,
                                              const QString &rcptNo);

// The receipt list of the counter, oldest first: RCPTNO (the bare number),
// SALES_RCPTNO (the number as people see it), SALES_CTRNO, SALES_OPERID,
// SALES_DATETIME, SALES_NETSALES, SALES_REMARK1, STATUS (the status's
// description from the day's status table). Columns the source does not
// hold stay empty.
void LoadReceiptList(TMemTable &list, const QString &alias, const QString &store, const QString &ctrNo,
                     const std::function<QString(int)> &displayNo);
// The grid columns of the list, as the lookup window takes them.
QStringList ReceiptListColumns();

// The receipt number as people see it: the sale module's prefix and padding,
// or the bare number without a sale module.
QString ReceiptNoText(const TdmKELV *sale, int rcptNo);

// The copy panel before each re-print: shown (and its ticks kept) for an
// OSCA or diplomat sale when those copies are on; hidden otherwise, with the
// ticks taken off once the copies are on at all (BIR mode, PRINT X COPY).
struct TCopyPanel {
    bool Visible = false;
    bool Untick = false;
};
TCopyPanel DecideCopyPanel(const TReprintSettings &settings,
                           const std::function<bool(const QString &kind)> &saleIsOfKind);

// One print of the 40-column re-print.
struct TTextReprint {
    int CopyNumber = 0; // 0 the single print, 1 to 3 a titled copy
    bool Logo = false;
};
// The titled copies ticked and switched on, in order 1 to 3; without any,
// the single print.
QList<TTextReprint> PlanTextReprint(const TReprintSettings &settings, const bool ticked[3]);
// Prints the stored text file as planned with the printing flag on, then
// sets the flag to printingFlag, also when a print fails. True when every
// print reached the printer; a failing print has told the cashier.
bool RunTextReprint(const QString &file, const TReprintSettings &settings, const QList<TTextReprint> &plan,
                    bool printingFlag);

// The home's work file of the receipt last shown (Log/TempRcpt.Txt).
QString ReprintWorkFile();
// Writes the text whole; raises EPosError naming the file when it cannot.
void WriteReprintFile(const QString &path, const QString &text);
// The lines of a stored receipt text.
QStringList ReceiptTextLines(const QString &text);

// The sales screen's composition of a receipt again from the sale tables:
// the open sale's cached changes are dropped, the header is put on the
// counter's sale with that receipt number (the newest when used twice) and,
// for a normal sale ("NS"), the normal receipt routine prints it; any other
// sale, or none, gets "Reprint Operation Fail ! ". The header takes cached
// updates again whatever happens. True when the receipt routine ran.
bool ComposeReceiptAgain(TdmKELV &sale, const QString &rcptNo);

// The two pieces an on-line titled block is sent in: CR LF, the title
// centred in the width, CR LF; then CR LF, each line with CR LF, CR LF.
QStringList OnlineTextPieces(const QString &title, int width, const QStringList &lines);

} // namespace screen
