#pragma once
// Corrections of a finished sale made from the re-print form: the buyer's
// tax details on the sale and the type of one of its payment lines. Each
// change updates the sale, rewrites the receipt text stored with it and
// writes its audit-roll line in one transaction, so a failure anywhere
// leaves the sale as it was. The sale is always addressed by store, counter
// and transaction number: a receipt number may have been used twice.
#include "payment/TaxNumbers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace payment {

// The finished sale a correction acts on.
struct TAfterSaleKey {
    // 0 the day's sales on the front POS database, otherwise the sales
    // copied to the stock database at day end.
    int source = 0;
    QString store, ctrNo;
    int transNo = 0;
};
// "DBData" for the day's sales, "dbGavStk" for the periodic ones.
QString AfterSaleAlias(int source);

// ------------------------------------------------------------ receipt text

// The stored text as lines (CR LF, LF or CR end a line) and back (every
// line followed by CR LF).
QStringList ReceiptLines(const QString &text);
QString ReceiptText(const QStringList &lines);

// "+" 38 "-" "+": the line that opens the customer block of a receipt.
QString CustomerBlockStart();
// "*" 38 "-" "*": the line that closes the customer block of a BIR receipt.
QString BirCustomerBlockEnd();

// Every customer block of the text with the new block lines after its
// start line; the old lines up to and including the closing "*" line are
// dropped and the closing line is written again. A block without the
// closing line takes the rest of the text. A text without a block start
// comes back unchanged.
QStringList ReplaceBirCustomerBlock(const QStringList &lines, const QStringList &block);
// The same for the address block, whose old lines run up to the next line
// of 40 "-", which stays.
QStringList ReplaceAddressCustomerBlock(const QStringList &lines, const QStringList &block);

// The four lines of the change note: the heading centred in dots, old and
// new description, the operator (cut or filled to 26 with "OPERATOR ") with
// the date and time, and a blank line.
QStringList PaymentChangeNote(const QString &oldDesc, const QString &newDesc, const QString &operatorName,
                              const QDateTime &when);
// The note inserted before every line whose trimmed text begins with "*-"
// (the copy-title line); a text without one comes back unchanged.
QStringList InsertPaymentChangeNote(const QStringList &lines, const QStringList &note);
// The old description the note shows for a payment line's description: the
// part before its first comma, as the line's item "seq,description" gives it.
QString NoteDescription(const QString &description);

// ------------------------------------------------------- customer details

// What the customer dialog edits. The remark layout serves BIR receipts,
// the address layout all others.
struct TCustomerDetails {
    bool birLayout = false;
    // remark layout: SALES_CUSTOMERDESC, SALES_OPENMEMB_CODE,
    // SALES_CUSTOMERADD1, SALES_CUSTOMERADD2, SALES_CUSTOMERADD3
    QString birRemark[5];
    // address layout
    QString name;         // SALES_CUSTOMERDESC
    QString name2;        // SALES_OPENMEMB_NAME
    QString remarkChoice; // SALES_REMARK3
    QString address[4];   // SALES_CUSTOMERADD1..4
    QString tel, contact, regNo, gstNo;
    QString branch;       // SALES_SURVEY1, digits
    QString customerType; // SALES_OPENMEMB_TYPE: "COMPANY", "INDIVIDUAL" or free text
    // the "Tax TransNo." field (SALES_LOCKER)
    QString taxNo;
};

// The sale's customer columns as the dialog shows them, with the caption of
// BIR remark 2; no value when the sale is not there. In the remark layout
// the tax number starts empty.
struct TSaleCustomer {
    TCustomerDetails details;
    QString remark2Caption;
};
std::optional<TSaleCustomer> ReadSaleCustomer(const TAfterSaleKey &key, bool birLayout);

// The caption of BIR remark 2 from character 33 of SALES_FUNCSTATUS: "1"
// "OSCA ID:", "2" "PWD ID:", "3" "DIPLOMAT ID:", anything else "TIN:".
QString BirRemark2Caption(const QString &funcStatus);

// The address layout's checks, in order; the message of the first that
// fails, empty when all pass, and the field it names. The remark layout is
// not checked.
enum class TAddressField { None, Name, Address1, Address2, CustomerType, GstNo };
QString CheckCustomerAddress(const TCustomerDetails &details, TAddressField *failed = nullptr);

struct TCustomerChangeSettings {
    bool startGstNo = false; // [TAX] START_GST_NO
    // The remark layout's receipt block ([RECEIPT SETTING]).
    bool displayRemark[5] = {false, false, false, false, false};
    QString remarkCaption[5];
    bool displaySign = false;
    // [TAX SETTING] TAX1 DESCRIPTION of Tax.ini.
    QString taxDesc;

    // The settings as they are now; remark 2's caption is the one the dialog
    // shows.
    static TCustomerChangeSettings Read(const QString &remark2Caption);
};

// The new customer block of each layout, without its start line.
QStringList BirCustomerBlock(const TCustomerDetails &details, const TCustomerChangeSettings &settings);
QStringList AddressCustomerBlock(const TCustomerDetails &details, const QString &taxDesc, const QString &store);

enum class TCustomerChange {
    Changed,
    SaleNotFound,
    // No tax document number could be taken: "Failed to get Tax TransNo !
    // Please try again " (shown by the caller); nothing changed.
    NoTaxNumber,
};

// Writes the details to the sale and its stored receipt text. A sale
// without a tax document number gets the next one of taxNumbers
// (START_GST_NO on) when none was typed; details.taxNo then holds it. A
// database failure raises EPosError after everything was rolled back. who:
// the user named in the audit line.
TCustomerChange ChangeCustomerDetails(const TAfterSaleKey &key, TCustomerDetails &details,
                                      const TCustomerChangeSettings &settings, ITaxNumbers &taxNumbers,
                                      const QString &who);

// ----------------------------------------------------------- payment type

struct TPaymentType {
    QString code, desc, payType; // M_Code, M_Desc, M_PayType
};
// The payment types the counter knows (codes of the front POS copy) in the
// office's order (M_SEQNO, M_CODE); all office types when the front POS
// copy is empty.
std::vector<TPaymentType> OfferedPaymentTypes();

struct TPaymentLine {
    int seqNo = 0;
    QString code, desc; // PYMT_MASTCODE, PYMT_PAYBYCODEDESC
    // The line's item in the dialog: seqNo + "," + desc.
    QString Item() const;
};
std::vector<TPaymentLine> ReadPaymentLines(const TAfterSaleKey &key);

// Gives the payment line the new type and adds the change note to the
// stored receipt text. A database failure raises EPosError after everything
// was rolled back; a line that is gone raises "ERROR. No payment record".
// operatorName: the cashier whose name the note shows; who: the user named
// in the audit line.
void ChangePaymentType(const TAfterSaleKey &key, int seqNo, const TPaymentType &to, const QString &operatorName,
                       const QString &who);

// ------------------------------------------------------------------ seams

struct TAfterSaleSeams {
    // Runs inside the transaction just before the receipt text is
    // rewritten; a test makes it raise to see that nothing is kept.
    std::function<void(const TAfterSaleKey &)> BeforeReceiptWrite;
};
TAfterSaleSeams &AfterSaleSeams();

} // namespace payment
