/*
 * Holds the shortcut keys of the sales and tender screens while they are being set up, and saves,
 * checks and prints them. A fixed table describes the fields, and the key values lie in a list of
 * the same length and order, so one index serves both. Keys are loaded from the settings file one
 * screen at a time, changed by index, and written back to the section of the screen they belong
 * to. Nothing reaches the file until the keys are applied. The printed list goes through a text
 * file that is handed to the receipt printer.
 */
#include "setup/FunctionKeySetup.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "screen/ShortCutHelp.h"
#include "setup/SettingsFileSave.h"
#include "setup/SetupPages.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/ScreenFunctionKeys.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The position of a row is the field's index everywhere in this class, and it also sets the order
// of the printed list. The identifier is the key name in the settings file, double blanks
// included, so rewording one loses the key stored under the old name. The group alone picks the
// section: "Gift Voucher" has 1 as its third value, like many sales rows, yet belongs to Tender.
// "Select Customer" stands in both groups, so an identifier is unique only together with its
// group.
constexpr TFunctionKeyField kFunctionKeyFields[] = {
    {"MultiCurrency1", TFunctionKeyGroup::Tender, -1, TFunctionKeyPanel::MultiCurrency},
    {"MultiCurrency4", TFunctionKeyGroup::Tender, -1, TFunctionKeyPanel::MultiCurrency},
    {"MultiCurrency2", TFunctionKeyGroup::Tender, -1, TFunctionKeyPanel::MultiCurrency},
    {"MultiCurrency3", TFunctionKeyGroup::Tender, -1, TFunctionKeyPanel::MultiCurrency},
    {"Help Screen", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"New Sales", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Transaction Void", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Tender", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Reprint Receipt", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Eject Page", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Non Found PLU", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Refund", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Price Change", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Recall", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Search By Code", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Calculator", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Discount (%)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Discount (-)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Void Item", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Void All", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Select Salesperson", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Select Price Level", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Select Customer", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Customer Maintenance", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Customer Payment", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Reset Customer Details", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Redemption Screen", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"No Sales (O.Drawer)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Safe Drop", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Receive Amount", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Paid Out", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Asterisk", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Hardware Status", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Re-Login User", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Log Off", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Exit", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Change Payment Detail", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Item Price Disc", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"Epay_Gateways", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Page},
    {"BIR SC/PWD Disc(%)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Bir},
    {"VAT Zero-Rated", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Bir},
    {"BIR SC Disc(%)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Bir},
    {"BIR PWD Disc(%)", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::Bir},
    {"Search By Order", TFunctionKeyGroup::Sales, 0, TFunctionKeyPanel::StockOrder},
    {"Validate", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Printer On/Off", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Get Weight", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Short Desc", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Long Desc", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Other Desc", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Code", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Free Of Charge", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Add/Edit Item Remark", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Display Item Photo", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Purchase With Purchase", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Vendor Voucher ( % )", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Vendor Voucher  ( - )", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Store Voucher  ( % )", TFunctionKeyGroup::Tender, 1, TFunctionKeyPanel::Page},
    {"Store Voucher  ( - )", TFunctionKeyGroup::Tender, 1, TFunctionKeyPanel::Page},
    {"Edit Item", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Serial Number", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Serial Number Enquiry", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Attendance Clocker", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Create Walk In Customer", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Loan Out", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Loan Return", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Overall Loan Return", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Loan Conclude", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt All", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 1", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 2", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 3", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 4", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 1,2", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 1,3", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 1,4", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Tax Exempt 2,3", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Reset Tax Exempt", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Group", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Category", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Department", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Brand", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Item By Multiple Barcode", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Survey Dialog", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Top-up Refund", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Gift Voucher", TFunctionKeyGroup::Tender, 1, TFunctionKeyPanel::Page},
    {"Sales Remark", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Customer Item Sales History", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Search Qty By PLU/Desc", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Stock Price Enquiry", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Change Shift", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Open Member", TFunctionKeyGroup::Sales, 1, TFunctionKeyPanel::Page},
    {"Deposit", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Suspend", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Complete Deposit", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Subtotal Discount (%)", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Subtotal Discount (-)", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Premium", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Premium Amount", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Select Customer", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Foreign Currency", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Conclude", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Fast Tender 5.00", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Fast Tender 10.00", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Fast Tender 50.00", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Fast Tender 100.00", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Subtotal Discount Void", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
    {"Customer Address", TFunctionKeyGroup::Tender, 2, TFunctionKeyPanel::Page},
};

// Reading and writing both take the section from here, so a key is always looked for where it was
// saved. Any group other than Tender falls to the sales section.
QString FunctionKeySectionOf(TFunctionKeyGroup group) {
    return group == TFunctionKeyGroup::Tender ? screen::kTenderFunctionKeySection : kFunctionKeySection;
}

// The index is not checked here; callers pass one that lies within the table.
QString FunctionKeyIdentifier(int field) { return QString::fromLatin1(kFunctionKeyFields[field].Identifier); }

} // namespace

// The span points into the constant table, so it stays valid for as long as the program runs.
std::span<const TFunctionKeyField> FunctionKeyFields() { return kFunctionKeyFields; }

// The list is built on the first call and kept, so the returned reference stays valid.
const QStringList &FunctionKeyPageCaptions() {
    static const QStringList captions = {QStringLiteral("Page 1 Setup"), QStringLiteral("Page 2 Setup"),
                                         QStringLiteral("Page 3 Setup : Tender")};
    return captions;
}

const QStringList &FunctionButtonCaptions() {
    // The function buttons' choice lists on the setup's pages hold them.
    static const QStringList captions = [] {
        // The first button's field stands for all of them. Its choices are one text divided by
        // bars, so "A|B" gives the two captions A and B. Without the field or its choices the list
        // is empty, and that result too is kept for the rest of the run.
        const TSetupField *button = FindSetupField(QStringLiteral("P.O.S FUNCTION BUTTON"), QStringLiteral("1"));
        return button && button->Choices ? QString::fromLatin1(button->Choices).split(QLatin1Char('|')) : QStringList();
    }();
    return captions;
}

// The spelling must equal the table's identifiers exactly, because Apply compares the texts to
// decide which sales keys are written to the tender section as well. "Reset Tax Exempt" is not in
// the list and goes to the sales section only.
const QStringList &TaxExemptIdentifiers() {
    static const QStringList identifiers = {
        QStringLiteral("Tax Exempt All"), QStringLiteral("Tax Exempt 1"),   QStringLiteral("Tax Exempt 2"),
        QStringLiteral("Tax Exempt 3"),   QStringLiteral("Tax Exempt 4"),   QStringLiteral("Tax Exempt 1,2"),
        QStringLiteral("Tax Exempt 1,3"), QStringLiteral("Tax Exempt 1,4"), QStringLiteral("Tax Exempt 2,3"),
    };
    return identifiers;
}

// One value for each table row, all starting at 0, which stands for no key. The length never
// changes afterwards, and the loops here rely on it to index the table.
TFunctionKeySetup::TFunctionKeySetup() : m_values(qsizetype(std::size(kFunctionKeyFields)), 0) {}

// An index outside the table is ignored, so the -1 that IndexOf gives for an unknown field can be
// passed on without harm.
void TFunctionKeySetup::SetValue(int field, int value) {
    if (field >= 0 && field < m_values.size()) m_values[field] = value;
}

// Both the group and the exact text, upper and lower case included, have to match. "Select
// Customer" gives 22 for Sales and a later row for Tender. An unknown pair gives -1.
int TFunctionKeySetup::IndexOf(const QString &identifier, TFunctionKeyGroup group) {
    for (int i = 0; i < int(std::size(kFunctionKeyFields)); ++i)
        if (kFunctionKeyFields[i].Group == group && FunctionKeyIdentifier(i) == identifier) return i;
    return -1;
}

// Replaces every value, whatever was set before. The tax exemptions are sales rows in the table,
// so they are loaded from the sales section and not from their copies in the tender section.
void TFunctionKeySetup::LoadFunctionKeys(const TIniFile &kelv) {
    // Each screen's fields as that screen reads them, so that the setup
    // confirmed unchanged keeps the keys the screens use.
    for (TFunctionKeyGroup group : {TFunctionKeyGroup::Sales, TFunctionKeyGroup::Tender}) {
        // The two lists grow side by side: at each position, one holds the table index and the
        // other the name to read.
        QList<int> fields;
        QStringList identifiers;
        for (int i = 0; i < m_values.size(); ++i)
            if (kFunctionKeyFields[i].Group == group) {
                fields << i;
                identifiers << FunctionKeyIdentifier(i);
            }
        const QList<int> keys = ReadFunctionKeys(kelv, FunctionKeySectionOf(group), identifiers);
        // The keys come back in the order of the identifiers and are spread to their table rows.
        // For the sales group the first identifier is "Help Screen" in row 4, so keys[0] goes to
        // m_values[4]. This needs one key for every identifier asked for.
        for (int k = 0; k < fields.size(); ++k) m_values[fields[k]] = keys[k];
    }
}

// Writes all fields, those at 0 too; otherwise a key that was cleared in the setup would stay in
// the file and come back at the next load.
void TFunctionKeySetup::Apply(TIniFile &kelv) const {
    for (int i = 0; i < m_values.size(); ++i) {
        const QString identifier = FunctionKeyIdentifier(i);
        kelv.WriteInteger(FunctionKeySectionOf(kFunctionKeyFields[i].Group), identifier, m_values[i]);
        // The tender screen runs the tax exemptions too and reads them from
        // its own section.
        if (kFunctionKeyFields[i].Group == TFunctionKeyGroup::Sales && TaxExemptIdentifiers().contains(identifier))
            kelv.WriteInteger(screen::kTenderFunctionKeySection, identifier, m_values[i]);
    }
}

// Clears the values in memory only; the settings file keeps its keys until Apply writes the zeros.
void TFunctionKeySetup::Reset() { m_values.fill(0); }

// Tells whether the key of this field is used more than once on one screen. The same key on both
// screens is allowed, since each screen reads its own keys: one use in sales and one in tender
// gives false, two uses in sales give true.
bool TFunctionKeySetup::IsDuplicate(int field) const {
    if (field < 0 || field >= m_values.size()) return false;
    const int value = m_values[field];
    // Many fields may be without a key at the same time, so 0 never counts as a duplicate. One
    // identifier is excused from the check altogether.
    if (value == 0 || FunctionKeyIdentifier(field) == kFunctionKeyCheckExempt) return false;
    int sales = 0, tender = 0;
    // The field itself is counted too, so a count of 1 means that nothing else on that screen
    // shares its key, and 2 is the first clash.
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values[i] != value) continue;
        (kFunctionKeyFields[i].Group == TFunctionKeyGroup::Tender ? tender : sales) += 1;
    }
    return sales >= 2 || tender >= 2;
}

// Builds the text of the printed list: for each screen a title, a line of equal signs as long as
// the title, and one line for each field in table order. Fields without a key are listed as well.
QStringList TFunctionKeySetup::ShortcutList() const {
    QStringList lines;
    // Appends to the list it captured by reference, so the order of the two calls below is the
    // order on paper.
    const auto section = [&](const QString &title, TFunctionKeyGroup group) {
        lines << title << QString(title.size(), QLatin1Char('='));
        for (int i = 0; i < m_values.size(); ++i)
            if (kFunctionKeyFields[i].Group == group)
                lines << PadRight(ShortcutListText(m_values[i]), 17) + QLatin1Char(' ') +
                             PadRight(FunctionKeyIdentifier(i), 22);
    };
    section(QStringLiteral("P.O.S Screen"), TFunctionKeyGroup::Sales);
    section(QStringLiteral("Tender Screen"), TFunctionKeyGroup::Tender);
    return lines;
}

void ApplyFunctionKeysToFile(const TFunctionKeySetup &keys, const QString &kelvFile) {
    TIniFile kelv(kelvFile);
    // Writes are held before Apply runs, because it writes more than a hundred keys one after the
    // other. The changes gather in memory, and the save below gets the complete text of the file
    // in one piece.
    kelv.HoldWrites();
    keys.Apply(kelv);
    TDiskSettingsFiles disk;
    // The text comes from the file as loaded plus the changed keys, so settings outside the two
    // function key sections go back along with them.
    TSettingsFileSave(disk).Save({{kelvFile, kelv.Text()}});
}

QString FunctionKeyListFile(const QString &home) { return QDir(home).filePath(QStringLiteral("Log/TempTxt.txt")); }

// Returns false when the list cannot be written, after showing why, and nothing is sent to the
// printer then. Otherwise the answer is that of the print itself. The keys are printed as they
// stand in memory, whether or not they have been saved.
bool PrintFunctionKeyList(const TFunctionKeySetup &keys, const QString &home) {
    const QString file = FunctionKeyListFile(home);
    try {
        // The folder is made first, as the home may not have a Log folder yet and the file could
        // not be created without it.
        files::MakeFolder(QFileInfo(file).absolutePath());
        files::WriteTextFile(file, keys.ShortcutList());
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // A first print as the stock slips go: no copy heading, no logo, no
    // question; the audit roll and the journal keep it, the paper is fed and
    // cut as the printer is set up.
    return devices::PrintTextReceipt(false, file, true, true, false, QString(), true, true, true, true, false, 0);
}
