/*
 * Holds the fixed catalogue of settings that the setup screens edit, and answers lookups on it.
 * Each row names the section and key a value is kept under, its label and, where needed, a choice
 * list, an editor kind and bounds. Rows are gathered into one array per page, and the page table
 * at the end ties each array to a group, a page name and an optional panel name. The functions
 * reach fields only through that table, so an array that is not entered there stays invisible to
 * them. All of it is constant data, so the calls need no set-up and no particular order.
 */
#include "setup/SetupPages.h"

namespace {

using E = TSetupEditor;
using G = TSetupGroup;

// These section names are one half of a setting's identity; the key is the other. Changing the
// text of one moves every row that uses it to a different section, so values kept under the former
// name would no longer be matched. Sections do not follow pages: this one feeds the receipt and
// printer pages, but also rows on the tax, promotion, CRM, BIR, 40-column and 80-column pages.
constexpr const char *kSpRcpt = "RECEIPT SETTING";
// Shared by the device pages: printer, drawer, customer display, scale, card reader and EDC
// terminal. The "DirectToPrinter" row on the receipt page belongs here too, although its
// neighbours there come from the receipt section.
constexpr const char *kSpHard = "HARDWARE SETTING";
// The widest section, spread over many pages. A new key for it has to be checked against all of
// those pages, because a second row with the same section and key would be hidden behind the first
// in FindSetupField.
constexpr const char *kSpFront = "FRONT POS SETTING";
// Used by two rows of the POS screen page, "TS ITEM DESCRIPTION" and "VIRTUAL KEYBOARD PROGRAM".
// It is separate from the section above, although its text ends with the same words; sections are
// compared whole.
constexpr const char *kSpTouch = "TOUCH SCREEN FRONT POS SETTING";
// Covers the whole list of day-end reports and also a few behaviour switches on the POS option
// panels, such as "AUTO_SHIFT_RUNNING" and "EOD_ALLOW_SUSPEND_RCPT".
constexpr const char *kSpClosing = "CLOSING REPORT";
constexpr const char *kSpReport = "REPORT SETTING";
constexpr const char *kSpTax = "TAX";
constexpr const char *kSpStock = "STOCK";
// One section for all four e-mail pages, so a key must be unique across the four and not just
// within its own page.
constexpr const char *kSpMail = "SEND_MAIL";
constexpr const char *kSpIface = "POS_INTERFACE";
// The trailing 1 is part of the section name. Its "USER_NAME" and "PASSWORD" keys also exist in
// the mail section, which is why a key alone does not identify a setting.
constexpr const char *kSpFtp = "FTP_SERVER1";
constexpr const char *kSpButton = "P.O.S FUNCTION BUTTON";
// Holds both the main menu's caption texts and its show/hide switches; the two kinds differ only
// by their keys.
constexpr const char *kSpMenu = "MENU_CAPTION";
constexpr const char *kSpEos = "EOS";
// Here a section, whereas the menu section has a key with the same text. The two never meet, since
// FindSetupField compares section with section and key with key.
constexpr const char *kSpEod = "EOD_CLOSING";
constexpr const char *kSpEpay = "EPAY";
// Used by a single row, "BALANCE CHANGE FIGURE PICTURE" on the multi-currency page, whose other
// rows are kept in the front POS section.
constexpr const char *kSpGeneral = "GENERAL";

// The port lists: the receipt printer and the drawers may also print through
// a parallel port or the printer driver; the other devices are serial only.
constexpr const char *kSpSerialPorts = "COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8";
// Thirteen entries: NONE, eight serial ports, three parallel ports and the driver. NONE lets the
// printer be switched off through the port itself.
constexpr const char *kSpPrinterPorts = "NONE|COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|LPT1|LPT2|LPT3|PRN DRIVER";
// The same list without NONE, twelve entries. A drawer is turned on or off by its own "USE_DRAWER"
// row, so its port list needs no empty choice.
constexpr const char *kSpDrawerPorts = "COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|LPT1|LPT2|LPT3|PRN DRIVER";

// The serial-port package's names of the line settings.
constexpr const char *kSpBaudRates =
    "Custom|110|300|600|1200|2400|4800|9600|14400|19200|38400|56000|57600|115200|128000|256000";
// Shared by the scale and the EDC terminal, so an edit here changes what both pages offer.
constexpr const char *kSpDataBits = "5|6|7|8";
// Splits into three entries, "1", "1.5" and "2". The scale uses this list; the EDC terminal gives
// its own single entry instead.
constexpr const char *kSpStopBits = "1|1.5|2";
// Shared by the scale and the EDC terminal, like the data bits.
constexpr const char *kSpParity = "None|Odd|Even|Mark|Space";
// Used by the scale alone; the EDC page has no flow-control row.
constexpr const char *kSpFlowControl = "Hardware|Software|None|Custom";

// Offered for two separate settings, the normal item description and the touch-screen one, which
// lie in different sections and can therefore hold different picks.
constexpr const char *kSpItemTexts = "ShortDesc|LongDesc|OtherDesc";
// Serves both the customer display font and the sales grid font. The entries are texts, so whoever
// applies one has to convert it to a number.
constexpr const char *kSpFontSizes = "8|9|10|11|12|14|16|18|20|22|24|26|28|36|48|72|96";
// The file filters use the same bar character as the choice lists but with another meaning: the
// parts come in pairs, a description and then its pattern. Rows that use them must carry
// E::FilePicker, or SetupFieldChoices would split the filter and offer "Bitmaps (*.bmp)" and
// "*.bmp" as two choices.
constexpr const char *kSpBitmaps = "Bitmaps (*.bmp)|*.bmp";
// Two pairs, so the dialog can offer templates or all files. A missing bar would shift
// descriptions and patterns against each other.
constexpr const char *kSpTemplates = "Report Templates (*.rtm)|*.rtm|All files (*.*)|*.*";
// Used by the batch file that the "EXECUTE BATCH AFTER EOD" row on the same panel refers to.
constexpr const char *kSpBatchFiles = "Batch File (*.bat)|*.bat|All files (*.*)|*.*";

// The captions of the sales screen's actions that a function button may run.
constexpr const char *kSpButtonActions =
    "Help Screen|Customer Maintenance|Customer Payment|Reprint Receipt|Transaction Void|Eject Page|"
    "No Sales (O.Drawer)|Refund|Price Change|Recall|Search By Code|Edit Item|Discount (%)|Select Salesperson|"
    "Void Item|Void All|Receive Amount|Paid Out|Select Price Level|Tender|Discount (-)|Reset Customer Details|"
    "Search Qty By PLU/Desc|Safe Drop|Non Found PLU|New Sales|Exit|Create Walk In Customer|Select Customer|"
    "Calculator|Hardware Status|Re-Login User|Log Off|Redemption Screen|Validate|Printer On/Off|Get Weight|"
    "Search Item By Code|Free Of Charge|Add/Edit Item Remark|Display Item Photo|Search Item By Short Desc|"
    "Search Item By Long Desc|Search Item By Other Desc|Purchase With Purchase|Vendor Voucher ( % )|"
    "Vendor Voucher  ( - )|Copy Item|Serial Number|Serial Number Enquiry|Attendance Clocker|Loan Out|Loan Return|"
    "Overall Loan Return|Loan Conclude|Tax Exempt All|Tax Exempt 1|Tax Exempt 2|Tax Exempt 3|Tax Exempt 4|"
    "Tax Exempt 1,2|Tax Exempt 1,3|Tax Exempt 1,4|Tax Exempt 2,3|Reset Tax Exempt|Search Item By Group|"
    "Search Item By Category|Search Item By Department|Search Item By Brand|Survey Dialog|"
    "Search Item By Multiple Barcode|Top-up Refund|Sales Remark";

// ---- POS / Receipt Setup ----

const TSetupField kSpReceiptSetup[] = {
    {kSpRcpt, "HEADER", "Receipt Header"},
    {kSpRcpt, "FOOTER", "Receipt Footer"},
    {kSpRcpt, "RC/PD/SAFE DROP", "Receive Amount / Paid Out / Safe Drop Slip"},
    {kSpRcpt, "REPRINT", "Reprint Mark"},
    {kSpRcpt, "DISPLAY INVOICE#", "Display Invoice# at Top of Sales Receipt"},
    {kSpRcpt, "INVOICE# DISPLAY", "Invoice# Label"},
    {kSpRcpt, "DISPLAY VOID#", "Display Void# at Top of Transaction Void"},
    {kSpRcpt, "VOID# DISPLAY", "Void# Label"},
    {kSpRcpt, "HEADER LINE DHDW", "Double Width to Line", nullptr, E::Auto, 1, 10},
    {kSpRcpt, "HEADER ALIGNMENT", "Header Alignment", "Center|Left Justify|Right Justify"},
    {kSpHard, "DirectToPrinter", "Print Receipt"},
    {kSpRcpt, "RECEIPT COLUMN", "Receipt Columns", nullptr, E::Auto, 40, 80},
    {kSpRcpt, "RECEIPT CODE SEQUENCE", "Sort Receipt Items By", "NONE|PLU CODE|BAR CODE|ALU CODE"},
    {kSpRcpt, "PRINT ITEM HEADING", "Print Items Heading"},
    {kSpRcpt, "PRINT SALES PERSON ON RECEIPT", "Print Salesperson On Receipt"},
    {kSpRcpt, "PRINT PACKAGING ITEM ON RECEIPT", "Print Packaging Item On Receipt"},
    {kSpRcpt, "PRINT TOTAL SAVING ON RECEIPT", "Print Total Saving On Receipt"},
    {kSpRcpt, "TOTAL SAVING", "Total Saving Caption"},
    {kSpRcpt, "SHOW DISC% ON RECEIPT", "Show the Discount% On Receipt"},
    {kSpRcpt, "ASKING FOR PRINT RECEIPT", "Asking For Print Receipt"},
    {kSpRcpt, "PRINT RECEIPT FOR NO SALES", "Print Receipt For No Sales (O.Drawer)"},
    {kSpRcpt, "PRINT LOGO ON RECEIPT", "Print Logo On Receipt"},
    {kSpRcpt, "LOGO PICTURE FILE", "Picture File ( *.BMP )", kSpBitmaps, E::FilePicker},
    {kSpRcpt, "PRINT LOGO COMPORT", "Logo Comport", "COM1|COM2|COM3|COM4"},
    {kSpRcpt, "CHECK PICTURE FILE EXIST", "Check Picture File Exist On Printing"},
    {kSpRcpt, "PRINT LOGO", "Print Logo", nullptr, E::Hidden},
    {kSpRcpt, "USE PRINT CONTROL", "Use Print Control"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE1", "Reprint Payment Code 1"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE2", "Reprint Payment Code 2"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE3", "Reprint Payment Code 3"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE4", "Reprint Payment Code 4"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE5", "Reprint Payment Code 5"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE6", "Reprint Payment Code 6"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE7", "Reprint Payment Code 7"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE8", "Reprint Payment Code 8"},
    {kSpRcpt, "REPRINT_PAYMENT_CODE9", "Reprint Payment Code 9"},
};

// Rows are filled by position: section, key, label, choices, editor and then the two bounds. A row
// that needs bounds but no list must therefore write nullptr and E::Auto first, as "REVERSE LINE"
// does for its range of 0 to 50. The page draws on three sections, so a row moved or copied here
// has to keep its own section constant. Keys mix blanks and underscores, as in "40COL_RECEIPT_ON
// LPT", and must stay exactly so.
const TSetupField kSpPrinterSetup[] = {
    {kSpHard, "Printer Port", "Receipt Printer Port", kSpPrinterPorts},
    {kSpHard, "CLAIM PORT BEFORE PRINTING", "Claim Port Before Printing"},
    {kSpFront, "ON-LINE PRINTING", "Receipt On-Line Printing Mode"},
    {kSpFront, "40COL_RECEIPT_ON LPT", "40 Col Receipt Print on LPT Port"},
    {kSpFront, "POS_PRINTER_CUT_PAPER", "Printer Cut Paper"},
    {kSpRcpt, "REVERSE LINE", "Printer Reverse line ( Rec. )", nullptr, E::Auto, 0, 50},
    {kSpRcpt, "FEED LINE", "Printer Feed line ( Rec. )", nullptr, E::Auto, 0, 50},
    {kSpRcpt, "TOTAL LINE SPOOL", "( Lines )"},
    {kSpRcpt, "SPOOLING TIME DELAY", "Spooling Time Delay ( Milliseconds )"},
    {kSpFront, "USE JOURNAL PRINTING", "Use Journal Printing"},
    {kSpFront, "USE SLIP PRINTING", "Use Slip Printing Validation"},
    {kSpRcpt, "SLIP LINE FEED", "Slip Line Feed", nullptr, E::Auto, 0, 30},
    {kSpRcpt, "SLIP VALIDATE BIT", "Slip Validate Bit", nullptr, E::Auto, 0, 30},
};

// Four drawers with five rows each: use, port, type, compulsory and kick code. The drawer number
// does not sit in the same place in every key ("PORT_DRAWER1", "DRAWER1 TYPE",
// "KICK_DRAWER1_CODE"), so keys for a drawer cannot be built by adding a digit at the end. The
// label "Set Compulsory" appears four times, which means that a label cannot be used to find a
// row; section and key must be. The first and last rows concern no single drawer.
const TSetupField kSpDrawerSetup[] = {
    {kSpHard, "KickDrawer", "Kick Drawer"},
    {kSpHard, "USE_DRAWER1", "Use Drawer 1"},
    {kSpHard, "PORT_DRAWER1", "Drawer 1 Port", kSpDrawerPorts},
    {kSpHard, "DRAWER1 TYPE", "Drawer 1 Type", nullptr, E::DrawerType},
    {kSpHard, "COMPULSORY_DRAWER1", "Set Compulsory"},
    {kSpHard, "KICK_DRAWER1_CODE", "Drawer 1 Kick Code"},
    {kSpHard, "USE_DRAWER2", "Use Drawer 2"},
    {kSpHard, "PORT_DRAWER2", "Drawer 2 Port", kSpDrawerPorts},
    {kSpHard, "DRAWER2 TYPE", "Drawer 2 Type", nullptr, E::DrawerType},
    {kSpHard, "COMPULSORY_DRAWER2", "Set Compulsory"},
    {kSpHard, "KICK_DRAWER2_CODE", "Drawer 2 Kick Code"},
    {kSpHard, "USE_DRAWER3", "Use Drawer 3"},
    {kSpHard, "PORT_DRAWER3", "Drawer 3 Port", kSpDrawerPorts},
    {kSpHard, "DRAWER3 TYPE", "Drawer 3 Type", nullptr, E::DrawerType},
    {kSpHard, "COMPULSORY_DRAWER3", "Set Compulsory"},
    {kSpHard, "KICK_DRAWER3_CODE", "Drawer 3 Kick Code"},
    {kSpHard, "USE_DRAWER4", "Use Drawer 4"},
    {kSpHard, "PORT_DRAWER4", "Drawer 4 Port", kSpDrawerPorts},
    {kSpHard, "DRAWER4 TYPE", "Drawer 4 Type", nullptr, E::DrawerType},
    {kSpHard, "COMPULSORY_DRAWER4", "Set Compulsory"},
    {kSpHard, "KICK_DRAWER4_CODE", "Drawer 4 Kick Code"},
    {kSpFront, "OPEN DRAWER FOR TRANSACTION VOID", "Open Drawer For Transaction Void"},
};

// The ports and the switches for the devices are kept in the hardware section, while the texts and
// timing shown on the display are in the front POS section. The message duration is bounded at
// 3600 seconds, one hour, and the display length at 20 to 40. This array belongs to the first of
// two panels that share the page name "Customer Display"; the second panel has its own entry in
// the page table.
const TSetupField kSpCustomerDisplay[] = {
    {kSpHard, "Enable Customer Display", "Customer Display"},
    {kSpHard, "Display Port", "Customer Display Port", kSpSerialPorts},
    {kSpHard, "Enable TOV", "TOV Comport"},
    {kSpHard, "TOV Port", "TOV Display Port", kSpSerialPorts},
    {kSpHard, "INITIAL DISPLAY", "Initialize Customer Display"},
    {kSpFront, "DISPLAY INITIAL STRING", "Initial Code"},
    {kSpFront, "DISPLAY LENGTH", "Display Length", nullptr, E::Auto, 20, 40},
    {kSpFront, "CUSTOMER DISPLAY DISABLE SCROLLING", "Disable Scrolling"},
    {kSpFront, "DISPLAY MESSAGE", "Message"},
    {kSpFront, "DISPLAY MESSAGE DURATION", "Message Duration in sec.", nullptr, E::Auto, 0, 3600},
    {kSpFront, "COUNTER CLOSE MESSAGE 1", "Counter Close Message 1"},
    {kSpFront, "COUNTER CLOSE MESSAGE 2", "Counter Close Message 2"},
    {kSpFront, "Enable TOV_Log", "Enable TOV Log"},
    {kSpFront, "TOV_Log FileName", "TOV Log File Name"},
};

// The rows from baud rate to flow control are the line settings for the port chosen above them and
// have to agree with the scale's own. Some labels say something other than their key: "WEIGHT
// MEASUREMENT LENGTH" is shown as the suffix length, next to the prefix length. Keys begin with
// either "WEIGHT" or "WEIGH", so copy them rather than retype them from the label.
const TSetupField kSpWeighingScale[] = {
    {kSpHard, "USE WEIGHING SCALE", "Use Weighing Scale"},
    {kSpHard, "WEIGHT PORT", "Scale Port", kSpSerialPorts},
    {kSpHard, "WEIGHT BAUD RATE", "Baud Rate", kSpBaudRates},
    {kSpHard, "WEIGHT DATA BITS", "Data Bits", kSpDataBits},
    {kSpHard, "WEIGHT STOP BITS", "Stop Bits", kSpStopBits},
    {kSpHard, "WEIGHT PARITY", "Parity", kSpParity},
    {kSpHard, "WEIGHT FLOW CONTROL", "Flow Control", kSpFlowControl},
    {kSpHard, "CAPTURE WEIGHT IN SECONDS", "Capture Weight In Seconds", nullptr, E::Auto, 0, 20},
    {kSpHard, "WEIGHT MEASUREMENT LENGTH", "Suffix Length", nullptr, E::Auto, 0, 20},
    {kSpHard, "WEIGHT PREFIX LENGTH", "Prefix Length", nullptr, E::Auto, 0, 20},
    {kSpHard, "USE WEIGH SEND COMMAND", "Send Command Text"},
    {kSpHard, "WEIGH SEND COMMAND", "Command Text"},
};

// The four mask rows carry E::Hidden yet stay in the table. FindSetupField does not look at the
// editor, so they can still be looked up by key like the visible ones; deleting them because they
// are not shown would make those lookups return null. The bounds differ between the two numbers: 0
// to 10 for the track count, but 1 to 3 for the prefix, which cannot be zero.
const TSetupField kSpMsr[] = {
    {kSpHard, "USE Magnetic Stripe Reader", "Use MSR"},
    {kSpHard, "Credit Card Track No", "Total Track No", nullptr, E::Auto, 0, 10},
    {kSpHard, "CREDIT CARD PREFIX NO.", "Prefix No", nullptr, E::Auto, 1, 3},
    {kSpHard, "Check CreditCard Type", "Validate Credit Card Type"},
    {kSpHard, "Check CreditCard Date", "Validate Credit Card Expiry Date"},
    {kSpHard, "MSR MASK SECTION 1", "Card Number Mask Section 1", nullptr, E::Hidden},
    {kSpHard, "MSR MASK SECTION 2", "Card Number Mask Section 2", nullptr, E::Hidden},
    {kSpHard, "MSR MASK SECTION 3", "Card Number Mask Section 3", nullptr, E::Hidden},
    {kSpHard, "MSR MASK SECTION 4", "Card Number Mask Section 4", nullptr, E::Hidden},
};

// The symbol rows cover the four single taxes and five combinations, and the commas in keys such
// as "TAX SYMBOL 1,2" are part of the key. After them come three rows for each of the four taxes:
// taxable amount, tax and exemption. Several keys are the beginning of another, for example "PRINT
// GST VALUE" and "PRINT GST VALUE REMARK"; they stay distinct because keys are compared whole. The
// last five rows come from the receipt and front POS sections. Two rows name a special editor,
// E::NumberedLines and E::IntegerBox, instead of leaving the choice to E::Auto.
const TSetupField kSpTaxSetup[] = {
    {kSpTax, "TAX SYMBOL 1", "Tax Symbol 1"},
    {kSpTax, "TAX SYMBOL 2", "Tax Symbol 2"},
    {kSpTax, "TAX SYMBOL 3", "Tax Symbol 3"},
    {kSpTax, "TAX SYMBOL 4", "Tax Symbol 4"},
    {kSpTax, "TAX SYMBOL 1,2", "Tax Symbol 1,2"},
    {kSpTax, "TAX SYMBOL 1,3", "Tax Symbol 1,3"},
    {kSpTax, "TAX SYMBOL 1,4", "Tax Symbol 1,4"},
    {kSpTax, "TAX SYMBOL 2,3", "Tax Symbol 2,3"},
    {kSpTax, "TAX SYMBOL 1,2,3", "Tax Symbol 1,2,3"},
    {kSpTax, "PRINT TAX SYMBOL", "Receipt Print Tax Symbol"},
    {kSpTax, "TAXABLE AMOUNT 1", "Taxable Amount 1"},
    {kSpTax, "TAX 1", "Tax 1"},
    {kSpTax, "TAX EXEMPT 1", "Tax Exemption 1"},
    {kSpTax, "TAXABLE AMOUNT 2", "Taxable Amount 2"},
    {kSpTax, "TAX 2", "Tax 2"},
    {kSpTax, "TAX EXEMPT 2", "Tax Exemption 2"},
    {kSpTax, "TAXABLE AMOUNT 3", "Taxable Amount 3"},
    {kSpTax, "TAX 3", "Tax 3"},
    {kSpTax, "TAX EXEMPT 3", "Tax Exemption 3"},
    {kSpTax, "TAXABLE AMOUNT 4", "Taxable Amount 4"},
    {kSpTax, "TAX 4", "Tax 4"},
    {kSpTax, "TAX EXEMPT 4", "Tax Exemption 4"},
    {kSpTax, "TAX EXEMPT PRINT", "Tax Exempt Text On Receipt"},
    {kSpTax, "PRINT TAXABLE AMOUNT", "Print Taxable Amount On Receipt"},
    {kSpTax, "PRINT GST SUMMARY", "Print GST Summary On Receipt"},
    {kSpTax, "START_GST", "Start GST"},
    {kSpTax, "START_GST_NO", "Start Tax TransNo."},
    {kSpTax, "PRINT GST VALUE", "Print GST Value Remark"},
    {kSpTax, "PRINT GST VALUE REMARK", "GST Value Remark"},
    {kSpTax, "GST_DESC2_WITH_REMARK", "Customer Tax description2 with remark"},
    {kSpTax, "GST_DESC2_WITH_REMARK_COUNT", "Customer Tax Description2 Remark Lines", nullptr, E::NumberedLines},
    {kSpTax, "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT", "Exempt Add-In Tax From Subtotal Amount", nullptr,
     E::IntegerBox},
    {kSpRcpt, "TAX_EXEMPT_ZONE", "Tax Exempt Zone"},
    {kSpRcpt, "HIDE_ITEMIZE_TAXEXEMPT", "Hide the itemize detail"},
    {kSpFront, "ENABLE_INDIA_GST", "India Tax Enable"},
    {kSpFront, "GROUP_INDIA_TAXCODE", "Group by Tax Code"},
    {kSpFront, "INDIA_RECEIPT_FORMAT", "India Receipt Format", "Format 1|Format 2"},
};

// Some rows are details of a switch placed above them, such as "Customer", "Salesperson" and
// "Locker" after the transaction initial dialog. Nothing in the rows records that link: only their
// order and labels show it, so keep such rows together when the list is rearranged. One row in the
// middle, about normal and refund quantities in one receipt, is kept in the closing section rather
// than the front POS one. Key spellings such as "SEQUENCIAL" and "BELLOW" are what the lookup
// compares, so only the label may be reworded freely.
const TSetupField kSpOptionSetting[] = {
    {kSpFront, "RECEIVE AMOUNT WHEN SHIFT LOGIN", "Receive Amount When Shift Login"},
    {kSpFront, "RECEIVE AMOUNT", "Receive Amount", nullptr, E::Amount},
    {kSpFront, "SELECT COUNTER ON STARTUP", "Select Counter On Startup ( Dogket Entry )"},
    {kSpFront, "CHECK COUNTER CONNECTION", "Check Counter Connection"},
    {kSpFront, "LAST CLOSE TERMINAL", "Last Closing Counter"},
    {kSpFront, "CASH DECLARATION WHEN CLOSING", "For Shift Close Report"},
    {kSpFront, "CASH DECLARATION FOR SAFE DROP", "For Safe Drop"},
    {kSpFront, "PLU NOT ALLOW CONSOLIDATE", "Sales Item Not Allow Consolidate"},
    {kSpFront, "SALES ITEM NOT EDITABLE", "Sales Item Not Editable"},
    {kSpFront, "SEQUENCIAL SEARCH ON STOCK ITEM", "Sequential Search On Stock Item ( PLU, BAR, ALU )"},
    {kSpFront, "NOT ALLOW SELECT EXPIRED STOCK ITEM", "Not Allow Select Expired Stock Item"},
    {kSpFront, "NO ZERO ENTRY FOR OPEN PRICE AND PRICE CHANGE", "No Zero Entry For Open Price And Price Change"},
    {kSpFront, "NOT ALLOW ZERO SELLING PRICE", "Not Allow Sell Item With Zero Selling Price"},
    {kSpFront, "MESSAGE SELLING BELLOW COST", "Message For Selling Below Costing"},
    {kSpFront, "MESSAGE SELLING BELLOW COST_Excl_GST", "Price Excl_GST Below Costing"},
    {kSpFront, "FORCE ITEM COSTING FROM UNIT COST", "Force Item Costing From Unit Cost"},
    {kSpFront, "ALLOW DECIMAL QUANTITY", "Allow Entry Decimal Quantity"},
    {kSpFront, "ALLOW ITEM ADD SUBTRACT", "Allow Item Entry Add (+) and Subtract (-)"},
    {kSpClosing, "NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT", "Not Allow Normal And Refund Qty In Same Receipt"},
    {kSpFront, "REFUND ON SINGLE ITEM", "Refund Mode Affect On Single Item Only"},
    {kSpFront, "APPLY QUANTITY PER RECEIPT", "Apply Quantity Per Receipt *"},
    {kSpFront, "APPLY DOUBLE BON RECEIPT", "Apply Double Bon Receipt *"},
    {kSpFront, "COMPULSORY SALESPERSON", "Compulsory Salesperson On Selective Item"},
    {kSpFront, "TENDER MUST MORE THAN SALES FIGURE", "Tender Amt Must More Than Sales Figure"},
    {kSpFront, "SHOW ALL DISCOUNT VALUE IN TENDER SCREEN", "Show All Type Of Discount Value"},
    {kSpFront, "ALLOW OVER TERNDER IN DEPOSIT", "Allow Over Tender In Deposit"},
    {kSpFront, "AVOID SCANNING IN PAYMENT MODE", "Avoid Scanning In Payment Mode"},
    {kSpFront, "REMOVE UNCOMPLETE PARTIAL PAYMENT DATA", "Remove Un-complete Partial Payment Data"},
    {kSpFront, "ENABLE_SALESAMT_TALLY_CHECK", "Enable the sales amt checking before payment"},
    {kSpFront, "RUN VOUCHER TRACKING", "Run Voucher Count/Serial Track"},
    {kSpFront, "ALLOW VOUCHER IN DIFF RECEIPT", "Allow Re-Use Voucher In Different Receipt"},
    {kSpFront, "RE_PRINTRC_CUST_GST_CHANGE", "Cust Addr Change"},
    {kSpFront, "NUMBER WITH DECIMAL PLACES", "Number with Decimal Places"},
    {kSpFront, "ROUNDING ADJUSTMENT ON 40 COLUMN REPORT", "Display Rounding Adjust On Report"},
    {kSpFront, "TIME LOG OFF WHEN NO SALES IN SEC.", "Log Off When No Sales In Seconds", nullptr, E::Auto, 0, 3600},
    {kSpFront, "SALES_DISCOUNT_CHECKDIGIT", "Sales Discount CheckDigit"},
    {kSpFront, "DOLLAR_WORD", "Dollar Word"},
    {kSpFront, "CENTS_WORD", "Cents Word"},
    {kSpFront, "SUSPEND REMARK1", "Suspend / Deposit Remark 1"},
    {kSpFront, "SUSPEND REMARK2", "Suspend / Deposit Remark 2"},
    {kSpFront, "SUSPEND REMARK3", "Suspend / Deposit Remark 3"},
    {kSpFront, "TENDER DISCOUNT", "Tender Discount Caption"},
    {kSpFront, "USE SURVEY QUESTIONS", "Use Survey Questions"},
    {kSpFront, "COMPULSORY INPUT SURVEY QUESTIONS", "Compulsory Input Survey Questions"},
    {kSpFront, "USE TRANSACTION INITIAL DIALOG", "Use Transaction Initial Dialog"},
    {kSpFront, "USE INITIAL SALES REMARK", "Use Initial Dialog"},
    {kSpFront, "USE TRANSACTION INITIAL CUSTOMER", "Customer"},
    {kSpFront, "USE TRANSACTION INITIAL SALESPERSON", "Salesperson"},
    {kSpFront, "USE TRANSACTION INITIAL LOCKER", "Locker"},
    {kSpFront, "ENABLE_BIR", "Philippines BIR Enable"},
    {kSpFront, "ENABLE_MULTI_CURRENCY_CHANGE", "Cambodia Multi Currency Change Enable"},
};

// Two rows offer fixed lists: "CALCULATE_PWP" splits into "Manual" and "Real Time (Auto)", and the
// priority offer into three entries. The parts are the literal texts, so rewording an entry
// changes what SetupFieldChoices returns, and not just a label. The last row, on gift
// certificates, is the only one here from the receipt section.
const TSetupField kSpOptionPromotion[] = {
    {kSpFront, "NEW_SALES_DISC", "Use new sales discount"},
    {kSpFront, "CALCULATE_PWP", "Calculate PWP in", "Manual|Real Time (Auto)"},
    {kSpFront, "PROMOTION_PRIORITY_OFFER", "Priority Offer", "Offer Price|Mix & Match|PWP"},
    {kSpFront, "ALLOW_MULTI_PWP_RECEIPT", "Allow more than one PWP offer per receipt"},
    {kSpFront, "SHOW_PROMOTION_INFO", "Show promotion information in screen"},
    {kSpFront, "CONTINUE_ENJOY_PWP", "Continue enjoy PWP after reach target value with maximum qty"},
    {kSpFront, "CHANG_SP_PWP", "Change Selling Price for PWP"},
    {kSpFront, "PWP_WORDING", "PWP wording show in receipt"},
    {kSpFront, "NO DISCOUNT AND VOUCHER ALLOW FOR PROMOTION ITEM", "No Discount And Voucher Allow For Promotion Item"},
    {kSpFront, "NO PROMOTER ALLOW FOR PROMOTION ITEM DISCOUNT",
     "No Promoter Allow For Promotion Item Disc. (Multi Buy, Qty Disc.)"},
    {kSpFront, "SUB-DISC_ON_DISCOUNTED_ITEM", "Sub-Total Discount Exclude Discounted Item"},
    {kSpFront, "PRICE CONTROL BY USER GROUP LOWEST PRICE_LEVEL", "Pricing Control By User Group's Price Level"},
    {kSpRcpt, "APPLY WHEN EXCESS GC", "Gift Cert. - Recalculate only when excess the value"},
};

// Starts with four numbered slots of three rows each: switch, display name and program file. The
// labels "Display Name" and "EXE File" repeat for every slot, so the number at the end of the key
// is what tells them apart. The row marked E::Superseded remains in the table and is still found
// by FindSetupField. "PROMPT CUSTOMER BIRTHDAY MONTH" is the switch and the same key with "
// MESSAGE" added is its text; likewise the expiry rows combine a switch, a day limit of 0 to 360
// and a message.
const TSetupField kSpOptionCrm[] = {
    {kSpFront, "CRM_INTEGRATION_1", "CRM Integration 1"},
    {kSpFront, "CRM_NAME_1", "Display Name"},
    {kSpFront, "CRM_APPS_PATH_1", "EXE File"},
    {kSpFront, "CRM_INTEGRATION_2", "CRM Integration 2"},
    {kSpFront, "CRM_NAME_2", "Display Name"},
    {kSpFront, "CRM_APPS_PATH_2", "EXE File"},
    {kSpFront, "CRM_INTEGRATION_3", "CRM Integration 3"},
    {kSpFront, "CRM_NAME_3", "Display Name"},
    {kSpFront, "CRM_APPS_PATH_3", "EXE File"},
    {kSpFront, "CRM_INTEGRATION_4", "CRM Integration 4"},
    {kSpFront, "CRM_NAME_4", "Display Name"},
    {kSpFront, "CRM_APPS_PATH_4", "EXE File"},
    {kSpFront, "MIRBLE_INTEGRATION", "Mirble Integration", nullptr, E::Superseded},
    {kSpFront, "MIRBLE_SHOW_POINT", "Show Last Updated Point in Receipt"},
    {kSpFront, "MIRBLE_POINT", "Last Updated Point Caption"},
    {kSpFront, "MIRBLE_VOUCHER_CUSTOMERID", "Voucher only can redeem by member"},
    {kSpFront, "CUSTOMER PAYMENT SELECTION", "Customer Payment Selection", "DEBT|PREPAID|BOTH"},
    {kSpFront, "POINT CUST PAY TYPE", "Focus On Individual Payment Type ( Prepaid / Charge To A/C )"},
    {kSpFront, "COMPULSORY SWIPE CUSTOMER CARD", "Compulsory Swipe Card"},
    {kSpFront, "DISPLAY CUSTOMER MEMO", "Display Customer Memo"},
    {kSpFront, "CUSTOMER MEMO NO EDITABLE", "Customer Memo Not Editable"},
    {kSpFront, "PRINT CUSTOMER POINT BALANCE", "Print New Balance Of Point On Redemption Receipt"},
    {kSpRcpt, "CUSTOMER EXPIRY DATE", "Expiry Date On Receipt"},
    {kSpFront, "PROMPT CUSTOMER EXPIRY DATE", "Prompt Expiry Date Message"},
    {kSpFront, "CUSTOMER BALANCE OF DAY", "Balance Of Day <=", nullptr, E::Auto, 0, 360},
    {kSpFront, "CUSTOMER EXPIRE MESSAGE", "Expiry Message"},
    {kSpFront, "PROMPT CUSTOMER BIRTHDAY MONTH", "Prompt Message On Customer Birthday Month"},
    {kSpFront, "PROMPT CUSTOMER BIRTHDAY MONTH MESSAGE", "Birthday Month Message"},
};

// Mixes four sections, because the end-of-shift and end-of-day switches are divided between the
// front POS, closing, EOS and EOD ones; check the constant on each row before copying it. Each of
// the three backup locations takes two rows whose keys are formed differently, "BACKUP DATA 1" for
// the switch and "BACKUP_LOC_1" for the place. The batch file row passes a dialog filter in the
// choices position and so needs E::FilePicker. Two rows are E::Hidden and can be reached by lookup
// all the same.
const TSetupField kSpOptionOthers[] = {
    {kSpFront, "EOS_PRINT_XZ", "EOS Print Daily X/Z Closing Report"},
    {kSpFront, "EOS_HIDE_TAXSUMMARY", "EOS - Hide Tax Section"},
    {kSpFront, "EOS_HIDE_SHOWONLY_DECLARATION", "EOS - Print Declaration ONLY for Group"},
    {kSpFront, "EOS_SHOWONLY_DECLARATION_GROUP", "EOS Declaration Group"},
    {kSpFront, "SHOW_OVERSHORT_TXNRPT", "Show +/- Over/Short in Transaction Report"},
    {kSpEos, "CASHIER_FILTER", "EOS Operator Filter"},
    {kSpClosing, "AUTO_SHIFT_RUNNING", "Auto Shift Running"},
    {kSpClosing, "EOS_LOCK_OPER_SHIFT", "Lock Operator and Shift in EOS"},
    {kSpFront, "AUTO_EOD_AFTER_EOS", "Auto EOD After EOS"},
    {kSpFront, "EOS_SHIFT", "EOS Shift"},
    {kSpFront, "PRINT_EOD_AFTER_EOS", "Print EOD"},
    {kSpFront, "EOD_CUTOFF_TIME", "Day End CutOff time"},
    {kSpFront, "CUTOFF_TIME", "Cut-Off Time"},
    {kSpFront, "CUTOFF_EOD_CROSSDATE", "Cross Date"},
    {kSpClosing, "EOD_ALLOW_SUSPEND_RCPT", "EOD Close | Allow Closing with Suspend Bill"},
    {kSpFront, "NO_POS_ALLOW_IF_PREVIOUS_EOD_NOT_DONE", "Not allow POS if previous Day End is not done"},
    {kSpFront, "NO POS ALLOW AFTER EOD", "Not allow POS after Day End (within same period)"},
    {kSpFront, "NO DAY END ON BACKUP MODE", "Not Allow Day End On Backup Mode"},
    {kSpFront, "POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING",
     "Post Empty Record Into Sales And Items Table When No Trans"},
    {kSpFront, "SAVE_AUDITTRAIL_EOD", "Save counter POS audit trail into dB only when EOD"},
    {kSpEod, "STOCK_EOD_CLOSING", "Run Stock EOD Closing"},
    {kSpFront, "EXECUTE BATCH AFTER EOD", "Execute Batch File After EOD"},
    {kSpFront, "BATCH_LOCATION", "Batch File", kSpBatchFiles, E::FilePicker},
    {kSpFront, "BACKUP DATA AFTER EOD", "Backup Data After EOD"},
    {kSpFront, "BACKUP DATA 1", "Location 1"},
    {kSpFront, "BACKUP_LOC_1", "Backup Location 1"},
    {kSpFront, "BACKUP DATA 2", "Location 2"},
    {kSpFront, "BACKUP_LOC_2", "Backup Location 2"},
    {kSpFront, "BACKUP DATA 3", "Location 3"},
    {kSpFront, "BACKUP_LOC_3", "Backup Location 3"},
    {kSpFront, "REPORT EXTRACT TO DEFAULT FILENAME", "Extract to Default Filename"},
    {kSpFront, "EXPORT FILE TYPE", "Export File Type", nullptr, E::Hidden},
    {kSpFront, "PAYMENT SCREEN TYPE", "Payment Screen Type", nullptr, E::Hidden},
    {kSpFront, "ENABLE_ORDER_PURCHASE", "Allow Stock Order Pay in POS"},
    {kSpFront, "ENJOY_CUSTDISC_FOR_ORDER", "Enjoy Customer Discount"},
    {kSpFront, "STKORDER_READONLY_GROUP", "Stock Order ReadOnly Group"},
    {kSpFront, "Menu_Time_Management", "MainMenu -> Time Management"},
    {kSpFront, "Menu_Backup_Data", "MainMenu -> Backup Data"},
    {kSpFront, "Menu_Shut_Down_PC", "MainMenu -> Shut Down PC"},
    {kSpFront, "HIDE_SCREEN_MAIN_MENU", "Hide POS Main Menu"},
};

// The menu keys near the end are easy to mix up. "STOCK_RECEVING" is a caption text, while
// "STOCK_RECEVINGT", with one more letter, is the switch that shows the item; the return and
// change keys follow the same pattern, but "STOCK_ORDER" is a switch without the extra T.
// "EOD_CLOSING", "EODS_CLOSING" and "EOS_CLOSING" are three different captions. The screen
// resolution is kept as two rows, where the width row bears the general label "Screen Resolution"
// and the height row follows it.
const TSetupField kSpPosScreen[] = {
    {kSpFront, "ENABLE TOUCHSCREEN", "Enable Touch Screen"},
    {kSpFront, "ITEM DESCRIPTION", "Item Description", kSpItemTexts},
    {kSpTouch, "TS ITEM DESCRIPTION", "Touch Screen Item Description", kSpItemTexts},
    {kSpFront, "DEFAULT CODE", "Default Code", "SKU Code|BAR Code|ALU Code"},
    {kSpFront, "ITEM SEARCH METHOD", "Item Search Method", "Partial Match|Begin Match"},
    {kSpFront, "DISPLAY SEARCH BUTTON", "Show Search Item Button"},
    {kSpFront, "POS CD FONT", "Customer Display Font"},
    {kSpFront, "POS CD SIZE", "Customer Display Font Size", kSpFontSizes},
    {kSpFront, "POS CD BOLD", "Customer Display Bold"},
    {kSpFront, "POS DATAGRID FONT", "Sales Grid Font"},
    {kSpFront, "POS DATAGRID SIZE", "Sales Grid Font Size", kSpFontSizes},
    {kSpFront, "POS DATAGRID BOLD", "Sales Grid Bold"},
    {kSpFront, "PANEL FONT COLOR", "Panel Font Colour"},
    {kSpFront, "DISPLAY CURRENCY SYMBOL", "Currency Symbol"},
    {kSpFront, "PROMPT MESSAGE WHEN REACH AMOUNT", "Prompt Message When CID Reach Amount", nullptr, E::Amount},
    {kSpFront, "DISPLAY COUNTER DETAIL", "Display Counter Details"},
    {kSpFront, "DISPLAY COMPANY PHOTO", "Display Company Photo"},
    {kSpFront, "FRONT POS LOGO", "POS Logo"},
    {kSpFront, "DISPLAY ITEM PHOTO", "Display Item Photo"},
    {kSpFront, "STRETCH ITEM PHOTO", "Stretch Photo"},
    {kSpFront, "USE SUPPLEMENT LOGO", "Display Supplement / Company Logo"},
    {kSpFront, "SUPPLEMENT LOGO NAME", "Supplement Logo File", kSpBitmaps, E::FilePicker},
    {kSpFront, "LOAD LICENSEE NAME", "Load Licensee Name"},
    {kSpFront, "APPLICATION_TITLE", "Application Title"},
    {kSpFront, "SCREEN_RESOLUTION_WIDTH", "Screen Resolution"},
    {kSpFront, "SCREEN_RESOLUTION_HEIGHT", "Screen Height"},
    {kSpTouch, "VIRTUAL KEYBOARD PROGRAM", "MS Virtual-Keyboard Application"},
    {kSpMenu, "POS_SYSTEM", "Point Of Sale Caption"},
    {kSpMenu, "SALES_REPOTING", "Sales Report Caption"},
    {kSpMenu, "EOD_CLOSING", "EOD Closing Caption"},
    {kSpMenu, "SYSTEM_SETUP", "System Setup Caption"},
    {kSpMenu, "STOCK_RECEVING", "Stock Receiving Caption"},
    {kSpMenu, "STOCK_RETURN", "Stock Return Caption"},
    {kSpMenu, "STOCK_CHANGE", "Stock Change Caption"},
    {kSpMenu, "QUIT", "System Quit Caption"},
    {kSpMenu, "EODS_CLOSING", "Stock EOD Closing Caption"},
    {kSpMenu, "SWITCH_USER", "Switch User Caption"},
    {kSpMenu, "EOS_CLOSING", "EOS Closing Caption"},
    {kSpMenu, "STOCK_RECEVINGT", "Show Stock Receiving"},
    {kSpMenu, "STOCK_RETURNT", "Show Stock Return"},
    {kSpMenu, "STOCK_CHANGET", "Show Stock Change"},
    {kSpMenu, "STOCK_ORDER", "Show Stock Order"},
    {kSpMenu, "STOCK_TRANSFERT", "Show Stock Transfer"},
};

// Both item limits start at 1, so neither can be set to zero: 1 to 500 items per receipt and 1 to
// 100 packaging items. The priority row is the one that fills the position after the bounds, with
// a warning text about wrong settings. The last two rows belong together, an indicator and the
// stricter option that refuses the sale; the second key is the first with "_NO_SELL" added.
const TSetupField kSpOnlineStock[] = {
    {kSpStock, "USE ONLINE STOCK", "Use On-Line Stock"},
    {kSpStock, "NO UPDATE STOCK ON BACKUP MODE", "Do Not Update Stock On Backup Mode"},
    {kSpStock, "MAX ITEMS", "Max Items ( per receipt )", nullptr, E::Auto, 1, 500},
    {kSpStock, "MAX PACKAGING ITEM", "Max Packaging Items", nullptr, E::Auto, 1, 100},
    // The priority the stock-balance update runs at, 0 to 6.
    {kSpStock, "PROCESSING PRIORITY STOCK BALANCE", "Stock Balance Processing Priority", nullptr, E::Slider, 0, 6,
     "Incorrect Setting May Cause Critical Processing Error !"},
    {kSpFront, "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE", "Indicator For Selling Below Stock Balance"},
    {kSpFront, "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL", "Not Allow Selling"},
};

// The interface list is written as two adjacent literals that the compiler joins into one string.
// The bar at the end of the first literal is needed; without it the last entry of that line and
// the first of the next would merge into one choice. As written it splits into twelve entries,
// "None" first. The server rows lie in a section of their own, and the password row selects
// E::Password so that it is not treated as an ordinary text.
const TSetupField kSpPosInterface[] = {
    {kSpIface, "INTERFACE_TO", "Interface To",
     "None|gateway@klia2|Paradigm@mall|Capital@TheMines|NU@Sentra|Bangsar@Shopping|NU@Sentra@FTP|Ecm@CmaPOS|"
     "Jpo@Tpproperty|Quill@Shopping|MS@dynamics_ERP|BLACKBOX"},
    {kSpIface, "KLIA2_TENANT_CODE", "KLIA2 Tenant Code"},
    {kSpFtp, "FTP_SERVER", "FTP Server"},
    {kSpFtp, "USER_NAME", "User Name"},
    {kSpFtp, "PASSWORD", "Password", nullptr, E::Password},
    {kSpFtp, "UPLOAD_LOCATION", "Ftp location"},
    {kSpFtp, "FILE_DIRECTORY", "File Directory"},
};

// These rows share the receipt section with the ordinary receipt page, so the two sets are kept
// apart only by their keys: "HEADER" there, "HEADER FOR BIR" here. Copies 1 to 3 take a switch and
// a title each, and customer remarks 1 to 5 a display switch and a text each. The six "BIR_REMARK"
// rows at the end are a different series, kept in the front POS section, and their numbers do not
// correspond to the five customer remarks.
const TSetupField kSpBirReceipt[] = {
    {kSpRcpt, "HEADER FOR BIR", "Header For BIR"},
    {kSpRcpt, "RC/PD/SAFE DROP FOR BIR", "Receive Amount / Paid Out / Safe Drop Slip For BIR"},
    {kSpRcpt, "FOOTER FOR BIR INVOICE", "Footer For BIR Invoice"},
    {kSpRcpt, "HEADER FOR BIR VOID", "Header For BIR Void"},
    {kSpRcpt, "FOOTER FOR BIR VOID", "Footer For BIR Void"},
    {kSpRcpt, "PRINT COPY 1", "Print Copy 1"},
    {kSpRcpt, "OSCA COPY 1", "Copy 1 Title"},
    {kSpRcpt, "PRINT COPY 2", "Print Copy 2"},
    {kSpRcpt, "OSCA COPY 2", "Copy 2 Title"},
    {kSpRcpt, "PRINT COPY 3", "Print Copy 3"},
    {kSpRcpt, "OSCA COPY 3", "Copy 3 Title"},
    {kSpRcpt, "PRINT X COPY", "Print X copies"},
    {kSpRcpt, "PRINT OSCA COPY", "Print OSCA / PWD Copy"},
    {kSpRcpt, "PRINT DIPLOMAT COPY", "Print Diplomat Copy"},
    {kSpRcpt, "DISPLAY CUSTOMER REMARK 1", "Display Customer Remark 1"},
    {kSpRcpt, "CUSTOMER REMARK 1", "Customer Remark 1"},
    {kSpRcpt, "DISPLAY CUSTOMER REMARK 2", "Display Customer Remark 2"},
    {kSpRcpt, "CUSTOMER REMARK 2", "Customer Remark 2"},
    {kSpRcpt, "DISPLAY CUSTOMER REMARK 3", "Display Customer Remark 3"},
    {kSpRcpt, "CUSTOMER REMARK 3", "Customer Remark 3"},
    {kSpRcpt, "DISPLAY CUSTOMER REMARK 4", "Display Customer Remark 4"},
    {kSpRcpt, "CUSTOMER REMARK 4", "Customer Remark 4"},
    {kSpRcpt, "DISPLAY CUSTOMER REMARK 5", "Display Customer Remark 5"},
    {kSpRcpt, "CUSTOMER REMARK 5", "Customer Remark 5"},
    {kSpRcpt, "DISPLAY CUSTOMER SIGN", "SIGNATURE"},
    {kSpRcpt, "CUSTOMER COMPULSORY", "Compulsory"},
    {kSpRcpt, "PROMPT CUSTOMER INPUT", "Prompt for Input"},
    {kSpRcpt, "PROMPT FOR SW/PWD INPUT", "Prompt For SW/PWD Input"},
    {kSpRcpt, "PROMPT FOR DIPLOMAT INPUT", "Prompt For Diplomat Input"},
    {kSpRcpt, "ALLOW FOR EITHER OSCA OR PWD DISCOUNT", "Only allow to use OSCA ID or PWD ID for discount"},
    {kSpRcpt, "CUSTOMER ADDRESS PROMPT", "Prompt Customer Address When Exceed"},
    {kSpRcpt, "CUSTOMER ADDRESS AMOUNT", "Address Prompt Amount"},
    {kSpFront, "BIR_REMARK1", "BIR Remark 1"},
    {kSpFront, "BIR_REMARK2", "BIR Remark 2"},
    {kSpFront, "BIR_REMARK3", "BIR Remark 3"},
    {kSpFront, "BIR_REMARK4", "BIR Remark 4"},
    {kSpFront, "BIR_REMARK5", "BIR Remark 5"},
    {kSpFront, "BIR_REMARK6", "BIR Remark 6"},
};

// The figure picture row uses the general section, unlike its neighbours; looking it up under the
// front POS section finds nothing. The last label is long and is set on a line of its own, but it
// remains a single literal.
const TSetupField kSpMultiCurrency[] = {
    {kSpFront, "DEFAULT MULTI CURRENCY", "Default Currency Code"},
    {kSpFront, "BALANCE CHANGE CURRENCY", "Balance Change in Currency Code"},
    {kSpFront, "BALANCE CHANGE ROUNDTO", "Round To"},
    {kSpFront, "MINIMUM CHANGE AMT", "Min. Change Amt"},
    {kSpGeneral, "BALANCE CHANGE FIGURE PICTURE", "Figure Picture"},
    {kSpFront, "DISPLAY DEFAULT CURRENCY",
     "Display default currency value in receipt when receive other currency payment"},
};

// Settings no part of the program reads; the page is never brought up, but
// its values are loaded and saved like every other.
const TSetupField kSpCustomerSetup[] = {
    {kSpFront, "REAL-TIME UPDATE CUSTOMER BALANCE FILE", "Real Time Update Customer Balance File"},
    {kSpFront, "CUSTOMER SELECTION DIALOG", "Selection Dialog",
     "Search Dialog|Magnetic Card|SmartID|Mifare 1K|Cotag 5515"},
    {kSpFront, "AMOUNT TOP UP FOR PREPAID", "Amount To Top Up For Prepaid", nullptr, E::Amount},
    {kSpFront, "VISIBLE CREDIT LIMIT", "Credit Limit"},
    {kSpFront, "VISIBLE DEBT AMOUNT", "Debt Amount"},
    {kSpFront, "VISIBLE BALANCE", "Balance"},
    {kSpFront, "VISIBLE PREPAID", "Prepaid"},
    {kSpFront, "VISIBLE POINTS", "Points"},
};

// ---- Function Key Setup ----

const TSetupField kSpOtherSetup[] = {
    {kSpButton, "USE FUNCTION BUTTON", "Activation"},
    {kSpButton, "1", "Button [ 1 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "2", "Button [ 2 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "3", "Button [ 3 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "4", "Button [ 4 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "5", "Button [ 5 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "6", "Button [ 6 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "7", "Button [ 7 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "8", "Button [ 8 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "9", "Button [ 9 ]", kSpButtonActions, E::FunctionButton},
    {kSpButton, "10", "Button [ 10 ]", kSpButtonActions, E::FunctionButton},
};

// ---- POS Report Setup ----

const TSetupField kSpReport40[] = {
    {kSpRcpt, "RECEIPT FOOTER LABEL", "Receipt Label"},
    {kSpRcpt, "RECEIPT PRINT CODE", "Receipt Print Code", "PLU CODE|BAR CODE|ALU CODE|Attribute"},
    {kSpRcpt, "PRINT RECEIPT ITEM TYPE", "Receipt Item Format", "Default Printing Format|Print One Line w/o Item Code"},
    {kSpRcpt, "RECEIPT_LENGTH_ITEM_CODE", "Item Code Length"},
    {kSpRcpt, "RECEIPT_LENGTH_QTY", "Quantity Length"},
    {kSpRcpt, "RECEIPT_LENGTH_ITEM_PRICE", "Item Price Length"},
    {kSpRcpt, "RECEIPT_LENGTH_ITEM_TOTAL", "Item Total Length"},
    {kSpRcpt, "CHAR_TOTAL", "Total Caption"},
    {kSpRcpt, "BOLD_TOTAL", "Bold"},
    {kSpReport, "REPORT PRINT CODE", "Report Print Code", "PLU CODE|BAR CODE|ALU CODE"},
    {kSpReport, "X/Z REPORT ZERO SKIP", "Zero Value Skip"},
    {kSpReport, "SHOW PROMOTION ITEM DISCOUNT ON REPORT", "Show Promotion Item Discount On Report"},
    {kSpReport, "X/Z REPORT PRINT TAX", "Print Tax Section"},
    {kSpReport, "X/Z REPORT PRINT TAXABLE AMOUNT 1", "Print Taxable Amount 1"},
    {kSpReport, "X/Z REPORT PRINT TAX 1", "Print Tax 1"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION AMT 1", "Print Tax Exemption Amount 1"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION 1", "Print Tax Exemption 1"},
    {kSpReport, "X/Z REPORT PRINT TAXABLE AMOUNT 2", "Print Taxable Amount 2"},
    {kSpReport, "X/Z REPORT PRINT TAX 2", "Print Tax 2"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION AMT 2", "Print Tax Exemption Amount 2"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION 2", "Print Tax Exemption 2"},
    {kSpReport, "X/Z REPORT PRINT TAXABLE AMOUNT 3", "Print Taxable Amount 3"},
    {kSpReport, "X/Z REPORT PRINT TAX 3", "Print Tax 3"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION AMT 3", "Print Tax Exemption Amount 3"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION 3", "Print Tax Exemption 3"},
    {kSpReport, "X/Z REPORT PRINT TAXABLE AMOUNT 4", "Print Taxable Amount 4"},
    {kSpReport, "X/Z REPORT PRINT TAX 4", "Print Tax 4"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION AMT 4", "Print Tax Exemption Amount 4"},
    {kSpReport, "X/Z REPORT PRINT TAX EXEMPTION 4", "Print Tax Exemption 4"},
};

// "HEADER_802" is the second header of the 80-column receipt, not a header for another width.
// Suspend receipts have one overall switch without a number, followed by two numbered sets of
// switch, description and template file. A third set would need all three rows, with E::FilePicker
// on the file row, because its choices position holds a dialog filter.
const TSetupField kSpReport80[] = {
    {kSpRcpt, "HEADER_80", "Header 1"},
    {kSpRcpt, "HEADER_802", "Header 2"},
    {kSpRcpt, "FOOTER_80", "Footer"},
    {kSpRcpt, "80 COLUMN USE REFUND RECEIPT", "Use Refund Receipt"},
    {kSpRcpt, "80 COLUMN VIEW ON SCREEN", "Receipt View On Screen"},
    {kSpRcpt, "80 COLUMN SHOW PRINT DIALOG", "Show Print Dialog"},
    {kSpRcpt, "ENABLE SUSPEND RECEIPT SELECTION", "Enable Suspend Receipt Selection"},
    {kSpRcpt, "ENABLE SUSPEND RECEIPT SELECTION 1", "Suspend Receipt Selection 1"},
    {kSpRcpt, "SUSPEND RECEIPT DESCRIPTRION 1", "Suspend Receipt Description 1"},
    {kSpRcpt, "SUSPEND RECEIPT FILENAME 1", "Suspend Receipt File 1", kSpTemplates, E::FilePicker},
    {kSpRcpt, "ENABLE SUSPEND RECEIPT SELECTION 2", "Suspend Receipt Selection 2"},
    {kSpRcpt, "SUSPEND RECEIPT DESCRIPTRION 2", "Suspend Receipt Description 2"},
    {kSpRcpt, "SUSPEND RECEIPT FILENAME 2", "Suspend Receipt File 2", kSpTemplates, E::FilePicker},
};

// The day end's print-out: which closing reports it prints.
const TSetupField kSpReportDaily[] = {
    {kSpClosing, "PRINT SHIFT REPORT", "Daily Shift Report"},
    {kSpClosing, "PRINT TRANSACTION REPORT", "Daily Transaction Report"},
    {kSpClosing, "PRINT CASH IN DRAWER REPORT", "Daily Cash In Drawer (C.I.D.) Report"},
    {kSpClosing, "PRINT NSRAPOSD REPORT", "Daily NS-RA-PO-SD Report"},
    {kSpClosing, "PRINT PRICE CHANGE REPORT", "Daily Price Change Report"},
    {kSpClosing, "PRINT PAYMENT REMARK REPORT", "Daily Payment Remark Report"},
    {kSpClosing, "PRINT OPERATOR REPORT", "Daily Operator Report"},
    {kSpClosing, "PRINT SALESPERSON REPORT", "Daily Salesperson Report"},
    {kSpClosing, "PRINT CUSTOMER REPORT", "Daily Customer Report"},
    {kSpClosing, "PRINT HOURLY REPORT", "Hourly Report"},
    {kSpClosing, "PRINT DAILY PLU REPORT", "Daily Sku Report"},
    {kSpClosing, "PRINT DAILY PLU DEPARTMENT REPORT", "Daily Sku Report By Department"},
    {kSpClosing, "PRINT DAILY GROUP REPORT", "Daily Group Report"},
    {kSpClosing, "PRINT DAILY DEPARTMENT REPORT", "Daily Department Report"},
    {kSpClosing, "PRINT DAILY BRAND REPORT", "Daily Brand Report"},
    {kSpClosing, "PRINT DAILY CATEGORY REPORT", "Daily Category Report"},
    {kSpClosing, "PRINT DAILY RECEIPT ANALYSIS REPORT", "Daily Receipt Analysis Report"},
    {kSpClosing, "PRINT DAILY EFT PAYMENT REPORT", "Daily EFT Payment Report"},
    {kSpClosing, "PRINT LOAN REPORT", "Loan Report"},
    {kSpClosing, "Print_Total_In_Drawer", "Print Total In Drawer"},
    {kSpClosing, "Eod_Run_Bakcup_Data", "Run Backup Data"},
};

// ---- Internet E-mail Settings ----

const TSetupField kSpMailSettings[] = {
    {kSpMail, "NAME", "Your Name:"},
    {kSpMail, "EMAIL", "E-mail Address:"},
    {kSpMail, "SMTP", "Outgoing mail Server (SMTP):"},
    {kSpMail, "USER_NAME", "User Name:"},
    {kSpMail, "PASSWORD", "Password:", nullptr, E::Password},
    {kSpMail, "REQUIRE_PASSWORD_AUTHENTICATION", "Require Password Authentication"},
    {kSpMail, "SEND_EMAIL_EOD", "EOD Send E-mail"},
};

// Continues the mail section on a second page. The split is a matter of layout only: a lookup for
// "SMTP_PORT" needs the same section as one for "SMTP", and the page it reports is the one that
// differs.
const TSetupField kSpMailAdvance[] = {
    {kSpMail, "SEND_TO", "To:"},
    {kSpMail, "SEND_CC", "Cc:"},
    {kSpMail, "SEND_BCC", "Bcc:"},
    {kSpMail, "SMTP_PORT", "Server Port"},
    {kSpMail, "TIME_OUT", "Second (0 - 60)"},
};

// "SEND_EMAIL_EOD_SERVER" is a separate setting from "SEND_EMAIL_EOD" on the first mail page. The
// key "DATE_FILE" is the one behind the label "Data Files Folder".
const TSetupField kSpMailDataFiles[] = {
    {kSpMail, "SEND_EMAIL_EOD_SERVER", "Send E-mail by Server Data Files"},
    {kSpMail, "DATE_FILE", "Data Files Folder"},
};

// These rows are kept in the mail section too, though they have a page to themselves. The first
// row is the general switch, the next five select what is sent, and the last two concern the log
// and the data files.
const TSetupField kSpLiveSettings[] = {
    {kSpMail, "ENABLE_GAVO_LIVE", "Enable Gavo Live"},
    {kSpMail, "GAVO_LIVE_SEND_SALES", "Sales Summary"},
    {kSpMail, "GAVO_LIVE_SEND_CATEGORY", "Category"},
    {kSpMail, "GAVO_LIVE_SEND_DEPT", "Department"},
    {kSpMail, "GAVO_LIVE_SEND_SKU", "SKU"},
    {kSpMail, "GAVO_LIVE_SEND_HOURLY", "Hourly"},
    {kSpMail, "ENABLE_GAVO_LIVE_LOGFILE", "Enable Gavo Live Log File"},
    {kSpMail, "ENABLE_GAVO_LIVE_DATA_FILENAME", "Gavo Live Data Files:"},
};

// ---- EDC Terminal, Epay ----

const TSetupField kSpEdcTerminal[] = {
    {kSpHard, "USE EDC", "Use EDC Terminal"},
    {kSpHard, "EDC DESC", "EDC Decription"},
    {kSpHard, "EDC PORT", "EDC Port", kSpSerialPorts},
    {kSpHard, "EDC BAUD RATE", "Baud Rate", kSpBaudRates},
    {kSpHard, "EDC DATA BITS", "Data Bits", kSpDataBits},
    // The card terminal's own list holds this one entry.
    {kSpHard, "EDC STOP BITS", "Stop Bits", "One"},
    {kSpHard, "EDC PARITY", "Parity", kSpParity},
    {kSpHard, "EDC TIME OUT ECHO", "Echo Time Out ( Seconds )"},
    {kSpHard, "EDC TIME OUT SALE VOID REFUND", "Sale / Void / Refund Time Out ( Seconds )"},
    {kSpHard, "EDC TIME OUT SETTLEMENT", "Settlement Time Out ( Seconds )"},
    {kSpHard, "EDC INNER TIME OUT ECHO", "Echo Inner Time Out ( Seconds )", nullptr, E::Auto, 2, 0},
    {kSpHard, "EDC INNER TIME OUT SALE VOID REFUND", "Sale / Void / Refund Inner Time Out ( Seconds )", nullptr,
     E::Auto, 2, 0},
    {kSpHard, "EDC INNER TIME OUT SETTLEMENT", "Settlement Inner Time Out ( Seconds )", nullptr, E::Auto, 2, 0},
    {kSpHard, "INITIAL ON START UP", "Initialize On Start Up"},
    {kSpHard, "SETTLEMENT BEFORE CLOSING", "Force Settlement Before Closing"},
    {kSpHard, "SHOW TRANSACTION SUMMARY", "Show Transaction Summary"},
    {kSpHard, "VOID TYPE", "EDC Payment Void ", "Interactive Void ( w/ terminal )|Manual Void"},
    {kSpEod, "PRINT_EDC_DETAIL", "Print EDC Payment Details"},
};

// The key "eWALLET DESC" starts with a small letter. Lookups ignore case, so "EWALLET DESC" finds
// it as well, but the row keeps its spelling for any code that reads the key directly.
const TSetupField kSpEpayPage[] = {
    {kSpEpay, "USE API", "Use eWallet API"},
    {kSpEpay, "eWALLET DESC", "eWallet Decription"},
};

// One entry for each panel, in the order the lookups walk through them. Entries that repeat a page
// name with different panel names, such as the four "POS Option" ones, are panels of one page and
// stand next to each other. An entry with {} has no rows here: it appears in the page list, but
// FindSetupField finds nothing in it. The bar in "40 Columns | Duplicate" is plain text, since
// page names are not split. New pages are best added beside others of their group, as the groups
// are now unbroken runs.
const TSetupPage kSpPages[] = {
    {G::PosReceipt, "Receipt Setup", nullptr, kSpReceiptSetup},
    {G::PosReceipt, "Printer Setup", nullptr, kSpPrinterSetup},
    {G::PosReceipt, "Drawer Setup", nullptr, kSpDrawerSetup},
    {G::PosReceipt, "Customer Display", nullptr, kSpCustomerDisplay},
    // Filled by the form from the second screen's own settings file.
    {G::PosReceipt, "Customer Display", "Second Display", {}},
    {G::PosReceipt, "Weighing Scale", nullptr, kSpWeighingScale},
    {G::PosReceipt, "Magnetic Stripe ( MSR )", nullptr, kSpMsr},
    {G::PosReceipt, "TAX Setup", nullptr, kSpTaxSetup},
    {G::PosReceipt, "POS Option", "Setting", kSpOptionSetting},
    {G::PosReceipt, "POS Option", "Promotion/Discount", kSpOptionPromotion},
    {G::PosReceipt, "POS Option", "CRM", kSpOptionCrm},
    {G::PosReceipt, "POS Option", "Others", kSpOptionOthers},
    {G::PosReceipt, "POS Screen", nullptr, kSpPosScreen},
    {G::PosReceipt, "Online Stock", nullptr, kSpOnlineStock},
    {G::PosReceipt, "POS Interface", nullptr, kSpPosInterface},
    {G::PosReceipt, "BIR Receipt Setup", nullptr, kSpBirReceipt, ""},
    {G::PosReceipt, "Cambodia Multi Currency Change Setup", nullptr, kSpMultiCurrency, ""},
    {G::PosReceipt, "Customer Setup", nullptr, kSpCustomerSetup, ""},
    // The shortcut pages are laid out by the function-key editor.
    {G::FunctionKeys, "Page 1 Setup", nullptr, {}},
    {G::FunctionKeys, "Page 2 Setup", nullptr, {}},
    {G::FunctionKeys, "Page 3 Setup : Tender", nullptr, {}},
    {G::FunctionKeys, "Other Setup", nullptr, kSpOtherSetup},
    {G::Report, "40 Columns", nullptr, kSpReport40},
    {G::Report, "80 Columns", nullptr, kSpReport80},
    {G::Report, "40 Columns | Duplicate", nullptr, kSpReportDaily},
    {G::Email, "E-mail Settings", nullptr, kSpMailSettings},
    {G::Email, "Advance Settings", nullptr, kSpMailAdvance},
    {G::Email, "Data Files", nullptr, kSpMailDataFiles},
    {G::Email, "Gavo Live Settings", nullptr, kSpLiveSettings, "Gavo Live"},
    {G::Edc, "EDC Terminal", nullptr, kSpEdcTerminal},
    {G::Epay, "Epay", nullptr, kSpEpayPage},
};

} // namespace

// Returns a view of the table, not a copy. The table lives as long as the program does, so the
// span and pointers to its entries can be kept, and comparing such pointers is enough to tell
// pages apart.
std::span<const TSetupPage> SetupPages() { return kSpPages; }

// Only a null panel falls back to the page name. The first "Customer Display" entry has none and
// yields "Customer Display", while the second yields "Second Display". Since several panels can
// share a page name, the result names the panel and is not a unique key for the page.
QString SetupPanelCaption(const TSetupPage &page) { return QString::fromUtf8(page.Panel ? page.Panel : page.Page); }

// Turns a row's choice text into the list to offer, in the order written. An empty list means that
// the row has no fixed choices, so the caller has to go by the row's editor instead. The list is
// built anew on each call.
QStringList SetupFieldChoices(const TSetupField &field) {
    // Both cases must leave before the split. A null text would become an empty string, and
    // splitting that gives a list with one blank entry rather than an empty list. A file picker's
    // text is a dialog filter: "Bitmaps (*.bmp)|*.bmp" would come out as two meaningless choices.
    if (!field.Choices || field.Editor == TSetupEditor::FilePicker) return {};
    // "5|6|7|8" gives four entries, and a text without a bar, such as "One", gives a single one.
    // Parts are neither trimmed nor dropped when empty, so a doubled bar or one at the end of the
    // text would add a blank choice. For the same reason no choice may contain a bar itself.
    return QString::fromUtf8(field.Choices).split(QLatin1Char('|'));
}

// Finds a row by section and key, and on request also the page it sits on. It scans the pages in
// table order and stops at the first match, so a duplicate further down is never returned. For
// example, " tax " with "tax 1" is trimmed and passes over the rows "TAX SYMBOL 1" and "TAXABLE
// AMOUNT 1", since whole keys are compared, then returns the row labelled "Tax 1" on the "TAX
// Setup" page. The scan is linear, so code that needs a setting often should keep the returned
// pointer.
const TSetupField *FindSetupField(const QString &section, const QString &key, const TSetupPage **page) {
    // Only the caller's strings are trimmed, and once, ahead of the loops. The table's strings are
    // compared as they stand, so a section or key written there with a blank at either end could
    // never match. Blanks inside a key do count: "EDC PORT" is not "EDCPORT".
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // Both loops take references, which matters because the addresses of the page and the row are
    // handed out; copies would leave the caller with dangling pointers. The table's text is read
    // as Latin-1, without building a string for each row, so sections and keys should stay plain
    // ASCII, whereas captions are decoded as UTF-8.
    for (const TSetupPage &p : kSpPages)
        for (const TSetupField &f : p.Fields)
            if (s.compare(QLatin1String(f.Section), Qt::CaseInsensitive) == 0 &&
                k.compare(QLatin1String(f.Key), Qt::CaseInsensitive) == 0) {
                // The page is optional; a caller that wants just the row may pass null.
                if (page) *page = &p;
                return &f;
            }
    // No row matched, or the section or key was blank after trimming, as no row has a blank one.
    // The caller must test for null, and its page pointer has not been written in this case, so it
    // should be set to null before the call.
    return nullptr;
}
