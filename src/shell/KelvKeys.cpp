/*
 * Ties each setting of the Kelv.ini file to a kind and a default, and turns stored text into typed
 * values and back. The free readers look a key up in one static table, let its kind choose how the
 * text is parsed, and take the table's default when the key is absent, so for most listed keys the
 * caller's fallback has no effect. They accept a null file. TKelvSettings is the strict way in: it
 * first checks that the key is listed with a fitting kind, throws EPosError if not, and then
 * relies on those same readers, while its writers store the form the readers parse. Function key
 * shortcuts have a separate table and are read from the file directly, because a default there
 * depends on what else the section holds.
 */
#include "shell/KelvKeys.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/GenRoutines.h"

#include <QDir>
#include <QHash>

#include <limits>

namespace {

using K = TKelvKind;

// Section, key, kind and default of every key the setup writes; the
// defaults are those a reader must take when the key is absent.
const TKelvKey kKelvKeys[] = {

    // RECEIPT SETTING
    {"RECEIPT SETTING", "DISPLAY INVOICE#", K::Flag, "0"},
    {"RECEIPT SETTING", "DISPLAY VOID#", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT COPY 3", K::Flag, "0"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 5", K::Flag, "0"},
    {"RECEIPT SETTING", "TAX_EXEMPT_ZONE", K::Flag, "0"},
    {"RECEIPT SETTING", "HIDE_ITEMIZE_TAXEXEMPT", K::Flag, "0"},
    {"RECEIPT SETTING", "80 COLUMN USE REFUND RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "ASKING FOR PRINT RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT ITEM HEADING", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT LOGO ON RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT SALES PERSON ON RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT PACKAGING ITEM ON RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "ENABLE SUSPEND RECEIPT SELECTION", K::Flag, "0"},
    {"RECEIPT SETTING", "ENABLE SUSPEND RECEIPT SELECTION 1", K::Flag, "0"},
    {"RECEIPT SETTING", "ENABLE SUSPEND RECEIPT SELECTION 2", K::Flag, "0"},
    {"RECEIPT SETTING", "CUSTOMER EXPIRY DATE", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT TOTAL SAVING ON RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "SHOW DISC% ON RECEIPT", K::Flag, "0"},
    {"RECEIPT SETTING", "CUSTOMER ADDRESS PROMPT", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT LOGO", K::Flag, "0"},
    {"RECEIPT SETTING", "PRINT X COPY", K::Flag, "1"},
    {"RECEIPT SETTING", "PRINT OSCA COPY", K::Flag, "1"},
    {"RECEIPT SETTING", "PRINT DIPLOMAT COPY", K::Flag, "1"},
    {"RECEIPT SETTING", "PRINT COPY 1", K::Flag, "1"},
    {"RECEIPT SETTING", "PRINT COPY 2", K::Flag, "1"},
    {"RECEIPT SETTING", "PROMPT CUSTOMER INPUT", K::Flag, "1"},
    {"RECEIPT SETTING", "PROMPT FOR SW/PWD INPUT", K::Flag, "1"},
    {"RECEIPT SETTING", "PROMPT FOR DIPLOMAT INPUT", K::Flag, "1"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 1", K::Flag, "1"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 2", K::Flag, "1"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 3", K::Flag, "1"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 4", K::Flag, "1"},
    {"RECEIPT SETTING", "DISPLAY CUSTOMER SIGN", K::Flag, "1"},
    {"RECEIPT SETTING", "CUSTOMER COMPULSORY", K::Flag, "1"},
    {"RECEIPT SETTING", "APPLY WHEN EXCESS GC", K::Flag, "1"},
    {"RECEIPT SETTING", "ALLOW FOR EITHER OSCA OR PWD DISCOUNT", K::Flag, "1"},
    {"RECEIPT SETTING", "80 COLUMN VIEW ON SCREEN", K::Flag, "1"},
    {"RECEIPT SETTING", "80 COLUMN SHOW PRINT DIALOG", K::Flag, "1"},
    {"RECEIPT SETTING", "USE PRINT CONTROL", K::Flag, "1"},
    {"RECEIPT SETTING", "CHECK PICTURE FILE EXIST", K::Flag, "1"},
    {"RECEIPT SETTING", "PRINT RECEIPT FOR NO SALES", K::Flag, "1"},
    {"RECEIPT SETTING", "BOLD_TOTAL", K::Flag, "1"},
    {"RECEIPT SETTING", "HEADER", K::MultiLine, ""},
    {"RECEIPT SETTING", "RC/PD/SAFE DROP", K::MultiLine, ""},
    {"RECEIPT SETTING", "FOOTER", K::MultiLine, ""},
    {"RECEIPT SETTING", "HEADER FOR BIR", K::MultiLine, ""},
    {"RECEIPT SETTING", "RC/PD/SAFE DROP FOR BIR", K::MultiLine, ""},
    {"RECEIPT SETTING", "FOOTER FOR BIR INVOICE", K::MultiLine, ""},
    {"RECEIPT SETTING", "HEADER FOR BIR VOID", K::MultiLine, ""},
    {"RECEIPT SETTING", "FOOTER FOR BIR VOID", K::MultiLine, ""},
    {"RECEIPT SETTING", "REPRINT", K::MultiLine, "REPRINT"},
    {"RECEIPT SETTING", "INVOICE# DISPLAY", K::MultiLine, "INVOICE#: "},
    {"RECEIPT SETTING", "VOID# DISPLAY", K::MultiLine, "VOID#: "},
    {"RECEIPT SETTING", "OSCA COPY 1", K::MultiLine, "-- CUSTOMER COPY --"},
    {"RECEIPT SETTING", "OSCA COPY 2", K::MultiLine, "-- ACCOUNTING COPY --"},
    {"RECEIPT SETTING", "OSCA COPY 3", K::MultiLine, ""},
    {"RECEIPT SETTING", "CUSTOMER REMARK 1", K::MultiLine, "CUST NAME:"},
    {"RECEIPT SETTING", "CUSTOMER REMARK 2", K::MultiLine, "TIN:"},
    {"RECEIPT SETTING", "CUSTOMER REMARK 3", K::MultiLine, "ADDRESS:"},
    {"RECEIPT SETTING", "CUSTOMER REMARK 4", K::MultiLine, "BUS.STYLE:"},
    {"RECEIPT SETTING", "CUSTOMER REMARK 5", K::MultiLine, ""},
    {"RECEIPT SETTING", "HEADER_80", K::MultiLine, "GAVO SHOP"},
    {"RECEIPT SETTING", "HEADER_802", K::MultiLine, "1 Sample Street, Sample City"},
    {"RECEIPT SETTING", "FOOTER_80", K::MultiLine, "Thank You"},
    {"RECEIPT SETTING", "HEADER LINE DHDW", K::CountText, ""},
    {"RECEIPT SETTING", "HEADER ALIGNMENT", K::Index, "0"},
    {"RECEIPT SETTING", "REVERSE LINE", K::CountText, "0"},
    {"RECEIPT SETTING", "FEED LINE", K::CountText, "0"},
    {"RECEIPT SETTING", "RECEIPT COLUMN", K::Integer, "40"},
    {"RECEIPT SETTING", "RECEIPT_LENGTH_ITEM_CODE", K::CountText, "15"},
    {"RECEIPT SETTING", "RECEIPT_LENGTH_QTY", K::CountText, "7"},
    {"RECEIPT SETTING", "RECEIPT_LENGTH_ITEM_PRICE", K::CountText, "7"},
    {"RECEIPT SETTING", "RECEIPT_LENGTH_ITEM_TOTAL", K::CountText, "8"},
    {"RECEIPT SETTING", "TOTAL LINE SPOOL", K::Integer, "2"},
    {"RECEIPT SETTING", "SPOOLING TIME DELAY", K::Integer, "500"},
    {"RECEIPT SETTING", "RECEIPT CODE SEQUENCE", K::Index, "0"},
    {"RECEIPT SETTING", "LOGO PICTURE FILE", K::Text, ""},
    {"RECEIPT SETTING", "PRINT LOGO COMPORT", K::Text, "COM2"},
    {"RECEIPT SETTING", "SLIP LINE FEED", K::Integer, "0"},
    {"RECEIPT SETTING", "SLIP VALIDATE BIT", K::Integer, "4"},
    {"RECEIPT SETTING", "RECEIPT FOOTER LABEL", K::Text, "Inv:"},
    {"RECEIPT SETTING", "SUSPEND RECEIPT DESCRIPTRION 1", K::Text, ""},
    {"RECEIPT SETTING", "SUSPEND RECEIPT DESCRIPTRION 2", K::Text, ""},
    {"RECEIPT SETTING", "SUSPEND RECEIPT FILENAME 1", K::Text, ""},
    {"RECEIPT SETTING", "SUSPEND RECEIPT FILENAME 2", K::Text, ""},
    {"RECEIPT SETTING", "TOTAL SAVING", K::Text, "TOTAL SAVED:"},
    {"RECEIPT SETTING", "RECEIPT PRINT CODE", K::Index, "0"},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE1", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE2", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE3", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE4", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE5", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE6", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE7", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE8", K::Text, ""},
    {"RECEIPT SETTING", "REPRINT_PAYMENT_CODE9", K::Text, ""},
    {"RECEIPT SETTING", "PRINT RECEIPT ITEM TYPE", K::Index, "0"},
    {"RECEIPT SETTING", "CHAR_TOTAL", K::Text, "TOTAL"},
    {"RECEIPT SETTING", "CUSTOMER ADDRESS AMOUNT", K::Text, "500"},

    // HARDWARE SETTING
    {"HARDWARE SETTING", "DirectToPrinter", K::Flag, "0"},
    {"HARDWARE SETTING", "KickDrawer", K::Flag, "0"},
    {"HARDWARE SETTING", "Enable Customer Display", K::Flag, "0"},
    {"HARDWARE SETTING", "Enable TOV", K::Flag, "0"},
    {"HARDWARE SETTING", "Check CreditCard Type", K::Flag, "0"},
    {"HARDWARE SETTING", "Check CreditCard Date", K::Flag, "0"},
    {"HARDWARE SETTING", "USE Magnetic Stripe Reader", K::Flag, "0"},
    {"HARDWARE SETTING", "MSR MASK SECTION 1", K::Flag, "0"},
    {"HARDWARE SETTING", "MSR MASK SECTION 2", K::Flag, "0"},
    {"HARDWARE SETTING", "MSR MASK SECTION 3", K::Flag, "0"},
    {"HARDWARE SETTING", "MSR MASK SECTION 4", K::Flag, "0"},
    {"HARDWARE SETTING", "USE_DRAWER1", K::Flag, "0"},
    {"HARDWARE SETTING", "USE_DRAWER2", K::Flag, "0"},
    {"HARDWARE SETTING", "USE_DRAWER3", K::Flag, "0"},
    {"HARDWARE SETTING", "USE_DRAWER4", K::Flag, "0"},
    {"HARDWARE SETTING", "COMPULSORY_DRAWER1", K::Flag, "0"},
    {"HARDWARE SETTING", "COMPULSORY_DRAWER2", K::Flag, "0"},
    {"HARDWARE SETTING", "COMPULSORY_DRAWER3", K::Flag, "0"},
    {"HARDWARE SETTING", "COMPULSORY_DRAWER4", K::Flag, "0"},
    {"HARDWARE SETTING", "USE WEIGHING SCALE", K::Flag, "0"},
    {"HARDWARE SETTING", "USE WEIGH SEND COMMAND", K::Flag, "0"},
    {"HARDWARE SETTING", "USE EDC", K::Flag, "0"},
    {"HARDWARE SETTING", "SHOW TRANSACTION SUMMARY", K::Flag, "0"},
    {"HARDWARE SETTING", "INITIAL DISPLAY", K::Flag, "1"},
    {"HARDWARE SETTING", "INITIAL ON START UP", K::Flag, "1"},
    {"HARDWARE SETTING", "SETTLEMENT BEFORE CLOSING", K::Flag, "1"},
    {"HARDWARE SETTING", "CLAIM PORT BEFORE PRINTING", K::Flag, "1"},
    {"HARDWARE SETTING", "Printer Port", K::Port, "COM1"},
    {"HARDWARE SETTING", "Display Port", K::Port, "COM2"},
    {"HARDWARE SETTING", "TOV Port", K::Port, "COM3"},
    {"HARDWARE SETTING", "PORT_DRAWER1", K::Port, "COM1"},
    {"HARDWARE SETTING", "PORT_DRAWER2", K::Port, "COM1"},
    {"HARDWARE SETTING", "PORT_DRAWER3", K::Port, "COM1"},
    {"HARDWARE SETTING", "PORT_DRAWER4", K::Port, "COM1"},
    {"HARDWARE SETTING", "DRAWER1 TYPE", K::Text, "STANDARD"},
    {"HARDWARE SETTING", "DRAWER2 TYPE", K::Text, "STANDARD"},
    {"HARDWARE SETTING", "DRAWER3 TYPE", K::Text, "STANDARD"},
    {"HARDWARE SETTING", "DRAWER4 TYPE", K::Text, "STANDARD"},
    {"HARDWARE SETTING", "KICK_DRAWER1_CODE", K::ControlCodes, "#$1B#$70#$30#$19#$FA"},
    {"HARDWARE SETTING", "KICK_DRAWER2_CODE", K::ControlCodes, "#$1B#$70#$30#$19#$FA"},
    {"HARDWARE SETTING", "KICK_DRAWER3_CODE", K::ControlCodes, "#$1B#$70#$30#$19#$FA"},
    {"HARDWARE SETTING", "KICK_DRAWER4_CODE", K::ControlCodes, "#$1B#$70#$30#$19#$FA"},
    {"HARDWARE SETTING", "Credit Card Track No", K::CountText, ""},
    {"HARDWARE SETTING", "CREDIT CARD PREFIX NO.", K::Integer, "1"},
    {"HARDWARE SETTING", "CAPTURE WEIGHT IN SECONDS", K::Integer, "3"},
    {"HARDWARE SETTING", "WEIGHT MEASUREMENT LENGTH", K::Integer, "1"},
    {"HARDWARE SETTING", "WEIGHT PREFIX LENGTH", K::Integer, "1"},
    {"HARDWARE SETTING", "WEIGH SEND COMMAND", K::Text, ""},
    {"HARDWARE SETTING", "WEIGHT PORT", K::Port, "COM2"},
    {"HARDWARE SETTING", "WEIGHT BAUD RATE", K::SerialSetting, "9600"},
    {"HARDWARE SETTING", "WEIGHT DATA BITS", K::SerialSetting, "7"},
    {"HARDWARE SETTING", "WEIGHT STOP BITS", K::SerialSetting, "1"},
    {"HARDWARE SETTING", "WEIGHT PARITY", K::SerialSetting, "Even"},
    {"HARDWARE SETTING", "WEIGHT FLOW CONTROL", K::SerialSetting, "None"},
    {"HARDWARE SETTING", "EDC DESC", K::Text, "EDC"},
    {"HARDWARE SETTING", "EDC PORT", K::Port, "COM1"},
    {"HARDWARE SETTING", "EDC BAUD RATE", K::SerialSetting, "115200"},
    {"HARDWARE SETTING", "EDC DATA BITS", K::SerialSetting, "8"},
    {"HARDWARE SETTING", "EDC STOP BITS", K::SerialSetting, "One"},
    {"HARDWARE SETTING", "EDC PARITY", K::SerialSetting, "None"},
    {"HARDWARE SETTING", "EDC TIME OUT ECHO", K::Milliseconds, "10000"},
    {"HARDWARE SETTING", "EDC TIME OUT SALE VOID REFUND", K::Milliseconds, "120000"},
    {"HARDWARE SETTING", "EDC TIME OUT SETTLEMENT", K::Milliseconds, "240000"},
    {"HARDWARE SETTING", "EDC INNER TIME OUT ECHO", K::Milliseconds, "3000"},
    {"HARDWARE SETTING", "EDC INNER TIME OUT SALE VOID REFUND", K::Milliseconds, "4000"},
    {"HARDWARE SETTING", "EDC INNER TIME OUT SETTLEMENT", K::Milliseconds, "4000"},
    {"HARDWARE SETTING", "VOID TYPE", K::Index, "0"},

    // FRONT POS SETTING
    {"FRONT POS SETTING", "RECEIVE AMOUNT WHEN SHIFT LOGIN", K::Flag, "0"},
    {"FRONT POS SETTING", "ON-LINE PRINTING", K::Flag, "0"},
    {"FRONT POS SETTING", "PLU NOT ALLOW CONSOLIDATE", K::Flag, "0"},
    {"FRONT POS SETTING", "SUB-DISC_ON_DISCOUNTED_ITEM", K::Flag, "0"},
    {"FRONT POS SETTING", "CUSTOMER DISPLAY DISABLE SCROLLING", K::Flag, "0"},
    {"FRONT POS SETTING", "OPEN DRAWER FOR TRANSACTION VOID", K::Flag, "0"},
    {"FRONT POS SETTING", "CASH DECLARATION WHEN CLOSING", K::Flag, "0"},
    {"FRONT POS SETTING", "CASH DECLARATION FOR SAFE DROP", K::Flag, "0"},
    {"FRONT POS SETTING", "EOS_HIDE_SHOWONLY_DECLARATION", K::Flag, "0"},
    {"FRONT POS SETTING", "ROUNDING ADJUSTMENT ON 40 COLUMN REPORT", K::Flag, "0"},
    {"FRONT POS SETTING", "EOS_PRINT_XZ", K::Flag, "0"},
    {"FRONT POS SETTING", "EOS_HIDE_TAXSUMMARY", K::Flag, "0"},
    {"FRONT POS SETTING", "SHOW_OVERSHORT_TXNRPT", K::Flag, "0"},
    {"FRONT POS SETTING", "ALLOW OVER TERNDER IN DEPOSIT", K::Flag, "0"},
    {"FRONT POS SETTING", "MESSAGE SELLING BELLOW COST", K::Flag, "0"},
    {"FRONT POS SETTING", "MESSAGE SELLING BELLOW COST_Excl_GST", K::Flag, "0"},
    {"FRONT POS SETTING", "USE JOURNAL PRINTING", K::Flag, "0"},
    {"FRONT POS SETTING", "USE SLIP PRINTING", K::Flag, "0"},
    {"FRONT POS SETTING", "40COL_RECEIPT_ON LPT", K::Flag, "0"},
    {"FRONT POS SETTING", "DISPLAY CUSTOMER MEMO", K::Flag, "0"},
    {"FRONT POS SETTING", "CUSTOMER MEMO NO EDITABLE", K::Flag, "0"},
    {"FRONT POS SETTING", "PRINT CUSTOMER POINT BALANCE", K::Flag, "0"},
    {"FRONT POS SETTING", "SEQUENCIAL SEARCH ON STOCK ITEM", K::Flag, "0"},
    {"FRONT POS SETTING", "SALES ITEM NOT EDITABLE", K::Flag, "0"},
    {"FRONT POS SETTING", "RE_PRINTRC_CUST_GST_CHANGE", K::Flag, "0"},
    {"FRONT POS SETTING", "LAST CLOSE TERMINAL", K::Flag, "0"},
    {"FRONT POS SETTING", "TENDER MUST MORE THAN SALES FIGURE", K::Flag, "0"},
    {"FRONT POS SETTING", "SHOW ALL DISCOUNT VALUE IN TENDER SCREEN", K::Flag, "0"},
    {"FRONT POS SETTING", "REFUND ON SINGLE ITEM", K::Flag, "0"},
    {"FRONT POS SETTING", "ALLOW DECIMAL QUANTITY", K::Flag, "0"},
    {"FRONT POS SETTING", "ALLOW ITEM ADD SUBTRACT", K::Flag, "0"},
    {"FRONT POS SETTING", "NOT ALLOW ZERO SELLING PRICE", K::Flag, "0"},
    {"FRONT POS SETTING", "FORCE ITEM COSTING FROM UNIT COST", K::Flag, "0"},
    {"FRONT POS SETTING", "APPLY QUANTITY PER RECEIPT", K::Flag, "0"},
    {"FRONT POS SETTING", "APPLY DOUBLE BON RECEIPT", K::Flag, "0"},
    {"FRONT POS SETTING", "COMPULSORY SALESPERSON", K::Flag, "0"},
    {"FRONT POS SETTING", "VISIBLE POINTS", K::Flag, "0"},
    {"FRONT POS SETTING", "Menu_Time_Management", K::Flag, "0"},
    {"FRONT POS SETTING", "Menu_Backup_Data", K::Flag, "0"},
    {"FRONT POS SETTING", "Menu_Shut_Down_PC", K::Flag, "0"},
    {"FRONT POS SETTING", "STRETCH ITEM PHOTO", K::Flag, "0"},
    {"FRONT POS SETTING", "LOAD LICENSEE NAME", K::Flag, "0"},
    {"FRONT POS SETTING", "DISPLAY SEARCH BUTTON", K::Flag, "0"},
    {"FRONT POS SETTING", "RUN VOUCHER TRACKING", K::Flag, "0"},
    {"FRONT POS SETTING", "REMOVE UNCOMPLETE PARTIAL PAYMENT DATA", K::Flag, "0"},
    {"FRONT POS SETTING", "USE SUPPLEMENT LOGO", K::Flag, "0"},
    {"FRONT POS SETTING", "HIDE_SCREEN_MAIN_MENU", K::Flag, "0"},
    {"FRONT POS SETTING", "PROMPT CUSTOMER EXPIRY DATE", K::Flag, "0"},
    {"FRONT POS SETTING", "PROMPT CUSTOMER BIRTHDAY MONTH", K::Flag, "0"},
    {"FRONT POS SETTING", "POINT CUST PAY TYPE", K::Flag, "0"},
    {"FRONT POS SETTING", "POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING", K::Flag, "0"},
    {"FRONT POS SETTING", "COMPULSORY INPUT SURVEY QUESTIONS", K::Flag, "0"},
    {"FRONT POS SETTING", "COMPULSORY SWIPE CUSTOMER CARD", K::Flag, "0"},
    {"FRONT POS SETTING", "AVOID SCANNING IN PAYMENT MODE", K::Flag, "0"},
    {"FRONT POS SETTING", "Enable TOV_Log", K::Flag, "0"},
    {"FRONT POS SETTING", "USE SURVEY QUESTIONS", K::Flag, "0"},
    {"FRONT POS SETTING", "USE TRANSACTION INITIAL DIALOG", K::Flag, "0"},
    {"FRONT POS SETTING", "USE INITIAL SALES REMARK", K::Flag, "0"},
    {"FRONT POS SETTING", "USE TRANSACTION INITIAL CUSTOMER", K::Flag, "0"},
    {"FRONT POS SETTING", "USE TRANSACTION INITIAL SALESPERSON", K::Flag, "0"},
    {"FRONT POS SETTING", "USE TRANSACTION INITIAL LOCKER", K::Flag, "0"},
    {"FRONT POS SETTING", "NO PROMOTER ALLOW FOR PROMOTION ITEM DISCOUNT", K::Flag, "0"},
    {"FRONT POS SETTING", "PRICE CONTROL BY USER GROUP LOWEST PRICE_LEVEL", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE_BIR", K::Flag, "0"},
    {"FRONT POS SETTING", "EXECUTE BATCH AFTER EOD", K::Flag, "0"},
    {"FRONT POS SETTING", "BACKUP DATA AFTER EOD", K::Flag, "0"},
    {"FRONT POS SETTING", "BACKUP DATA 1", K::Flag, "0"},
    {"FRONT POS SETTING", "BACKUP DATA 2", K::Flag, "0"},
    {"FRONT POS SETTING", "BACKUP DATA 3", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE_MULTI_CURRENCY_CHANGE", K::Flag, "0"},
    {"FRONT POS SETTING", "DISPLAY DEFAULT CURRENCY", K::Flag, "0"},
    {"FRONT POS SETTING", "MIRBLE_SHOW_POINT", K::Flag, "0"},
    {"FRONT POS SETTING", "MIRBLE_VOUCHER_CUSTOMERID", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE TOUCHSCREEN", K::Flag, "0"},
    {"FRONT POS SETTING", "CRM_INTEGRATION_1", K::Flag, "0"},
    {"FRONT POS SETTING", "CRM_INTEGRATION_2", K::Flag, "0"},
    {"FRONT POS SETTING", "CRM_INTEGRATION_3", K::Flag, "0"},
    {"FRONT POS SETTING", "CRM_INTEGRATION_4", K::Flag, "0"},
    {"FRONT POS SETTING", "MIRBLE_INTEGRATION", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE_ORDER_PURCHASE", K::Flag, "0"},
    {"FRONT POS SETTING", "ENJOY_CUSTDISC_FOR_ORDER", K::Flag, "0"},
    {"FRONT POS SETTING", "ALLOW_MULTI_PWP_RECEIPT", K::Flag, "0"},
    {"FRONT POS SETTING", "SHOW_PROMOTION_INFO", K::Flag, "0"},
    {"FRONT POS SETTING", "CONTINUE_ENJOY_PWP", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE_INDIA_GST", K::Flag, "0"},
    {"FRONT POS SETTING", "GROUP_INDIA_TAXCODE", K::Flag, "0"},
    {"FRONT POS SETTING", "CHANG_SP_PWP", K::Flag, "0"},
    {"FRONT POS SETTING", "NO_POS_ALLOW_IF_PREVIOUS_EOD_NOT_DONE", K::Flag, "0"},
    {"FRONT POS SETTING", "EOD_CUTOFF_TIME", K::Flag, "0"},
    {"FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", K::Flag, "0"},
    {"FRONT POS SETTING", "PRINT_EOD_AFTER_EOS", K::Flag, "0"},
    {"FRONT POS SETTING", "CUTOFF_EOD_CROSSDATE", K::Flag, "0"},
    {"FRONT POS SETTING", "SAVE_AUDITTRAIL_EOD", K::Flag, "0"},
    {"FRONT POS SETTING", "ALLOW VOUCHER IN DIFF RECEIPT", K::Flag, "0"},
    {"FRONT POS SETTING", "NEW_SALES_DISC", K::Flag, "0"},
    {"FRONT POS SETTING", "ENABLE_SALESAMT_TALLY_CHECK", K::Flag, "0"},
    {"FRONT POS SETTING", "REPORT EXTRACT TO DEFAULT FILENAME", K::Flag, "0"},
    {"FRONT POS SETTING", "REAL-TIME UPDATE CUSTOMER BALANCE FILE", K::Flag, "1"},
    {"FRONT POS SETTING", "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE", K::Flag, "1"},
    {"FRONT POS SETTING", "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL", K::Flag, "1"},
    {"FRONT POS SETTING", "POS_PRINTER_CUT_PAPER", K::Flag, "1"},
    {"FRONT POS SETTING", "SELECT COUNTER ON STARTUP", K::Flag, "1"},
    {"FRONT POS SETTING", "CHECK COUNTER CONNECTION", K::Flag, "1"},
    {"FRONT POS SETTING", "NO ZERO ENTRY FOR OPEN PRICE AND PRICE CHANGE", K::Flag, "1"},
    {"FRONT POS SETTING", "NOT ALLOW SELECT EXPIRED STOCK ITEM", K::Flag, "1"},
    {"FRONT POS SETTING", "NO DISCOUNT AND VOUCHER ALLOW FOR PROMOTION ITEM", K::Flag, "1"},
    {"FRONT POS SETTING", "VISIBLE CREDIT LIMIT", K::Flag, "1"},
    {"FRONT POS SETTING", "VISIBLE DEBT AMOUNT", K::Flag, "1"},
    {"FRONT POS SETTING", "VISIBLE BALANCE", K::Flag, "1"},
    {"FRONT POS SETTING", "VISIBLE PREPAID", K::Flag, "1"},
    {"FRONT POS SETTING", "DISPLAY COMPANY PHOTO", K::Flag, "1"},
    {"FRONT POS SETTING", "DISPLAY ITEM PHOTO", K::Flag, "1"},
    {"FRONT POS SETTING", "DISPLAY COUNTER DETAIL", K::Flag, "1"},
    {"FRONT POS SETTING", "NUMBER WITH DECIMAL PLACES", K::Flag, "1"},
    {"FRONT POS SETTING", "NO DAY END ON BACKUP MODE", K::Flag, "1"},
    {"FRONT POS SETTING", "NO POS ALLOW AFTER EOD", K::Flag, "1"},
    {"FRONT POS SETTING", "POS CD BOLD", K::TFFlag, "T"},
    {"FRONT POS SETTING", "POS DATAGRID BOLD", K::TFFlag, "T"},
    {"FRONT POS SETTING", "RECEIVE AMOUNT", K::Text, "0"},
    {"FRONT POS SETTING", "SALES_DISCOUNT_CHECKDIGIT", K::Text, "00"},
    {"FRONT POS SETTING", "DOLLAR_WORD", K::Text, "Ringgit"},
    {"FRONT POS SETTING", "CENTS_WORD", K::Text, "Cents"},
    {"FRONT POS SETTING", "ITEM DESCRIPTION", K::Index, "0"},
    {"FRONT POS SETTING", "DEFAULT CODE", K::Index, "1"},
    {"FRONT POS SETTING", "ITEM SEARCH METHOD", K::Text, "Partial Match"},
    {"FRONT POS SETTING", "DISPLAY LENGTH", K::Integer, "20"},
    {"FRONT POS SETTING", "DISPLAY INITIAL STRING", K::ControlCodes, "#$1B#$40"},
    {"FRONT POS SETTING", "DISPLAY MESSAGE", K::TrimmedText, ""},
    {"FRONT POS SETTING", "DISPLAY MESSAGE DURATION", K::Integer, "30"},
    {"FRONT POS SETTING", "COUNTER CLOSE MESSAGE 1", K::Text, "Counter Closed !"},
    {"FRONT POS SETTING", "COUNTER CLOSE MESSAGE 2", K::Text, "Next Counter Please"},
    {"FRONT POS SETTING", "EOS_SHOWONLY_DECLARATION_GROUP", K::Text, ""},
    {"FRONT POS SETTING", "EXPORT FILE TYPE", K::Text, "ArchiveFile"},
    {"FRONT POS SETTING", "TIME LOG OFF WHEN NO SALES IN SEC.", K::Integer, "0"},
    {"FRONT POS SETTING", "PAYMENT SCREEN TYPE", K::Text, "STANDARD"},
    {"FRONT POS SETTING", "CUSTOMER PAYMENT SELECTION", K::Index, "2"},
    {"FRONT POS SETTING", "AMOUNT TOP UP FOR PREPAID", K::Text, "0"},
    {"FRONT POS SETTING", "SUSPEND REMARK1", K::Text, "Remark1"},
    {"FRONT POS SETTING", "SUSPEND REMARK2", K::Text, "Remark2"},
    {"FRONT POS SETTING", "SUSPEND REMARK3", K::Text, "Remark3"},
    {"FRONT POS SETTING", "TENDER DISCOUNT", K::TrimmedText, "Subtotal Disc"},
    {"FRONT POS SETTING", "PROMPT MESSAGE WHEN REACH AMOUNT", K::Text, "0"},
    {"FRONT POS SETTING", "DISPLAY CURRENCY SYMBOL", K::TrimmedText, ""},
    {"FRONT POS SETTING", "POS CD FONT", K::Text, "Lucida Console"},
    {"FRONT POS SETTING", "POS CD SIZE", K::Text, "28"},
    {"FRONT POS SETTING", "POS DATAGRID FONT", K::Text, "Tahoma"},
    {"FRONT POS SETTING", "POS DATAGRID SIZE", K::Text, "10"},
    {"FRONT POS SETTING", "PANEL FONT COLOR", K::Colour, "65280"},
    {"FRONT POS SETTING", "FRONT POS LOGO", K::Text, ""},
    {"FRONT POS SETTING", "SUPPLEMENT LOGO NAME", K::Text, ""},
    {"FRONT POS SETTING", "APPLICATION_TITLE", K::Text, "Gavo Point Of Sale System"},
    {"FRONT POS SETTING", "SCREEN_RESOLUTION_WIDTH", K::Integer, "1024"},
    {"FRONT POS SETTING", "SCREEN_RESOLUTION_HEIGHT", K::Integer, "768"},
    {"FRONT POS SETTING", "CUSTOMER BALANCE OF DAY", K::Text, "0"},
    {"FRONT POS SETTING", "CUSTOMER EXPIRE MESSAGE", K::Text, "Please renew your membership"},
    {"FRONT POS SETTING", "PROMPT CUSTOMER BIRTHDAY MONTH MESSAGE", K::Text, "Customer Birthday Month"},
    {"FRONT POS SETTING", "TOV_Log FileName", K::Text, "Log/Tov.txt", true},
    {"FRONT POS SETTING", "CUSTOMER SELECTION DIALOG", K::Index, "0"},
    {"FRONT POS SETTING", "BIR_REMARK1", K::Text, "BEG BALANCE :"},
    {"FRONT POS SETTING", "BIR_REMARK2", K::Text, "DAILY SALES :"},
    {"FRONT POS SETTING", "BIR_REMARK3", K::Text, "END BALANCE :"},
    {"FRONT POS SETTING", "BIR_REMARK4", K::Text, "ACCUM GRAND TOTAL:"},
    {"FRONT POS SETTING", "BIR_REMARK5", K::Text, "BEG INV# :"},
    {"FRONT POS SETTING", "BIR_REMARK6", K::Text, "END INV# :"},
    {"FRONT POS SETTING", "BATCH_LOCATION", K::Text, ""},
    {"FRONT POS SETTING", "BACKUP_LOC_1", K::Text, ""},
    {"FRONT POS SETTING", "BACKUP_LOC_2", K::Text, ""},
    {"FRONT POS SETTING", "BACKUP_LOC_3", K::Text, ""},
    {"FRONT POS SETTING", "DEFAULT MULTI CURRENCY", K::TrimmedText, "USD"},
    {"FRONT POS SETTING", "BALANCE CHANGE CURRENCY", K::TrimmedText, "RIEL"},
    {"FRONT POS SETTING", "BALANCE CHANGE ROUNDTO", K::TrimmedText, "100"},
    {"FRONT POS SETTING", "MINIMUM CHANGE AMT", K::TrimmedText, "1.00"},
    {"FRONT POS SETTING", "MIRBLE_POINT", K::Text, "LAST UPDATED POINT"},
    {"FRONT POS SETTING", "CRM_APPS_PATH_1", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_APPS_PATH_2", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_APPS_PATH_3", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_APPS_PATH_4", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_NAME_1", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_NAME_2", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_NAME_3", K::TrimmedText, ""},
    {"FRONT POS SETTING", "CRM_NAME_4", K::TrimmedText, ""},
    {"FRONT POS SETTING", "PROMOTION_PRIORITY_OFFER", K::Index, "0"},
    {"FRONT POS SETTING", "CALCULATE_PWP", K::Index, "0"},
    {"FRONT POS SETTING", "PWP_WORDING", K::TrimmedText, "Purchase With Purchase Item"},
    {"FRONT POS SETTING", "INDIA_RECEIPT_FORMAT", K::Index, "0"},
    {"FRONT POS SETTING", "CUTOFF_TIME", K::TimeOfDay, "11:00:00"},
    {"FRONT POS SETTING", "EOS_SHIFT", K::Text, ""},
    {"FRONT POS SETTING", "STKORDER_READONLY_GROUP", K::Text, ""},

    // TOUCH SCREEN FRONT POS SETTING
    {"TOUCH SCREEN FRONT POS SETTING", "TS ITEM DESCRIPTION", K::Index, "0"},
    {"TOUCH SCREEN FRONT POS SETTING", "VIRTUAL KEYBOARD PROGRAM", K::Text, "osk.exe"},

    // CLOSING REPORT
    {"CLOSING REPORT", "EOD_ALLOW_SUSPEND_RCPT", K::Flag, "1"},
    {"CLOSING REPORT", "NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT", K::Flag, "0"},
    {"CLOSING REPORT", "AUTO_SHIFT_RUNNING", K::Flag, "0"},
    {"CLOSING REPORT", "EOS_LOCK_OPER_SHIFT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT SHIFT REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT TRANSACTION REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT CASH IN DRAWER REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT NSRAPOSD REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT PRICE CHANGE REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT PAYMENT REMARK REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT OPERATOR REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT SALESPERSON REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT CUSTOMER REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT HOURLY REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY PLU REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "Eod_Run_Bakcup_Data", K::Flag, "0"},
    {"CLOSING REPORT", "Print_Total_In_Drawer", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY GROUP REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY DEPARTMENT REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY BRAND REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY CATEGORY REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY PLU DEPARTMENT REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY RECEIPT ANALYSIS REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT DAILY EFT PAYMENT REPORT", K::Flag, "0"},
    {"CLOSING REPORT", "PRINT LOAN REPORT", K::Flag, "0"},

    // REPORT SETTING
    {"REPORT SETTING", "X/Z REPORT PRINT TAX", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAXABLE AMOUNT 1", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX 1", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION AMT 1", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION 1", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAXABLE AMOUNT 2", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX 2", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION AMT 2", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION 2", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION AMT 3", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION AMT 4", K::Flag, "1"},
    {"REPORT SETTING", "X/Z REPORT ZERO SKIP", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAXABLE AMOUNT 3", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX 3", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION 3", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAXABLE AMOUNT 4", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX 4", K::Flag, "0"},
    {"REPORT SETTING", "X/Z REPORT PRINT TAX EXEMPTION 4", K::Flag, "0"},
    {"REPORT SETTING", "SHOW PROMOTION ITEM DISCOUNT ON REPORT", K::Flag, "0"},
    {"REPORT SETTING", "REPORT PRINT CODE", K::Index, "0"},

    // TAX
    {"TAX", "PRINT TAX SYMBOL", K::Flag, "0"},
    {"TAX", "START_GST", K::Flag, "0"},
    {"TAX", "START_GST_NO", K::Flag, "0"},
    {"TAX", "GST_DESC2_WITH_REMARK", K::Flag, "0"},
    {"TAX", "PRINT GST VALUE", K::Flag, "0"},
    {"TAX", "PRINT TAXABLE AMOUNT", K::Flag, "1"},
    {"TAX", "PRINT GST SUMMARY", K::Flag, "1"},
    {"TAX", "TAX SYMBOL 1", K::Text, "T1"},
    {"TAX", "TAX SYMBOL 2", K::Text, "T2"},
    {"TAX", "TAX SYMBOL 3", K::Text, "T3"},
    {"TAX", "TAX SYMBOL 4", K::Text, "T4"},
    {"TAX", "TAX SYMBOL 1,2", K::Text, "T12"},
    {"TAX", "TAX SYMBOL 1,3", K::Text, "T13"},
    {"TAX", "TAX SYMBOL 1,4", K::Text, "T14"},
    {"TAX", "TAX SYMBOL 2,3", K::Text, "T23"},
    {"TAX", "TAX SYMBOL 1,2,3", K::Text, "T7"},
    {"TAX", "TAXABLE AMOUNT 1", K::Text, "TAXABLE AMOUNT 1"},
    {"TAX", "TAXABLE AMOUNT 2", K::Text, "TAXABLE AMOUNT 2"},
    {"TAX", "TAXABLE AMOUNT 3", K::Text, "TAXABLE AMOUNT 3"},
    {"TAX", "TAXABLE AMOUNT 4", K::Text, "TAXABLE AMOUNT 4"},
    {"TAX", "TAX 1", K::Text, "TAX 1"},
    {"TAX", "TAX 2", K::Text, "TAX 2"},
    {"TAX", "TAX 3", K::Text, "TAX 3"},
    {"TAX", "TAX 4", K::Text, "TAX 4"},
    {"TAX", "TAX EXEMPT 1", K::Text, "TAX EXEMPTION 1"},
    {"TAX", "TAX EXEMPT 2", K::Text, "TAX EXEMPTION 2"},
    {"TAX", "TAX EXEMPT 3", K::Text, "TAX EXEMPTION 3"},
    {"TAX", "TAX EXEMPT 4", K::Text, "TAX EXEMPTION 4"},
    {"TAX", "TAX EXEMPT PRINT", K::Text, "EXEMPT"},
    {"TAX", "PRINT GST VALUE REMARK", K::Text, ""},
    {"TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT", K::Integer, "0"},
    {"TAX", "GST_DESC2_WITH_REMARK_COUNT", K::Integer, "0"},

    // STOCK
    {"STOCK", "USE ONLINE STOCK", K::Flag, "0"},
    {"STOCK", "NO UPDATE STOCK ON BACKUP MODE", K::Flag, "1"},
    {"STOCK", "MAX ITEMS", K::CountText, "200"},
    {"STOCK", "MAX PACKAGING ITEM", K::CountText, "50"},
    {"STOCK", "PROCESSING PRIORITY STOCK BALANCE", K::Integer, "3"},

    // SEND_MAIL
    {"SEND_MAIL", "REQUIRE_PASSWORD_AUTHENTICATION", K::TFFlag, "F"},
    {"SEND_MAIL", "SEND_EMAIL_EOD", K::TFFlag, "F"},
    {"SEND_MAIL", "SEND_EMAIL_EOD_SERVER", K::TFFlag, "F"},
    {"SEND_MAIL", "ENABLE_GAVO_LIVE", K::TFFlag, "F"},
    {"SEND_MAIL", "GAVO_LIVE_SEND_SALES", K::TFFlag, "T"},
    {"SEND_MAIL", "GAVO_LIVE_SEND_CATEGORY", K::TFFlag, "T"},
    {"SEND_MAIL", "GAVO_LIVE_SEND_DEPT", K::TFFlag, "T"},
    {"SEND_MAIL", "GAVO_LIVE_SEND_SKU", K::TFFlag, "T"},
    {"SEND_MAIL", "GAVO_LIVE_SEND_HOURLY", K::TFFlag, "T"},
    {"SEND_MAIL", "ENABLE_GAVO_LIVE_LOGFILE", K::TFFlag, "T"},
    {"SEND_MAIL", "NAME", K::Text, "GAVO DEMO"},
    {"SEND_MAIL", "EMAIL", K::Text, "pos@example.com"},
    {"SEND_MAIL", "SMTP", K::Text, "smtp.example.com"},
    {"SEND_MAIL", "USER_NAME", K::Text, "pos@example.com"},
    {"SEND_MAIL", "PASSWORD", K::Text, "lumo8251"},
    {"SEND_MAIL", "SEND_TO", K::Text, ""},
    {"SEND_MAIL", "SEND_CC", K::Text, ""},
    {"SEND_MAIL", "SEND_BCC", K::Text, ""},
    {"SEND_MAIL", "SMTP_PORT", K::Text, "587"},
    {"SEND_MAIL", "TIME_OUT", K::Text, "10"},
    {"SEND_MAIL", "DATE_FILE", K::Text, "Data/SendMail", true},
    {"SEND_MAIL", "ENABLE_GAVO_LIVE_DATA_FILENAME", K::Text, ""},

    // POS_INTERFACE
    {"POS_INTERFACE", "INTERFACE_TO", K::Index, "0"},
    {"POS_INTERFACE", "KLIA2_TENANT_CODE", K::Text, "0000000000"},

    // FTP_SERVER1
    {"FTP_SERVER1", "FTP_SERVER", K::Text, ""},
    {"FTP_SERVER1", "USER_NAME", K::Text, ""},
    {"FTP_SERVER1", "PASSWORD", K::Text, ""},
    {"FTP_SERVER1", "UPLOAD_LOCATION", K::Text, "Incoming"},
    {"FTP_SERVER1", "FILE_DIRECTORY", K::Text, "C:\\gatewaysales"},

    // P.O.S FUNCTION BUTTON
    {"P.O.S FUNCTION BUTTON", "USE FUNCTION BUTTON", K::Flag, "0"},
    {"P.O.S FUNCTION BUTTON", "1", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "2", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "3", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "4", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "5", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "6", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "7", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "8", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "9", K::Text, ""},
    {"P.O.S FUNCTION BUTTON", "10", K::Text, ""},

    // MENU_CAPTION
    {"MENU_CAPTION", "POS_SYSTEM", K::Text, "Point Of Sale"},
    {"MENU_CAPTION", "SALES_REPOTING", K::Text, "Sales Report"},
    {"MENU_CAPTION", "EOD_CLOSING", K::Text, "EOD Closing"},
    {"MENU_CAPTION", "SYSTEM_SETUP", K::Text, "System Setup"},
    {"MENU_CAPTION", "STOCK_RECEVING", K::Text, "Stock Receiving"},
    {"MENU_CAPTION", "STOCK_RETURN", K::Text, "Stock Return"},
    {"MENU_CAPTION", "STOCK_CHANGE", K::Text, "Stock Change"},
    {"MENU_CAPTION", "QUIT", K::Text, "System Quit"},
    {"MENU_CAPTION", "EODS_CLOSING", K::Text, "Stock EOD Closing"},
    {"MENU_CAPTION", "SWITCH_USER", K::Text, "Switch User"},
    {"MENU_CAPTION", "EOS_CLOSING", K::Text, "EOS Closing"},
    {"MENU_CAPTION", "STOCK_RECEVINGT", K::TFFlag, "T"},
    {"MENU_CAPTION", "STOCK_RETURNT", K::TFFlag, "T"},
    {"MENU_CAPTION", "STOCK_CHANGET", K::TFFlag, "T"},
    {"MENU_CAPTION", "STOCK_ORDER", K::TFFlag, "T"},
    {"MENU_CAPTION", "STOCK_TRANSFERT", K::TFFlag, "T"},

    // EOS
    {"EOS", "CASHIER_FILTER", K::Text, ""},

    // EOD_CLOSING
    {"EOD_CLOSING", "STOCK_EOD_CLOSING", K::Flag, "0"},
    {"EOD_CLOSING", "PRINT_EDC_DETAIL", K::Flag, "0"},

    // EPAY
    {"EPAY", "USE API", K::Flag, "0"},
    {"EPAY", "eWALLET DESC", K::Text, "EWALLET"},

    // GENERAL
    {"GENERAL", "BALANCE CHANGE FIGURE PICTURE", K::TrimmedText, "#,###,###,##0"},
};

// The shared decoder takes at most 4,096 characters at a time; a longer
// value (edited by hand) is decoded in pieces that never split a "\n".
QString DecodeKelvLines(const QString &stored) {
    constexpr qsizetype piece = 4096;
    QString out;
    // The step differs from piece to piece, so the loop header has no increment. Each pass takes
    // the rest of the text or at least 4,095 characters, so it always moves forward, and an empty
    // value gives an empty result without entering the loop.
    for (qsizetype at = 0; at < stored.size();) {
        qsizetype len = std::min(piece, stored.size() - at);
        // A backslash at the very end of a piece is left for the next one, where it meets the
        // letter it belongs to. With 5,000 stored characters and a backslash at index 4095, the
        // first piece shrinks to 4,095 characters and the second takes the remaining 905, starting
        // with that backslash. The last piece is not shortened, as nothing follows it.
        if (at + len < stored.size() && stored.at(at + len - 1) == u'\\') --len;
        out += UnescapeNewLines(stored.mid(at, len));
        // Advances by the shortened length, not by the full piece size; otherwise the backslash
        // that was held back would be lost.
        at += len;
    }
    return out;
}

// Supplies the wording for the error that TKelvSettings::Key throws on a kind mismatch. The switch
// has no default label, so a compiler that checks enum switches can point out a newly added kind;
// until it gets a case here, such a kind shows as "?".
const char *KelvKindName(TKelvKind kind) {
    switch (kind) {
    case K::Flag: return "flag";
    case K::TFFlag: return "T/F flag";
    case K::Integer: return "integer";
    case K::CountText: return "count text";
    case K::Index: return "index";
    case K::Text: return "text";
    case K::TrimmedText: return "trimmed text";
    case K::MultiLine: return "multi-line text";
    case K::ControlCodes: return "control codes";
    case K::Colour: return "colour";
    case K::TimeOfDay: return "time of day";
    case K::Milliseconds: return "milliseconds";
    case K::Port: return "port";
    case K::SerialSetting: return "serial setting";
    }
    return "?";
}

// Shared by ReadKelvTime and WriteTime, so that what is written can be parsed again. It also has
// to fit the time defaults in the table, such as "11:00:00".
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

} // namespace

// Gives a view of the static table, not a copy: it stays valid for the whole run and keeps the
// table's order.
std::span<const TKelvKey> KelvKeys() { return kKelvKeys; }

// Finds the table entry for a key, or returns null when the pair is not listed. Upper and lower
// case and blanks around either name make no difference: " edc port " in "Hardware Setting" finds
// the same entry as the spelling in the table. The pointer leads into the static table, so callers
// may keep it and must not free it.
const TKelvKey *FindKelvKey(const QString &section, const QString &key) {
    // Readers look keys up on every read, some on every scanned line: one
    // hash of the whole table, made once.
    static const QHash<QString, const TKelvKey *> index = [] {
        // Both names are joined into one hash key with a line feed between them, so a section and
        // a key cannot run together: "A" with "BC" stays apart from "AB" with "C".
        QHash<QString, const TKelvKey *> h;
        // Reserves room for the whole table at once, so that filling the hash does not make it
        // grow step by step.
        h.reserve(std::size(kKelvKeys));
        // The loop variable must stay a reference. The hash stores its address, which is then the
        // address of the table element; with a copy, each stored pointer would dangle after its
        // pass.
        for (const TKelvKey &e : kKelvKeys)
            h.insert(QString::fromLatin1(e.Section).toUpper() + QLatin1Char('\n') +
                         QString::fromLatin1(e.Key).toUpper(),
                     &e);
        return h;
    }();
    // The names asked for go through the same upper-casing and the same separator as the stored
    // ones. If either side is changed alone, lookups fail and the readers treat listed keys as
    // unlisted ones.
    return index.value(section.trimmed().toUpper() + QLatin1Char('\n') + key.trimmed().toUpper(), nullptr);
}

// Parses a whole number in decimal or, after "0x", in hexadecimal, ignoring blanks at the ends. It
// returns false for empty text, stray characters or a number outside int, and then leaves value as
// it was; ReadKelvInt relies on this to keep its default. "-5" gives -5 and "0xFF00" gives 65280,
// while "+5", "--5" and "12a" are refused.
bool ParseKelvInteger(const QString &text, int &value) {
    const QString t = text.trimmed();
    bool ok = false;
    // Parsed in 64 bits first, so that a number too large for int can be recognised by the range
    // test below instead of being cut.
    qlonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // Refuses a bare "0x", and a sign or blank right after the prefix, as in "0x-5", which the
        // conversion itself might let through.
        if (digits.isEmpty() || !digits.at(0).isLetterOrNumber()) return false;
        v = digits.toLongLong(&ok, 16);
    } else {
        const QString digits = t.startsWith(u'-') ? t.mid(1) : t;
        // Looks at the character after an optional minus. "-" alone fails because nothing is left,
        // and "- 5" fails because a blank comes where a digit must be.
        if (digits.isEmpty() || !digits.at(0).isDigit()) return false; // no "+", no second sign
        v = t.toLongLong(&ok, 10);
    }
    // "2147483647" is the largest number that passes and "-2147483648" the smallest. The limit
    // covers hexadecimal too: "0xFFFFFFFF" is 4294967295 and is refused, not wrapped round to -1.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = int(v);
    return true;
}

namespace {

// Tells which kinds are stored as a number and so go through ReadKelvInt when a bool is asked for.
// ReadInteger and WriteInteger of TKelvSettings spell out the same five kinds, so a new number
// kind has to be added there as well.
bool KelvNumberKind(TKelvKind kind) {
    return kind == K::Integer || kind == K::CountText || kind == K::Index || kind == K::Colour ||
           kind == K::Milliseconds;
}

// Gives an entry's default as a reader should see it. An entry marked UnderHome has a relative
// path as its default, which is joined to the home here: with home "/srv/pos", "Log/Tov.txt"
// becomes "/srv/pos/Log/Tov.txt". Other defaults come back as they stand in the table.
QString KelvDefaultOf(const TKelvKey &e, const QString &home) {
    const QString def = QString::fromUtf8(e.Default);
    return e.UnderHome ? QDir(home).filePath(def) : def;
}

// Counts a null file as one without the key, so the readers can fall to their default through one
// test. It also keeps an absent key apart from one that is present with text that cannot be
// parsed.
bool KelvPresent(const TIniFile *kelv, const QString &section, const QString &key) {
    return kelv && kelv->ValueExists(section, key);
}

} // namespace

// Decides whether online stock applies, from two flags of the STOCK section and the caller's word
// on whether the backup location is in use. With only "USE ONLINE STOCK" set to 1 in the file, the
// answer is true normally and false on the backup location, since the second flag defaults to "1".
bool OnlineStockInUse(const TIniFile *kelv, bool usingBackupLocation) {
    const QString stock = QStringLiteral("STOCK");
    // Both keys are listed as flags, so their defaults come from the table; the fallbacks passed
    // here repeat those values and do not decide the result.
    if (!ReadKelvBool(kelv, stock, QStringLiteral("USE ONLINE STOCK"), false)) return false;
    // The second flag matters on the backup location alone; otherwise the left side settles the
    // answer and the flag is not read.
    return !usingBackupLocation || !ReadKelvBool(kelv, stock, QStringLiteral("NO UPDATE STOCK ON BACKUP MODE"), true);
}

// Reads a key as a yes or no, in the way its kind is stored. Number kinds count as true when they
// are not zero, flags have their own rules below, and a key that is unlisted or holds text is left
// to the ini file's own ReadBool with the caller's fallback. For a listed flag the fallback is
// ignored and the table's default stands in.
bool ReadKelvBool(const TIniFile *kelv, const QString &section, const QString &key, bool fallback) {
    const TKelvKey *e = FindKelvKey(section, key);
    // Text, port, time and similar kinds take this way out too, although they are listed: their
    // table default is not used for a bool.
    if (!e || !(e->Kind == K::Flag || e->Kind == K::TFFlag || KelvNumberKind(e->Kind)))
        return kelv ? kelv->ReadBool(section, key, fallback) : fallback;
    // The fallback travels on as 1 or 0 and has an effect only where the table's default is no
    // number, such as the empty default of "HEADER LINE DHDW". There is no endless mutual call:
    // ReadKelvInt hands back flag kinds alone, and those do not reach this line.
    if (KelvNumberKind(e->Kind)) return ReadKelvInt(kelv, section, key, fallback ? 1 : 0) != 0;
    // The two flag kinds spell their defaults differently: for Flag anything but "0" means true,
    // for TFFlag just "T" does. A TFFlag entry whose default was typed as "1" would therefore be
    // false.
    const bool def = e->Kind == K::Flag ? qstrcmp(e->Default, "0") != 0 : qstrcmp(e->Default, "T") == 0;
    if (!KelvPresent(kelv, section, key)) return def;
    const QString stored = kelv->ReadString(section, key, QString());
    // The match is exact: "T" is true, and "F", "t", "1" or an empty value are false. A value that
    // is present but odd thus reads as false here and does not go back to the default, unlike in a
    // 1/0 flag.
    if (e->Kind == K::TFFlag) return stored == QLatin1String("T");
    int v = 0;
    // Any number but zero is true, so "1", "2" and "-1" all count. Text that is no number, such as
    // "yes", gives the table's default: true for "PRINT COPY 1" and false for "PRINT COPY 3".
    return ParseKelvInteger(stored, v) ? v != 0 : def;
}

// Reads a key as a number. The stored text comes first, then the table's default, then the
// caller's fallback; each is used when the one before it is absent or cannot be parsed. "RECEIPT
// COLUMN" gives 40 both when the key is missing and when the file says "abc".
int ReadKelvInt(const TIniFile *kelv, const QString &section, const QString &key, int fallback) {
    const TKelvKey *e = FindKelvKey(section, key);
    // An unlisted key has no kind and no table default, so the ini file's own conversion applies,
    // or the bare fallback when there is no file.
    if (!e) return kelv ? kelv->ReadInteger(section, key, fallback) : fallback;
    // Flags go through ReadKelvBool, so that "T" and "F" work as well and the result is exactly 1
    // or 0: a flag stored as "5" comes back as 1. The caller's fallback is not used for them.
    if (e->Kind == K::Flag || e->Kind == K::TFFlag) return ReadKelvBool(kelv, section, key) ? 1 : 0;
    // A default that is no number (an empty count text, a caption) leaves
    // the caller's.
    int def = fallback;
    if (!ParseKelvInteger(QString::fromUtf8(e->Default), def)) def = fallback;
    int v = def;
    // Presence is tested first, and text that fails to parse moves on to the default below. A
    // stored "0" is a proper value and is returned as 0, not replaced by the default.
    if (KelvPresent(kelv, section, key) && ParseKelvInteger(kelv->ReadString(section, key, QString()), v)) return v;
    return def;
}

// Reads a key as text, with the table's default for a listed key and the caller's fallback for an
// unlisted one. Kinds are not checked, so a flag or a number comes back as its stored characters.
// The home is needed just for defaults marked UnderHome; a relative path that stands in the file
// is returned as it is, and TKelvSettings::ReadText makes it whole.
QString ReadKelvString(const TIniFile *kelv, const QString &section, const QString &key, const QString &fallback,
                       const QString &home) {
    const TKelvKey *e = FindKelvKey(section, key);
    if (!e) return kelv ? kelv->ReadString(section, key, fallback) : fallback;
    const QString def = KelvDefaultOf(*e, home);
    // Multi-line text is stored with its line breaks escaped, so a stored value is decoded. The
    // table's default is already plain text and skips the decoder; passing it as the fallback of
    // ReadString and decoding the result would run it through as well.
    if (e->Kind == K::MultiLine)
        return KelvPresent(kelv, section, key) ? DecodeKelvLines(kelv->ReadString(section, key, QString())) : def;
    // The file's text is returned as read, even when it is empty: a key that was cleared on
    // purpose does not fall back to the default as an absent one does.
    return kelv ? kelv->ReadString(section, key, def) : def;
}

// Reads a time of day stored as hours, minutes and seconds. For a key of that kind the table's
// default replaces both a missing value and one that does not parse, and the caller's fallback is
// ignored; any other key goes to the ini file's own ReadTime.
QTime ReadKelvTime(const TIniFile *kelv, const QString &section, const QString &key, const QTime &fallback) {
    const TKelvKey *e = FindKelvKey(section, key);
    if (!e || e->Kind != K::TimeOfDay) return kelv ? kelv->ReadTime(section, key, fallback) : fallback;
    // The default is parsed by the same format as a stored value, so a new time entry in the table
    // has to be written like "11:00:00"; another form would make the default an invalid time.
    const QTime def = QTime::fromString(QString::fromUtf8(e->Default), kTimeFormat);
    if (!KelvPresent(kelv, section, key)) return def;
    const QTime t = QTime::fromString(kelv->ReadString(section, key, QString()).trimmed(), kTimeFormat);
    // Text such as "25:00:00" or an empty value gives an invalid QTime. For "CUTOFF_TIME" the
    // reader then returns 11:00:00, so callers do not have to test for a badly typed time.
    return t.isValid() ? t : def;
}

// The home is the folder that paths marked UnderHome are joined to when read and made relative to
// when written. With an empty home, ReadText and WriteText leave such paths in the form they have.
TKelvSettings::TKelvSettings(TIniFile &ini, const QString &home) : m_ini(ini), m_home(home) {}

// The gate in front of the typed reads and writes: returns the entry when its kind is one of those
// given, and throws EPosError otherwise. It runs before the file is touched, so a wrong call
// leaves the file unchanged. The reference leads into the static table and does not expire.
const TKelvKey &TKelvSettings::Key(const QString &section, const QString &key,
                                   std::initializer_list<TKelvKind> kinds) const {
    const TKelvKey *e = FindKelvKey(section, key);
    // A misspelt key fails loudly here, where the free readers would quietly use the caller's
    // fallback. Passing both names in one arg call matters, as it fills the places in a single
    // pass: a "%2" inside a key's name would not be filled in again.
    if (!e) throw EPosError(QStringLiteral("\"%1\" of [%2] is not a Kelv.ini key").arg(key, section));
    for (TKelvKind k : kinds)
        if (e->Kind == k) return *e;
    // Names the kind the key really has, so that the wrong call is easy to find: ReadFlag on
    // "HEADER" of [RECEIPT SETTING] reports a multi-line text key.
    throw EPosError(
        QStringLiteral("\"%1\" of [%2] is a %3 key").arg(key, section, QString::fromLatin1(KelvKindName(e->Kind))));
}

// Gives the default as text for a listed key of any kind, with the home already joined where the
// entry asks for it. KeptByAbsence compares new values with this, so it has to match what a reader
// gets for an absent key. An unlisted key throws.
QString TKelvSettings::DefaultText(const QString &section, const QString &key) const {
    const TKelvKey *e = FindKelvKey(section, key);
    if (!e) throw EPosError(QStringLiteral("\"%1\" of [%2] is not a Kelv.ini key").arg(key, section));
    return KelvDefaultOf(*e, m_home);
}

// Accepts both flag spellings and nothing else. A number key, which ReadKelvBool would turn into a
// bool, throws here.
bool TKelvSettings::ReadFlag(const QString &section, const QString &key) const {
    // Called for its check alone; the entry it returns is not needed, because ReadKelvBool looks
    // the key up again.
    Key(section, key, {K::Flag, K::TFFlag});
    return ReadKelvBool(&m_ini, section, key);
}

// Stores the flag in the spelling that its kind is read by, so callers need not know whether a key
// holds "T" and "F" or "1" and "0".
void TKelvSettings::WriteFlag(const QString &section, const QString &key, bool value) {
    const TKelvKey &e = Key(section, key, {K::Flag, K::TFFlag});
    // The spellings cannot be swapped. A "1" in a T/F flag would read as false, since the reader
    // compares with "T", and a "T" in a 1/0 flag is no number and would read as the default.
    if (e.Kind == K::TFFlag)
        m_ini.WriteString(section, key, value ? QStringLiteral("T") : QStringLiteral("F"));
    else
        m_ini.WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reads any of the five number kinds; text and flag keys throw.
int TKelvSettings::ReadInteger(const QString &section, const QString &key) const {
    Key(section, key, {K::Integer, K::CountText, K::Index, K::Colour, K::Milliseconds});
    // The 0 is what a count text with an empty default gives when the file has no number for it,
    // such as "Credit Card Track No". A caller that must tell empty from zero can use ReadText,
    // which takes count texts too.
    return ReadKelvInt(&m_ini, section, key, 0);
}

// Accepts the same kinds as ReadInteger, so what is written here can be read there. The value is
// not checked against a range; limits that belong to a single key are up to the caller.
void TKelvSettings::WriteInteger(const QString &section, const QString &key, int value) {
    Key(section, key, {K::Integer, K::CountText, K::Index, K::Colour, K::Milliseconds});
    // The number goes out in decimal, whatever form it had before: a colour entered by hand as
    // "0xFF00" is read as 65280 and, once saved, stands in the file as "65280".
    m_ini.WriteString(section, key, QString::number(value));
}

// Reads single-line text. Count texts are allowed so that an empty one stays visible as empty, and
// control codes come back in their written "#$1B" form, fit for editing. Multi-line keys throw,
// since they have to go through ReadLines to be decoded.
QString TKelvSettings::ReadText(const QString &section, const QString &key) const {
    const TKelvKey &e =
        Key(section, key, {K::Text, K::TrimmedText, K::Port, K::SerialSetting, K::CountText, K::ControlCodes});
    // Passing the home makes an absent key's default come back already joined to it, so the step
    // below is there for relative paths that stand in the file.
    const QString value = ReadKelvString(&m_ini, section, key, QString(), m_home);
    // A path the file names relative to the home shows whole, as its default
    // does; the write puts it back relative.
    const QString path = QString(value.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With home "/srv/pos", a stored "Log\Tov.txt" becomes "/srv/pos/Log/Tov.txt". An empty value
    // stays empty, since joining it would give the home folder itself, and with an empty home the
    // path would be taken from the current directory instead. An absolute path is left as it is.
    if (e.UnderHome && !m_home.isEmpty() && !path.isEmpty() && QDir::isRelativePath(path))
        return QDir::cleanPath(QDir(m_home).filePath(path));
    // Returns the text as read, not the copy with turned slashes, so other keys keep their
    // backslashes and a key such as "FILE_DIRECTORY" still shows "C:\gatewaysales".
    return value;
}

// Stores single-line text; the counterpart of ReadText, with the same kinds. Paths marked
// UnderHome are shortened to be relative to the home, and the rest is written as given, apart from
// the trimming at the end. ControlCodes are written in their text form and are not checked here.
void TKelvSettings::WriteText(const QString &section, const QString &key, const QString &value) {
    const TKelvKey &e =
        Key(section, key, {K::Text, K::TrimmedText, K::Port, K::SerialSetting, K::CountText, K::ControlCodes});
    // This has to come first: when it returns true it has already removed the key, and a write
    // after it would put the key back.
    if (KeptByAbsence(section, key, value)) return;
    // A path under the home, as it is read back whole, goes into the file
    // relative to the home: a home moved or copied elsewhere keeps its own.
    const QString home = QDir::cleanPath(m_home), path = QDir::cleanPath(value.trimmed());
    // The slash after the home keeps a neighbour out: with home "/srv/pos", "/srv/pos/Log/a.txt"
    // is stored as "Log/a.txt", but "/srv/posold/a.txt" stays whole. Cleaning both paths first
    // resolves "..", so a path that climbs out of the home is not mistaken for one inside it.
    // Without the test for an empty home, the prefix would be a lone slash and match any path that
    // starts with one.
    if (e.UnderHome && !m_home.isEmpty() && path.startsWith(home + QLatin1Char('/'))) {
        m_ini.WriteString(section, key, QDir(home).relativeFilePath(path));
        return;
    }
    // Reached by ordinary text and by UnderHome paths that lie outside the home, which stay as the
    // caller gave them.
    m_ini.WriteString(section, key, e.Kind == K::TrimmedText ? value.trimmed() : value);
}

// Handles values that equal a default with blanks at its ends, by deleting the key so that the
// readers supply the default. True means the value is dealt with and the caller must not write; on
// false nothing has been changed.
bool TKelvSettings::KeptByAbsence(const QString &section, const QString &key, const QString &value) {
    // The file drops the blanks at a value's ends: a default that has some
    // ("INVOICE#: ") would come back another text. Absent, it is whole to
    // every reader.
    const QString def = DefaultText(section, key);
    // Both conditions are needed. "INVOICE#: " equals its default and ends in a blank, so the key
    // is removed; "REPRINT" equals its default but has no such blank, so it is written out like
    // any other value.
    if (value != def || def == def.trimmed()) return false;
    // Removes a value saved earlier. Just skipping the write would leave the old text in the file,
    // and the readers would go on returning it.
    m_ini.DeleteKey(section, key);
    return true;
}

// Reads text that may span lines, with its line breaks restored. No home is passed, because no
// multi-line entry in the table is marked UnderHome.
QString TKelvSettings::ReadLines(const QString &section, const QString &key) const {
    Key(section, key, {K::MultiLine});
    return ReadKelvString(&m_ini, section, key);
}

// Stores text with its line breaks escaped, so that it fits on one line of the file. A text that
// is too long throws before anything is written, and the former value stays in place.
void TKelvSettings::WriteLines(const QString &section, const QString &key, const QString &lines) {
    Key(section, key, {K::MultiLine});
    // Compares the plain text, before escaping, because the table's defaults are plain too. This
    // is where "INVOICE#: " and "VOID#: " are caught, both being multi-line keys.
    if (KeptByAbsence(section, key, lines)) return;
    const QString encoded = EscapeNewLines(lines);
    // A lone CR or LF grows to two characters: the limit holds for the
    // text as stored, so what is accepted always decodes whole.
    if (encoded.size() > 4096) throw EPosError(QStringLiteral("String to large to save in INI file"));
    // Up to 4,096 stored characters get here, which DecodeKelvLines handles in a single piece. A
    // text of 4,000 characters with 97 lone line feeds among them grows to 4,097 and has been
    // refused above.
    m_ini.WriteString(section, key, encoded);
}

// Gives the codes as raw bytes, decoded from text such as "#$1B#$40" on each call. There is no
// matching byte writer: changed codes are stored through WriteText in their text form.
QByteArray TKelvSettings::ReadControlBytes(const QString &section, const QString &key) const {
    // Narrower than the check inside ReadText, which would also let ordinary text through to the
    // decoder.
    Key(section, key, {K::ControlCodes});
    return DecodeHexEscapes(ReadText(section, key));
}

// No fallback is passed on, and none is needed: once the check has passed, ReadKelvTime takes the
// table's default for a missing or unreadable value.
QTime TKelvSettings::ReadTime(const QString &section, const QString &key) const {
    Key(section, key, {K::TimeOfDay});
    return ReadKelvTime(&m_ini, section, key);
}

// Stores a time to the second; milliseconds are dropped. An invalid QTime turns into empty text,
// which ReadKelvTime cannot parse, so the next read gives the table's default.
void TKelvSettings::WriteTime(const QString &section, const QString &key, const QTime &value) {
    Key(section, key, {K::TimeOfDay});
    m_ini.WriteString(section, key, value.toString(kTimeFormat));
}

// Shows a key stored in milliseconds as whole seconds: the default "120000" gives 120. The
// division drops the remainder, so a hand-edited 1500 reads as 1 and 999 as 0.
int TKelvSettings::ReadSeconds(const QString &section, const QString &key) const {
    // Keeps out numbers that are already in seconds. "CAPTURE WEIGHT IN SECONDS" is a plain
    // integer key, and ReadInteger would accept it, but dividing its 3 by 1000 would give 0.
    Key(section, key, {K::Milliseconds});
    return ReadInteger(section, key) / 1000;
}

// Stores seconds as milliseconds, so 10 is written as "10000". The product is computed as an int,
// so callers have to keep seconds at or below 2,147,483. Any fraction of a second that ReadSeconds
// dropped is gone once its result is written back.
void TKelvSettings::WriteSeconds(const QString &section, const QString &key, int seconds) {
    Key(section, key, {K::Milliseconds});
    WriteInteger(section, key, seconds * 1000);
}

namespace {

// A shortcut is one int: the key's code, plus modifier bits when there are any. F1 is 0x70 as a
// Windows virtual key and the other function keys follow in order, so F12 is 0x70 + 11, or 0x7B.
// The modifier bits add up to 0xC000 and share none with a key code, so a plain sum combines them:
// with 'V' (0x56) it gives 0xC056.
constexpr int kVkF1 = 0x70, kCtrlAlt = 0x4000 + 0x8000;

// Default shortcuts by section and caption. The same key may stand in both sections, as F5 does
// for "Void All" and for "Deposit", so a lookup needs the section as well as the caption. Within a
// section the defaults differ from each other; ReadFunctionKeys compares a default with what the
// file holds, not with other defaults, so a new entry has to keep it that way.
const TKelvFunctionKey kKelvFunctionKeys[] = {
    {"P.O.S FUNCTION KEY", "Help Screen", kVkF1},
    {"P.O.S FUNCTION KEY", "Search Item By Code", kVkF1 + 1},
    {"P.O.S FUNCTION KEY", "Recall", kVkF1 + 2},
    {"P.O.S FUNCTION KEY", "Void Item", kVkF1 + 3},
    {"P.O.S FUNCTION KEY", "Void All", kVkF1 + 4},
    {"P.O.S FUNCTION KEY", "Select Customer", kVkF1 + 5},
    {"P.O.S FUNCTION KEY", "Select Price Level", kVkF1 + 6},
    {"P.O.S FUNCTION KEY", "Refund", kVkF1 + 7},
    {"P.O.S FUNCTION KEY", "Discount (%)", kVkF1 + 8},
    {"P.O.S FUNCTION KEY", "Reprint Receipt", kVkF1 + 9},
    {"P.O.S FUNCTION KEY", "No Sales (O.Drawer)", kVkF1 + 10},
    {"P.O.S FUNCTION KEY", "Tender", kVkF1 + 11},
    {"TENDER FUNCTION KEY", "Deposit", kVkF1 + 4},
    {"TENDER FUNCTION KEY", "Suspend", kVkF1 + 5},
    {"TENDER FUNCTION KEY", "Complete Deposit", kVkF1 + 6},
    {"TENDER FUNCTION KEY", "Premium", kVkF1 + 7},
    {"TENDER FUNCTION KEY", "Subtotal Discount (%)", kVkF1 + 10},
    {"TENDER FUNCTION KEY", "ViewRcpt", kCtrlAlt + 'V'},
};

} // namespace

// A view of the static table in its own order, valid for the whole run; nothing is copied.
std::span<const TKelvFunctionKey> KelvFunctionKeys() { return kKelvFunctionKeys; }

// Returns the default shortcut for a caption, or 0 when the table has none. Case is ignored, but
// blanks around the names are not trimmed, unlike in FindKelvKey. The first match ends the search.
int DefaultFunctionKey(const QString &section, const QString &caption) {
    for (const TKelvFunctionKey &k : kKelvFunctionKeys)
        if (section.compare(QLatin1String(k.Section), Qt::CaseInsensitive) == 0 &&
            caption.compare(QLatin1String(k.Caption), Qt::CaseInsensitive) == 0)
            return k.Default;
    return 0;
}

// Returns one shortcut per caption, in the order of the captions, so callers can pair the two
// lists by index; 0 means the function has none. It needs two passes, because the whole section
// has to be known before any default is handed out.
QList<int> ReadFunctionKeys(const TIniFile &kelv, const QString &section, const QStringList &captions) {
    // The shortcuts the shop gave by writing them: a default never takes
    // one of them from the function it was given to.
    QList<int> written;
    // Goes through every name in the section, not just the captions asked for, so a shortcut given
    // to some other function blocks a default too. An entry that is no number comes in as 0.
    for (const QString &name : kelv.ReadSection(section)) written << kelv.ReadInteger(section, name, 0);
    QList<int> keys;
    keys.reserve(captions.size());
    for (const QString &caption : captions) {
        // A written shortcut is taken as it is, even a 0: a function whose shortcut was cleared in
        // the file stays without one and does not get its default back. Two functions written with
        // the same shortcut both keep it.
        if (kelv.ValueExists(section, caption)) {
            keys << kelv.ReadInteger(section, caption, 0);
            continue;
        }
        const int def = DefaultFunctionKey(section, caption);
        // If the file gives 112 (F1) to "Recall" and has no entry for "Help Screen", the default
        // of "Help Screen" is 112 as well; it is found among the written ones and the function
        // gets 0. Otherwise one key press would stand for two functions.
        keys << (written.contains(def) ? 0 : def);
    }
    return keys;
}

// Goes through the list version, so that a single caption obeys the same rule about shortcuts
// already taken. As that one looks at the whole section, the answer is the same as when all
// captions are read together. One caption gives a list of exactly one element, so taking the first
// is valid.
int ReadFunctionKey(const TIniFile &kelv, const QString &section, const QString &caption) {
    return ReadFunctionKeys(kelv, section, {caption}).constFirst();
}

// Puts the captions back to their defaults, overwriting shortcuts already in the file, and returns
// them in the order of the captions. Entries of the section that are not among the captions stay
// as they are.
QList<int> WriteDefaultFunctionKeys(TIniFile &kelv, const QString &section, const QStringList &captions) {
    QList<int> keys;
    keys.reserve(captions.size());
    for (const QString &caption : captions) {
        keys << DefaultFunctionKey(section, caption);
        // A caption without a default is written as 0. From then on it counts as written, so
        // ReadFunctionKeys takes the value from the file and no longer looks at the default table
        // for it.
        kelv.WriteInteger(section, caption, keys.constLast());
    }
    return keys;
}
