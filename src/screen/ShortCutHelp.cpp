/*
 * Keeps the help pages as one fixed table and turns a field of it into the text of its key.
 * ShortCutHelpPages builds the table on its first call from small helpers that give each field its
 * label, key name and section. HelpKeyText takes such a field, has HelpKeySectionName choose the
 * ini section, reads the key stored there and converts it to text. The pages hold no key values
 * themselves, so a key is asked for each time its text is wanted.
 */
#include "screen/ShortCutHelp.h"

#include "platform/ini/IniFile.h"
#include "shell/ScreenFunctionKeys.h"

namespace screen {

namespace {

// One string serves as label and as key name, so rewording what the page shows also changes which
// entry is looked up.
THelpField Sales(const char *name) {
    const QString n = QString::fromLatin1(name);
    return {n, n, HelpKeySection::Sales};
}

// Differs from Sales in the section alone. That matters for a name used in both: "Select Customer"
// is a Sales field on the first page and a Tender field on the last, and each looks up its own
// entry.
THelpField Tender(const char *name) {
    const QString n = QString::fromLatin1(name);
    return {n, n, HelpKeySection::Tender};
}

// The empty key name is what marks the place as reserved, not the label. The section given here
// plays no part in HelpKeyText.
THelpField Reserved() { return {QStringLiteral("Reserved"), QString(), HelpKeySection::Sales}; }

} // namespace

// The list is static, so the returned reference stays valid between calls. A page is not tied to
// one section: "Gift Voucher" on the second page is a Tender field among Sales ones. A field
// inserted in the middle shifts those after it.
const QList<THelpPage> &ShortCutHelpPages() {
    static const QList<THelpPage> pages = {
        {QStringLiteral("Page 1 Setup"), {Sales("Help Screen"),      Sales("Select Salesperson"),
                                          Sales("New Sales"),        Sales("Select Price Level"),
                                          Sales("Transaction Void"), Sales("Select Customer"),
                                          Sales("Tender"),           Sales("Customer Maintenance"),
                                          Sales("Reprint Receipt"),  Sales("Customer Payment"),
                                          Sales("Eject Page"),       Sales("Reset Customer Details"),
                                          Sales("Non Found PLU"),    Sales("Redemption Screen"),
                                          Sales("Refund"),           Sales("No Sales (O.Drawer)"),
                                          Sales("Price Change"),     Sales("Safe Drop"),
                                          Sales("Recall"),           Sales("Receive Amount"),
                                          Sales("Search By Code"),   Sales("Paid Out"),
                                          Sales("Calculator"),       Reserved(),
                                          Sales("Discount (%)"),     Sales("Hardware Status"),
                                          Sales("Discount (-)"),     Sales("Re-Login User"),
                                          Sales("Void Item"),        Sales("Log Off"),
                                          Sales("Void All"),         Sales("Exit")}},
        {QStringLiteral("Page 2 Setup"),
         {Sales("Validate"),
          Sales("Serial Number"),
          Sales("Tax Exempt 2,3"),
          Sales("Printer On/Off"),
          Sales("Serial Number Enquiry"),
          Sales("Reset Tax Exempt"),
          Sales("Get Weight"),
          Sales("Attendance Clocker"),
          Sales("Search Item By Group"),
          Sales("Search Item By Short Desc"),
          Sales("Create Walk In Customer"),
          Sales("Search Item By Category"),
          Sales("Search Item By Long Desc"),
          Sales("Loan Out"),
          Sales("Search Item By Department"),
          Sales("Search Item By Other Desc"),
          Sales("Loan Return"),
          Sales("Search Item By Brand"),
          Sales("Search Item By Code"),
          Sales("Overall Loan Return"),
          Sales("Search Item By Multiple Barcode"),
          Sales("Free Of Charge"),
          Sales("Loan Conclude"),
          Sales("Survey Dialog"),
          Sales("Add/Edit Item Remark"),
          Sales("Tax Exempt All"),
          Sales("Top-up Refund"),
          Sales("Display Item Photo"),
          Sales("Tax Exempt 1"),
          Tender("Gift Voucher"),
          Sales("Purchase With Purchase"),
          Sales("Tax Exempt 2"),
          Sales("Sales Remark"),
          Sales("Vendor Voucher ( % )"),
          Sales("Tax Exempt 3"),
          Sales("Customer Item Sales History"),
          Sales("Vendor Voucher  ( - )"), // two blanks, as the key has it
          Sales("Tax Exempt 4"),
          Sales("Search Qty By PLU/Desc"),
          Tender("Store Voucher  ( % )"),
          Sales("Tax Exempt 1,2"),
          Sales("Stock Price Enquiry"),
          Tender("Store Voucher  ( - )"),
          Sales("Tax Exempt 1,3"),
          Sales("Change Shift"),
          Sales("Tax Exempt 1,4"),
          Sales("Open Member"),
          Sales("Copy Item")}},
        {QStringLiteral("Tender Screen"),
         {Tender("Deposit"), Tender("Suspend"), Tender("Complete Deposit"), Tender("Subtotal Discount (%)"),
          Tender("Subtotal Discount (-)"), Tender("Premium"), Tender("Premium Amount"), Tender("Select Customer"),
          Tender("Foreign Currency"), Tender("Conclude"), Tender("Fast Tender 5.00"), Tender("Fast Tender 10.00"),
          Tender("Fast Tender 50.00"), Tender("Fast Tender 100.00")}},
    };
    return pages;
}

// Any value other than Tender falls to the sales section.
QString HelpKeySectionName(HelpKeySection section) {
    return section == HelpKeySection::Tender ? kTenderFunctionKeySection : kFunctionKeySection;
}

QString HelpKeyText(const TIniFile &kelv, const THelpField &field) {
    // Comes before the read, so that a reserved place does not look up an entry with an empty
    // name.
    if (field.keyName.isEmpty()) return QString();
    return ShortcutText(ReadFunctionKey(kelv, HelpKeySectionName(field.section), field.keyName));
}

} // namespace screen
