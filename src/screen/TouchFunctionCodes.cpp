/*
 * Maps the four-digit codes of touch keys to function captions. The pairs stand in one static
 * list, built on the first call of TouchFunctionCodes, and TouchFunctionCaption searches that same
 * list, so a pair added there is found without further change. Codes are text throughout, and
 * their leading zero counts.
 */
#include "screen/TouchFunctionCodes.h"

namespace screen {

namespace {

// Both texts are read as Latin-1, so a caption with characters outside that set would come out
// wrong.
TTouchFunction F(const char *code, const char *caption) {
    return {QString::fromLatin1(code), QString::fromLatin1(caption)};
}

} // namespace

// Callers share the one list and cannot change it. The codes ascend with gaps between the groups,
// as from "0111" to "0201", but the search does not depend on that order.
const QList<TTouchFunction> &TouchFunctionCodes() {
    static const QList<TTouchFunction> codes = {
        F("0101", "Select Price Level"),
        F("0102", "Change Shift"),
        F("0103", "Search By Order"),
        F("0104", "New Sales"),
        F("0105", "Sales Remark"),
        F("0106", "Void All"),
        F("0107", "Transaction Void"),
        F("0108", "VAT Zero-Rated"),
        F("0109", "Sales Discount"),
        F("0110", "Tender"),
        F("0111", "Epay_Gateways"),
        F("0201", "Select Salesperson"),
        F("0202", "Search By Code"),
        F("0203", "Search Item By Code"),
        F("0204", "Search Item By Short Desc"),
        F("0205", "Search Item By Long Desc"),
        F("0206", "Search Item By Other Desc"),
        F("0207", "Search Item By Group"),
        F("0208", "Search Item By Category"),
        F("0209", "Search Item By Department"),
        F("0210", "Search Item By Brand"),
        F("0211", "Search Item By Multiple Barcode"),
        F("0212", "Free Of Charge"),
        F("0213", "Non Found PLU"),
        F("0214", "Refund"),
        F("0215", "Purchase With Purchase"),
        F("0216", "BIR SC/PWD Disc(%)"),
        F("0217", "BIR SC Disc(%)"),
        F("0218", "BIR PWD Disc(%)"),
        F("0219", "Price Change"),
        F("0220", "Item Price Disc"),
        F("0221", "Discount (%)"),
        F("0222", "Discount (-)"),
        F("0223", "Vendor Voucher ( % )"),
        F("0224", "Vendor Voucher  ( - )"), // two blanks, as the action has it
        F("0225", "Edit Item"),
        F("0226", "Add/Edit Item Remark"),
        F("0227", "Void Item"),
        F("0228", "Validate"),
        F("0229", "Serial Number"),
        F("0301", "No Sales (O.Drawer)"),
        F("0302", "Receive Amount"),
        F("0303", "Paid Out"),
        F("0304", "Safe Drop"),
        F("0401", "Select Customer"),
        F("0402", "Reset Customer Details"),
        // The customer details key opens the customer maintenance.
        F("0403", "Customer Details"),
        F("0404", "Customer Payment"),
        F("0405", "Customer Redemption"),
        F("0501", "Recall"),
        F("0502", "Reprint Receipt"),
        F("0503", "Change Payment Detail"),
        F("0601", "Re-Login User"),
        F("0602", "Log Off"),
        F("0603", "Attendance Clocker"),
        F("0701", "Search Qty By PLU/Desc"),
        F("0702", "Stock Price Enquiry"),
        F("0703", "Serial Number Enquiry"),
    };
    return codes;
}

// Blanks around the code are ignored, then it must match exactly: " 0101 " gives "Select Price
// Level", while "101" gives nothing. The first match wins, so a code entered twice would hide its
// second caption.
QString TouchFunctionCaption(const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    for (const TTouchFunction &f : TouchFunctionCodes())
        if (f.Code == c) return f.Caption;
    // An unknown code gives the same empty text as a blank one, so a caller cannot tell the two
    // apart by the result.
    return {};
}

} // namespace screen
