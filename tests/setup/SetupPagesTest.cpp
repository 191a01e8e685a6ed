// The table the setup form is laid out from: every Kelv.ini key the setup
// owns on exactly one page, the form's pages in order, and each field's
// editor and choices fitting what its key holds.
#include "setup/SetupPages.h"

#include "shell/KelvKeys.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns a null pointer into an empty string, so optional texts such as a page's tab or a key's
// default can be joined and compared without a null check at each call.
QString SpText(const char *text) { return QString::fromUtf8(text ? text : ""); }

// Joins section and key because the same key name occurs in several sections: USER_NAME stands
// under both SEND_MAIL and FTP_SERVER1. The " / " spelling has to match the names built in
// EveryKeyStandsOnExactlyOnePage and the key lists in EditorsFitTheirKeys, which are compared with
// it as plain text.
std::string SpFieldName(const TSetupField &f) { return std::string(f.Section) + " / " + f.Key; }

// The key-table entry of a field, matched exactly (a reader and the file
// see the key as spelled).
const TKelvKey *SpExactKey(const TSetupField &f) {
    // qstrcmp compares byte by byte, so a field spelled in another case than its key finds nothing
    // here, although FindSetupField would still accept it. The result points into what KelvKeys()
    // returns, so that storage has to outlive the call.
    for (const TKelvKey &k : KelvKeys())
        if (qstrcmp(k.Section, f.Section) == 0 && qstrcmp(k.Key, f.Key) == 0) return &k;
    // Null means the field names no key of the table. Callers either skip such a field or assert
    // on it before they read the kind or the default.
    return nullptr;
}

// Flattens the pages into page and field pairs, in table order, so a test can walk the fields and
// still name the page one stands on. The pairs hold addresses into what SetupPages() returns, so
// they are good only as long as that table stays in place.
std::vector<std::pair<const TSetupPage *, const TSetupField *>> SpAllFields() {
    std::vector<std::pair<const TSetupPage *, const TSetupField *>> all;
    for (const TSetupPage &p : SetupPages())
        for (const TSetupField &f : p.Fields) all.emplace_back(&p, &f);
    return all;
}

// Checks the match from both sides: each field must name a real key, and each key must be named by
// one field. Either half alone would miss a stray field or a forgotten key.
TEST(SetupPagesTest, EveryKeyStandsOnExactlyOnePage) {
    std::map<std::string, int> seen;
    for (const auto &[page, field] : SpAllFields()) {
        EXPECT_NE(SpExactKey(*field), nullptr) << SpFieldName(*field) << " on " << page->Page << " is not a key";
        // Counts by name across all pages, so a key placed on two of them reaches 2 and fails the
        // check below.
        ++seen[SpFieldName(*field)];
    }
    for (const TKelvKey &k : KelvKeys()) {
        const std::string name = std::string(k.Section) + " / " + k.Key;
        // operator[] adds a count of 0 for a name not seen yet, so a key without a field fails as
        // 0 against 1 and needs no lookup of its own.
        EXPECT_EQ(seen[name], 1) << name;
    }
    // Catches what the counts cannot: a key listed twice in the key table would find its single
    // field both times and pass the loop, but it makes the two sizes differ.
    EXPECT_EQ(SpAllFields().size(), KelvKeys().size());
}

TEST(SetupPagesTest, PagesInTheFormsOrder) {
    using G = TSetupGroup;
    // One row for each page, with a null tab for a page that is not split into tabs.
    struct Expected {
        G group;
        const char *page;
        const char *tab;
    };
    // The order of the rows is part of the check. Pages may share a name and then differ by tab:
    // "POS Option" stands here four times, and "Customer Display" once without a tab and once as
    // "Second Display".
    const Expected expected[] = {
        {G::PosReceipt, "Receipt Setup", nullptr},
        {G::PosReceipt, "Printer Setup", nullptr},
        {G::PosReceipt, "Drawer Setup", nullptr},
        {G::PosReceipt, "Customer Display", nullptr},
        {G::PosReceipt, "Customer Display", "Second Display"},
        {G::PosReceipt, "Weighing Scale", nullptr},
        {G::PosReceipt, "Magnetic Stripe ( MSR )", nullptr},
        {G::PosReceipt, "TAX Setup", nullptr},
        {G::PosReceipt, "POS Option", "Setting"},
        {G::PosReceipt, "POS Option", "Promotion/Discount"},
        {G::PosReceipt, "POS Option", "CRM"},
        {G::PosReceipt, "POS Option", "Others"},
        {G::PosReceipt, "POS Screen", nullptr},
        {G::PosReceipt, "Online Stock", nullptr},
        {G::PosReceipt, "POS Interface", nullptr},
        {G::PosReceipt, "BIR Receipt Setup", nullptr},
        {G::PosReceipt, "Cambodia Multi Currency Change Setup", nullptr},
        {G::PosReceipt, "Customer Setup", nullptr},
        {G::FunctionKeys, "Page 1 Setup", nullptr},
        {G::FunctionKeys, "Page 2 Setup", nullptr},
        {G::FunctionKeys, "Page 3 Setup : Tender", nullptr},
        {G::FunctionKeys, "Other Setup", nullptr},
        {G::Report, "40 Columns", nullptr},
        {G::Report, "80 Columns", nullptr},
        {G::Report, "40 Columns | Duplicate", nullptr},
        {G::Email, "E-mail Settings", nullptr},
        {G::Email, "Advance Settings", nullptr},
        {G::Email, "Data Files", nullptr},
        {G::Email, "Gavo Live Settings", nullptr},
        {G::Edc, "EDC Terminal", nullptr},
        {G::Epay, "Epay", nullptr},
    };
    const auto pages = SetupPages();
    // Has to stop the test on a mismatch, because the loop below indexes both tables with the same
    // i and would run past the end of the shorter one.
    ASSERT_EQ(pages.size(), std::size(expected));
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].Group, expected[i].group) << i;
        EXPECT_STREQ(pages[i].Page, expected[i].page) << i;
        // EXPECT_STREQ takes two null pointers as equal but null and "" as different, so a page
        // without tabs must keep a null tab, not an empty one.
        EXPECT_STREQ(pages[i].Tab, expected[i].tab) << i;
    }
}

TEST(SetupPagesTest, MenuPanelsInTheFormsOrder) {
    // Each group's column of panels, top to bottom; a page shown beside
    // another, or never, has none of its own.
    std::map<TSetupGroup, QStringList> panels;
    // Walks the pages in table order and keeps the first appearance of each caption, which turns
    // the page order into the menu order. The four "POS Option" tabs thus give one panel, and the
    // 18 pages of the PosReceipt group come down to 11.
    for (const TSetupPage &p : SetupPages()) {
        const QString panel = SetupPanelCaption(p);
        // An empty caption marks a page without a panel and is dropped before the group's list is
        // touched.
        if (!panel.isEmpty() && !panels[p.Group].contains(panel)) panels[p.Group] << panel;
    }
    // "BIR Receipt Setup", "Cambodia Multi Currency Change Setup" and "Customer Setup" are pages
    // of this group but are absent from its panels. A group that yielded no panel would compare as
    // an empty list and fail here.
    EXPECT_EQ(panels[TSetupGroup::PosReceipt],
              QStringList({"Receipt Setup", "Printer Setup", "Drawer Setup", "Customer Display", "Weighing Scale",
                           "Magnetic Stripe ( MSR )", "TAX Setup", "POS Option", "POS Screen", "Online Stock",
                           "POS Interface"}));
    EXPECT_EQ(panels[TSetupGroup::FunctionKeys],
              QStringList({"Page 1 Setup", "Page 2 Setup", "Page 3 Setup : Tender", "Other Setup"}));
    EXPECT_EQ(panels[TSetupGroup::Report], QStringList({"40 Columns", "80 Columns", "40 Columns | Duplicate"}));
    // A panel's caption need not be its page's name: the page "Gavo Live Settings" is reached
    // through the panel "Gavo Live".
    EXPECT_EQ(panels[TSetupGroup::Email],
              QStringList({"E-mail Settings", "Advance Settings", "Data Files", "Gavo Live"}));
}

TEST(SetupPagesTest, OnlyPagesTheFormFillsItselfAreEmpty) {
    // Collects the names of the pages without fields, with the tab added where there is one, so
    // that the failure message shows which page lost its fields or gained some.
    QStringList empty;
    for (const TSetupPage &p : SetupPages())
        if (p.Fields.empty()) empty << SpText(p.Page) + (p.Tab ? QStringLiteral(" / ") + SpText(p.Tab) : QString());
    EXPECT_EQ(empty, QStringList({"Customer Display / Second Display", "Page 1 Setup", "Page 2 Setup",
                                  "Page 3 Setup : Tender"}));
}

TEST(SetupPagesTest, IndexChoicesCoverTheDefault) {
    for (const auto &[page, f] : SpAllFields()) {
        const TKelvKey *k = SpExactKey(*f);
        // Only keys that store a position are of interest. A field without a key is passed over
        // here, since EveryKeyStandsOnExactlyOnePage reports it.
        if (!k || k->Kind != TKelvKind::Index) continue;
        EXPECT_EQ(f->Editor, TSetupEditor::Auto) << SpFieldName(*f);
        const QStringList choices = SetupFieldChoices(*f);
        // Positions count from 0, so the default must be less than the number of choices: with 3
        // choices, 2 is the last position that names an entry.
        EXPECT_LT(QString::fromUtf8(k->Default).toInt(), choices.size()) << SpFieldName(*f);
        // QString() compares equal to any empty string, so this rejects a blank entry wherever it
        // stands in the list, such as one left by a doubled separator.
        EXPECT_FALSE(choices.contains(QString())) << SpFieldName(*f);
    }

    // The stored position names the same entry the readers mean by it.
    struct Case {
        // The key, how many choices it must offer, and the text expected at one position counted
        // from 0.
        const char *section, *key;
        int count;
        int position;
        const char *entry;
    };
    // The file keeps only the number, so inserting or reordering entries would give a stored value
    // another meaning. The rows pin this down: 2 under HEADER ALIGNMENT must stay "Right Justify".
    // INTERFACE_TO is checked twice, within its list at 6 and at its last entry, 11 of 12.
    const Case cases[] = {
        {"RECEIPT SETTING", "HEADER ALIGNMENT", 3, 2, "Right Justify"},
        {"RECEIPT SETTING", "RECEIPT CODE SEQUENCE", 4, 0, "NONE"},
        {"RECEIPT SETTING", "RECEIPT PRINT CODE", 4, 3, "Attribute"},
        {"RECEIPT SETTING", "PRINT RECEIPT ITEM TYPE", 2, 1, "Print One Line w/o Item Code"},
        {"HARDWARE SETTING", "VOID TYPE", 2, 1, "Manual Void"},
        {"FRONT POS SETTING", "ITEM DESCRIPTION", 3, 2, "OtherDesc"},
        {"FRONT POS SETTING", "DEFAULT CODE", 3, 1, "BAR Code"},
        {"FRONT POS SETTING", "CUSTOMER PAYMENT SELECTION", 3, 2, "BOTH"},
        {"FRONT POS SETTING", "CUSTOMER SELECTION DIALOG", 5, 4, "Cotag 5515"},
        {"FRONT POS SETTING", "PROMOTION_PRIORITY_OFFER", 3, 1, "Mix & Match"},
        {"FRONT POS SETTING", "CALCULATE_PWP", 2, 1, "Real Time (Auto)"},
        {"FRONT POS SETTING", "INDIA_RECEIPT_FORMAT", 2, 1, "Format 2"},
        {"TOUCH SCREEN FRONT POS SETTING", "TS ITEM DESCRIPTION", 3, 0, "ShortDesc"},
        {"REPORT SETTING", "REPORT PRINT CODE", 3, 2, "ALU CODE"},
        {"POS_INTERFACE", "INTERFACE_TO", 12, 6, "NU@Sentra@FTP"},
        {"POS_INTERFACE", "INTERFACE_TO", 12, 11, "BLACKBOX"},
    };
    for (const Case &c : cases) {
        const TSetupField *f = FindSetupField(SpText(c.section), SpText(c.key));
        ASSERT_NE(f, nullptr) << c.key;
        const QStringList choices = SetupFieldChoices(*f);
        // Stops the test when the count is off, because at() below needs a position inside the
        // list. The exact count also catches an entry appended after the one being checked.
        ASSERT_EQ(choices.size(), c.count) << c.key;
        EXPECT_EQ(choices.at(c.position), SpText(c.entry)) << c.key;
    }
}

TEST(SetupPagesTest, PortAndLineSettingDefaultsAreOffered) {
    for (const auto &[page, f] : SpAllFields()) {
        const TKelvKey *k = SpExactKey(*f);
        if (!k || (k->Kind != TKelvKind::Port && k->Kind != TKelvKind::SerialSetting)) continue;
        EXPECT_EQ(f->Editor, TSetupEditor::Auto) << SpFieldName(*f);
        const QStringList choices = SetupFieldChoices(*f);
        // A default missing from the list could not be shown as the chosen entry when the key is
        // absent from the file.
        EXPECT_TRUE(choices.contains(SpText(k->Default))) << SpFieldName(*f) << " lacks " << k->Default;
        // A set drops repeated texts, so its size equals the list's only when no choice is offered
        // twice.
        EXPECT_EQ(QSet<QString>(choices.begin(), choices.end()).size(), choices.size()) << SpFieldName(*f);
    }

    // A text offered from a list: a key absent from the file shows its
    // default as one of the entries, not as an empty choice.
    QStringList listedTexts;
    for (const auto &[page, f] : SpAllFields()) {
        const TKelvKey *k = SpExactKey(*f);
        // Most text keys may be typed freely and have no choices; only those with a list go on to
        // the default check.
        if (!k || k->Kind != TKelvKind::Text || SetupFieldChoices(*f).isEmpty()) continue;
        listedTexts << SpText(f->Key);
        if (f->Editor == TSetupEditor::FunctionButton) continue; // empty: no action on the button
        EXPECT_TRUE(SetupFieldChoices(*f).contains(SpText(k->Default))) << SpFieldName(*f);
    }
    // These three keys prove that the loop above did reach text keys with lists. If their choices
    // were lost, the loop would skip them and still pass.
    EXPECT_TRUE(listedTexts.contains(QStringLiteral("ITEM SEARCH METHOD")));
    EXPECT_TRUE(listedTexts.contains(QStringLiteral("POS CD SIZE")));
    EXPECT_TRUE(listedTexts.contains(QStringLiteral("PRINT LOGO COMPORT")));

    // The lists build on each other: 8 COM ports, then 12 entries for a drawer with the LPT ports
    // and "PRN DRIVER" added, then 13 for the receipt printer with "NONE" in front.
    const QStringList com = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    const QStringList drawer = com + QStringList{"LPT1", "LPT2", "LPT3", "PRN DRIVER"};
    const QStringList printer = QStringList{"NONE"} + drawer;
    const QStringList bauds = {"Custom", "110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",
                               "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
    struct Case {
        const char *key;
        QStringList choices;
    };
    // Lists are compared whole, order included. The scale and the EDC terminal share baud rates,
    // data bits and parity but not stop bits: the scale offers "1", "1.5" and "2", the terminal
    // only "One".
    const Case cases[] = {
        {"Printer Port", printer},
        {"Display Port", com},
        {"TOV Port", com},
        {"PORT_DRAWER1", drawer},
        {"PORT_DRAWER4", drawer},
        {"WEIGHT PORT", com},
        {"EDC PORT", com},
        {"WEIGHT BAUD RATE", bauds},
        {"EDC BAUD RATE", bauds},
        {"WEIGHT DATA BITS", {"5", "6", "7", "8"}},
        {"EDC DATA BITS", {"5", "6", "7", "8"}},
        {"WEIGHT STOP BITS", {"1", "1.5", "2"}},
        {"EDC STOP BITS", {"One"}},
        {"WEIGHT PARITY", {"None", "Odd", "Even", "Mark", "Space"}},
        {"EDC PARITY", {"None", "Odd", "Even", "Mark", "Space"}},
        {"WEIGHT FLOW CONTROL", {"Hardware", "Software", "None", "Custom"}},
    };
    for (const Case &c : cases) {
        // The rows carry no section because all of these keys are in HARDWARE SETTING; a key from
        // elsewhere would need a section column.
        const TSetupField *f = FindSetupField(QStringLiteral("HARDWARE SETTING"), SpText(c.key));
        ASSERT_NE(f, nullptr) << c.key;
        EXPECT_EQ(SetupFieldChoices(*f), c.choices) << c.key;
    }
}

TEST(SetupPagesTest, EditorsFitTheirKeys) {
    // Where each editor other than Auto may stand: the keys it serves, and
    // the kinds those keys must be.
    struct Rule {
        // The editor the rule is about. Auto has no rule here, as the choice and port tests check
        // where it is required.
        TSetupEditor editor;
        std::vector<TKelvKind> kinds;
        QStringList keys; // "SECTION / KEY", all of them
    };
    // Giving a field one of these editors, or taking one away, means changing its row here as
    // well. The Hidden row admits two kinds, since it holds the flag PRINT LOGO beside text keys.
    const Rule rules[] = {
        {TSetupEditor::Password, {TKelvKind::Text}, {"SEND_MAIL / PASSWORD", "FTP_SERVER1 / PASSWORD"}},
        {TSetupEditor::Amount,
         {TKelvKind::Text},
         {"FRONT POS SETTING / RECEIVE AMOUNT", "FRONT POS SETTING / PROMPT MESSAGE WHEN REACH AMOUNT",
          "FRONT POS SETTING / AMOUNT TOP UP FOR PREPAID"}},
        {TSetupEditor::FilePicker,
         {TKelvKind::Text},
         {"RECEIPT SETTING / LOGO PICTURE FILE", "RECEIPT SETTING / SUSPEND RECEIPT FILENAME 1",
          "RECEIPT SETTING / SUSPEND RECEIPT FILENAME 2", "FRONT POS SETTING / SUPPLEMENT LOGO NAME",
          "FRONT POS SETTING / BATCH_LOCATION"}},
        {TSetupEditor::FunctionButton,
         {TKelvKind::Text},
         {"P.O.S FUNCTION BUTTON / 1", "P.O.S FUNCTION BUTTON / 2", "P.O.S FUNCTION BUTTON / 3",
          "P.O.S FUNCTION BUTTON / 4", "P.O.S FUNCTION BUTTON / 5", "P.O.S FUNCTION BUTTON / 6",
          "P.O.S FUNCTION BUTTON / 7", "P.O.S FUNCTION BUTTON / 8", "P.O.S FUNCTION BUTTON / 9",
          "P.O.S FUNCTION BUTTON / 10"}},
        {TSetupEditor::Hidden,
         {TKelvKind::Flag, TKelvKind::Text},
         {"RECEIPT SETTING / PRINT LOGO", "HARDWARE SETTING / MSR MASK SECTION 1",
          "HARDWARE SETTING / MSR MASK SECTION 2", "HARDWARE SETTING / MSR MASK SECTION 3",
          "HARDWARE SETTING / MSR MASK SECTION 4", "FRONT POS SETTING / EXPORT FILE TYPE",
          "FRONT POS SETTING / PAYMENT SCREEN TYPE"}},
        {TSetupEditor::DrawerType,
         {TKelvKind::Text},
         {"HARDWARE SETTING / DRAWER1 TYPE", "HARDWARE SETTING / DRAWER2 TYPE", "HARDWARE SETTING / DRAWER3 TYPE",
          "HARDWARE SETTING / DRAWER4 TYPE"}},
        {TSetupEditor::IntegerBox, {TKelvKind::Integer}, {"TAX / EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"}},
        {TSetupEditor::NumberedLines, {TKelvKind::Integer}, {"TAX / GST_DESC2_WITH_REMARK_COUNT"}},
        {TSetupEditor::Superseded, {TKelvKind::Flag}, {"FRONT POS SETTING / MIRBLE_INTEGRATION"}},
        {TSetupEditor::Slider, {TKelvKind::Integer}, {"STOCK / PROCESSING PRIORITY STOCK BALANCE"}},
    };
    for (const Rule &rule : rules) {
        // Gathers the fields that really use the editor, to be held against the rule's list once
        // the loop is done.
        QStringList found;
        for (const auto &[page, f] : SpAllFields()) {
            if (f->Editor != rule.editor) continue;
            found << QString::fromStdString(SpFieldName(*f));
            const TKelvKey *k = SpExactKey(*f);
            ASSERT_NE(k, nullptr);
            // Checks the kind for each field found, also for one the rule does not list, so a
            // misplaced editor is reported with its field's name.
            EXPECT_NE(std::find(rule.kinds.begin(), rule.kinds.end(), k->Kind), rule.kinds.end()) << SpFieldName(*f);
        }
        // A copy, because the rule is const and sort() works in place.
        QStringList keys = rule.keys;
        found.sort();
        keys.sort();
        // Both sides are sorted, so the order of pages and rows does not matter, while a missing,
        // extra or repeated key still makes the lists differ. The number printed tells which
        // editor's rule failed.
        EXPECT_EQ(found, keys) << int(rule.editor);
    }

    // A picker's filter pairs captions with patterns; the pictures are
    // bitmaps, the batch file a batch file.
    for (const auto &[page, f] : SpAllFields()) {
        if (f->Editor != TSetupEditor::FilePicker) continue;
        // For a picker, Choices holds a dialog filter and no list of values. "Batch File
        // (*.bat)|*.bat|All files (*.*)|*.*" splits into 4 parts, two pairs.
        const QStringList parts = SpText(f->Choices).split(QLatin1Char('|'));
        // An empty text splits into one empty part, so a picker without a filter fails here as
        // odd.
        EXPECT_EQ(parts.size() % 2, 0) << SpFieldName(*f);
        // The filter must not leak out as choices, or its captions and patterns would be offered
        // as values for the key.
        EXPECT_TRUE(SetupFieldChoices(*f).isEmpty()) << SpFieldName(*f);
    }
    EXPECT_STREQ(FindSetupField(QStringLiteral("RECEIPT SETTING"), QStringLiteral("LOGO PICTURE FILE"))->Choices,
                 "Bitmaps (*.bmp)|*.bmp");
    EXPECT_STREQ(FindSetupField(QStringLiteral("FRONT POS SETTING"), QStringLiteral("BATCH_LOCATION"))->Choices,
                 "Batch File (*.bat)|*.bat|All files (*.*)|*.*");

    // Choices on a flag, a memo or a time would have no control to go to.
    for (const auto &[page, f] : SpAllFields()) {
        const TKelvKey *k = SpExactKey(*f);
        ASSERT_NE(k, nullptr);
        // The kinds whose value can be picked from a list. The remaining kinds, Integer among
        // them, must leave Choices null.
        const bool listable = k->Kind == TKelvKind::Index || k->Kind == TKelvKind::Port ||
                              k->Kind == TKelvKind::SerialSetting || k->Kind == TKelvKind::Text;
        if (!listable) {
            EXPECT_EQ(f->Choices, nullptr) << SpFieldName(*f);
        }
    }
}

TEST(SetupPagesTest, FunctionButtonsOfferTheSalesScreensActions) {
    const TSetupField *first = FindSetupField(QStringLiteral("P.O.S FUNCTION BUTTON"), QStringLiteral("1"));
    ASSERT_NE(first, nullptr);
    // The first button's list serves as the reference that the other nine are compared with below.
    const QStringList actions = SetupFieldChoices(*first);
    EXPECT_EQ(actions.size(), 73);
    // The same number as the size above, which means that no action appears twice.
    EXPECT_EQ(QSet<QString>(actions.begin(), actions.end()).size(), 73);
    EXPECT_EQ(actions.first(), QStringLiteral("Help Screen"));
    EXPECT_EQ(actions.last(), QStringLiteral("Sales Remark"));
    // Spelled as the screen names its actions, blanks included.
    EXPECT_TRUE(actions.contains(QStringLiteral("Vendor Voucher  ( - )")));
    // Two entries that differ in more than the sign: "( - )" follows two blanks and "( % )" only
    // one. Tidying the blanks would break the match by text.
    EXPECT_TRUE(actions.contains(QStringLiteral("Vendor Voucher ( % )")));
    // Two positions inside the list are pinned besides its ends, so an action moved across either
    // of them shows up even though the total stays 73.
    EXPECT_EQ(actions.indexOf(QStringLiteral("Tax Exempt All")), 55);
    EXPECT_EQ(actions.indexOf(QStringLiteral("Tax Exempt 2,3")), 63);
    // The section's keys are the plain numbers "1" to "10", and the caption repeats the number:
    // key "3" must read "Button [ 3 ]".
    for (int n = 1; n <= 10; ++n) {
        const TSetupField *f = FindSetupField(QStringLiteral("P.O.S FUNCTION BUTTON"), QString::number(n));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(SpText(f->Caption), QStringLiteral("Button [ %1 ]").arg(n));
        EXPECT_EQ(SetupFieldChoices(*f), actions);
    }
}

TEST(SetupPagesTest, SpinLimitsOfTheForm) {
    struct Case {
        const char *section, *key;
        // Both are 0 on a field without limits. A maximum of 0 beside a minimum other than 0 sets
        // the lower limit alone.
        int minimum, maximum;
    };
    // Must name every field that has a limit, since the number of rows is compared with the number
    // of limited fields in the table.
    const Case cases[] = {
        {"RECEIPT SETTING", "HEADER LINE DHDW", 1, 10},
        {"RECEIPT SETTING", "REVERSE LINE", 0, 50},
        {"RECEIPT SETTING", "FEED LINE", 0, 50},
        {"RECEIPT SETTING", "RECEIPT COLUMN", 40, 80},
        {"RECEIPT SETTING", "SLIP LINE FEED", 0, 30},
        {"RECEIPT SETTING", "SLIP VALIDATE BIT", 0, 30},
        {"FRONT POS SETTING", "DISPLAY LENGTH", 20, 40},
        {"FRONT POS SETTING", "DISPLAY MESSAGE DURATION", 0, 3600},
        {"FRONT POS SETTING", "TIME LOG OFF WHEN NO SALES IN SEC.", 0, 3600},
        {"HARDWARE SETTING", "CAPTURE WEIGHT IN SECONDS", 0, 20},
        {"HARDWARE SETTING", "WEIGHT MEASUREMENT LENGTH", 0, 20},
        {"HARDWARE SETTING", "WEIGHT PREFIX LENGTH", 0, 20},
        {"HARDWARE SETTING", "Credit Card Track No", 0, 10},
        {"HARDWARE SETTING", "CREDIT CARD PREFIX NO.", 1, 3},
        {"STOCK", "MAX ITEMS", 1, 500},
        {"STOCK", "MAX PACKAGING ITEM", 1, 100},
        {"STOCK", "PROCESSING PRIORITY STOCK BALANCE", 0, 6},
        {"FRONT POS SETTING", "CUSTOMER BALANCE OF DAY", 0, 360},
        {"HARDWARE SETTING", "EDC INNER TIME OUT ECHO", 2, 0},
        {"HARDWARE SETTING", "EDC INNER TIME OUT SALE VOID REFUND", 2, 0},
        {"HARDWARE SETTING", "EDC INNER TIME OUT SETTLEMENT", 2, 0},
    };
    int limited = 0;
    for (const auto &[page, f] : SpAllFields()) {
        // A pair of zeros means that no limit is set, so such a field is neither counted nor
        // checked.
        if (f->Minimum == 0 && f->Maximum == 0) continue;
        ++limited;
        const TKelvKey *k = SpExactKey(*f);
        ASSERT_NE(k, nullptr);
        // A limit needs a number to hold: a number kind, or a text of digits.
        const bool numeric = k->Kind == TKelvKind::Integer || k->Kind == TKelvKind::CountText ||
                             k->Kind == TKelvKind::Milliseconds || k->Kind == TKelvKind::Text;
        EXPECT_TRUE(numeric) << SpFieldName(*f);
        // A field has either limits or choices, not both.
        EXPECT_EQ(f->Choices, nullptr) << SpFieldName(*f);
        // The three EDC time-outs hold 2 and 0. Without this condition the comparison would ask
        // for 2 <= 0 and fail on them.
        if (f->Maximum != 0) {
            EXPECT_LE(f->Minimum, f->Maximum) << SpFieldName(*f);
        }
    }
    // Makes the check complete: a limit added to some field without a row in the table above
    // raises the count and fails here, where the loop over the rows alone would not notice it.
    EXPECT_EQ(limited, int(std::size(cases)));
    for (const Case &c : cases) {
        const TSetupField *f = FindSetupField(SpText(c.section), SpText(c.key));
        ASSERT_NE(f, nullptr) << c.key;
        EXPECT_EQ(f->Minimum, c.minimum) << c.key;
        EXPECT_EQ(f->Maximum, c.maximum) << c.key;
    }
}

TEST(SetupPagesTest, CaptionsAndPlaces) {
    struct Case {
        // Where a key must stand and what it must be called there. A null tab means that the page
        // has none.
        const char *section, *key, *page, *tab, *caption;
    };
    // Captions are compared to the last character: "EDC Payment Void " ends in a blank that has to
    // stay. The keys are a sample taken from across the form's pages; the line after the loop
    // covers the rest only as far as having a caption.
    const Case cases[] = {
        {"RECEIPT SETTING", "HEADER", "Receipt Setup", nullptr, "Receipt Header"},
        {"RECEIPT SETTING", "PRINT TOTAL SAVING ON RECEIPT", "Receipt Setup", nullptr, "Print Total Saving On Receipt"},
        {"RECEIPT SETTING", "DISPLAY INVOICE#", "Receipt Setup", nullptr, "Display Invoice# at Top of Sales Receipt"},
        {"RECEIPT SETTING", "LOGO PICTURE FILE", "Receipt Setup", nullptr, "Picture File ( *.BMP )"},
        {"HARDWARE SETTING", "DirectToPrinter", "Receipt Setup", nullptr, "Print Receipt"},
        {"HARDWARE SETTING", "Printer Port", "Printer Setup", nullptr, "Receipt Printer Port"},
        {"RECEIPT SETTING", "FEED LINE", "Printer Setup", nullptr, "Printer Feed line ( Rec. )"},
        {"HARDWARE SETTING", "COMPULSORY_DRAWER3", "Drawer Setup", nullptr, "Set Compulsory"},
        {"HARDWARE SETTING", "Enable TOV", "Customer Display", nullptr, "TOV Comport"},
        {"HARDWARE SETTING", "WEIGHT MEASUREMENT LENGTH", "Weighing Scale", nullptr, "Suffix Length"},
        {"HARDWARE SETTING", "Credit Card Track No", "Magnetic Stripe ( MSR )", nullptr, "Total Track No"},
        {"RECEIPT SETTING", "TAX_EXEMPT_ZONE", "TAX Setup", nullptr, "Tax Exempt Zone"},
        {"TAX", "TAXABLE AMOUNT 1", "TAX Setup", nullptr, "Taxable Amount 1"},
        {"TAX", "TAX 1", "TAX Setup", nullptr, "Tax 1"},
        {"TAX", "TAX EXEMPT 1", "TAX Setup", nullptr, "Tax Exemption 1"},
        {"TAX", "TAXABLE AMOUNT 3", "TAX Setup", nullptr, "Taxable Amount 3"},
        {"TAX", "TAX EXEMPT 4", "TAX Setup", nullptr, "Tax Exemption 4"},
        {"FRONT POS SETTING", "ENABLE_BIR", "POS Option", "Setting", "Philippines BIR Enable"},
        {"FRONT POS SETTING", "CALCULATE_PWP", "POS Option", "Promotion/Discount", "Calculate PWP in"},
        {"FRONT POS SETTING", "CRM_APPS_PATH_3", "POS Option", "CRM", "EXE File"},
        {"FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "POS Option", "Others", "Auto EOD After EOS"},
        {"FRONT POS SETTING", "FRONT POS LOGO", "POS Screen", nullptr, "POS Logo"},
        {"STOCK", "MAX ITEMS", "Online Stock", nullptr, "Max Items ( per receipt )"},
        {"STOCK", "PROCESSING PRIORITY STOCK BALANCE", "Online Stock", nullptr, "Stock Balance Processing Priority"},
        {"FTP_SERVER1", "UPLOAD_LOCATION", "POS Interface", nullptr, "Ftp location"},
        {"RECEIPT SETTING", "DISPLAY CUSTOMER SIGN", "BIR Receipt Setup", nullptr, "SIGNATURE"},
        {"FRONT POS SETTING", "BALANCE CHANGE ROUNDTO", "Cambodia Multi Currency Change Setup", nullptr, "Round To"},
        {"GENERAL", "BALANCE CHANGE FIGURE PICTURE", "Cambodia Multi Currency Change Setup", nullptr, "Figure Picture"},
        {"FRONT POS SETTING", "AMOUNT TOP UP FOR PREPAID", "Customer Setup", nullptr, "Amount To Top Up For Prepaid"},
        {"P.O.S FUNCTION BUTTON", "USE FUNCTION BUTTON", "Other Setup", nullptr, "Activation"},
        {"RECEIPT SETTING", "RECEIPT FOOTER LABEL", "40 Columns", nullptr, "Receipt Label"},
        {"RECEIPT SETTING", "80 COLUMN VIEW ON SCREEN", "80 Columns", nullptr, "Receipt View On Screen"},
        {"CLOSING REPORT", "Eod_Run_Bakcup_Data", "40 Columns | Duplicate", nullptr, "Run Backup Data"},
        {"SEND_MAIL", "NAME", "E-mail Settings", nullptr, "Your Name:"},
        {"SEND_MAIL", "TIME_OUT", "Advance Settings", nullptr, "Second (0 - 60)"},
        {"SEND_MAIL", "SEND_EMAIL_EOD_SERVER", "Data Files", nullptr, "Send E-mail by Server Data Files"},
        {"SEND_MAIL", "ENABLE_GAVO_LIVE_DATA_FILENAME", "Gavo Live Settings", nullptr, "Gavo Live Data Files:"},
        {"HARDWARE SETTING", "VOID TYPE", "EDC Terminal", nullptr, "EDC Payment Void "},
        {"EPAY", "eWALLET DESC", "Epay", nullptr, "eWallet Decription"},
    };
    for (const Case &c : cases) {
        // Set afresh for each row, so that a page left over from the row before cannot stand in
        // for one that FindSetupField failed to give.
        const TSetupPage *page = nullptr;
        const TSetupField *f = FindSetupField(SpText(c.section), SpText(c.key), &page);
        ASSERT_NE(f, nullptr) << c.key;
        ASSERT_NE(page, nullptr) << c.key;
        EXPECT_STREQ(page->Page, c.page) << c.key;
        EXPECT_STREQ(page->Tab, c.tab) << c.key;
        EXPECT_STREQ(f->Caption, c.caption) << c.key;
    }
    for (const auto &[page, f] : SpAllFields()) EXPECT_NE(f->Caption, nullptr) << SpFieldName(*f);
}

TEST(SetupPagesTest, EveryFieldHasAReadableCaption) {
    // No field shows its key: a caption is words, not the key spelled in
    // capitals with underscores. Only the form's own "SIGNATURE" and "SKU"
    // have no small letters.
    const QStringList capitalsOnly = {"SIGNATURE", "SKU"};
    for (const auto &[page, f] : SpAllFields()) {
        const QString caption = SpText(f->Caption);
        const QString key = SpText(f->Key);
        // Rejects a missing caption as well as one made of blanks, since SpText turns null into an
        // empty string.
        EXPECT_FALSE(caption.trimmed().isEmpty()) << SpFieldName(*f);
        EXPECT_NE(caption, key) << SpFieldName(*f);
        // True when at least one letter changes on raising the case: "Tax 1" becomes "TAX 1" and
        // so has small letters, while "SKU" stays as it is. A caption of digits or signs alone
        // counts as having none.
        const bool smallLetters = caption != caption.toUpper();
        EXPECT_TRUE(smallLetters || capitalsOnly.contains(caption)) << SpFieldName(*f) << ": \"" << f->Caption << "\"";
        // Applies to the exceptions too: a caption added to capitalsOnly would still fail if it
        // held an underscore.
        EXPECT_FALSE(!smallLetters && caption.contains(QLatin1Char('_'))) << SpFieldName(*f);
    }
}

TEST(SetupPagesTest, TheStockPriorityIsASliderUnderItsWarning) {
    const TSetupField *f = FindSetupField(QStringLiteral("STOCK"), QStringLiteral("PROCESSING PRIORITY STOCK BALANCE"));
    ASSERT_NE(f, nullptr);
    // The seven steps from 0 to 6 are set through the field's ordinary limits, so the same pair
    // stands in the table of SpinLimitsOfTheForm and both have to change together.
    EXPECT_EQ(f->Editor, TSetupEditor::Slider);
    EXPECT_EQ(f->Minimum, 0);
    EXPECT_EQ(f->Maximum, 6);
    EXPECT_STREQ(f->Warning, "Incorrect Setting May Cause Critical Processing Error !");
    EXPECT_STREQ(kSetupSliderLowest, "Lowest");
    EXPECT_STREQ(kSetupSliderHighest, "Highest");
    // The one warning of the form.
    for (const auto &[page, field] : SpAllFields()) {
        // Compares addresses, not names, which works only while FindSetupField and SpAllFields
        // point into the same table. If one of them handed out copies, the slider itself would be
        // taken for another field.
        if (field != f) {
            EXPECT_EQ(field->Warning, nullptr) << SpFieldName(*field);
        }
    }
}

TEST(SetupPagesTest, FindIgnoresCaseAndKnowsOnlyTableKeys) {
    const TSetupPage *page = nullptr;
    // The section is given in small letters and the key in small letters with blanks around it;
    // both must still lead to the field, which keeps its own spelling, "Display Port".
    const TSetupField *f = FindSetupField(QStringLiteral("hardware setting"), QStringLiteral(" display port "), &page);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->Key, "Display Port");
    EXPECT_STREQ(page->Page, "Customer Display");

    // Same key name in two sections: each finds its own.
    const TSetupField *mail = FindSetupField(QStringLiteral("SEND_MAIL"), QStringLiteral("USER_NAME"));
    const TSetupField *ftp = FindSetupField(QStringLiteral("FTP_SERVER1"), QStringLiteral("USER_NAME"));
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(ftp, nullptr);
    EXPECT_STREQ(mail->Section, "SEND_MAIL");
    EXPECT_STREQ(ftp->Section, "FTP_SERVER1");

    // Keys kept by other parts have no place on the form.
    page = nullptr;
    // Each pair comes close in its own way. PASSWORD is on the form under two other sections, so
    // the section must count, and GST_DESC2_WITH_REMARK_COUNT is a field, so a trailing 0 must not
    // match it. Two empty texts must find nothing either.
    for (const auto &[section, key] :
         {std::pair{"RECEIPT SETTING", "TRANSACTION VOID NO"}, std::pair{"FRONT POS SETTING", "LOGIN_SCREEN"},
          std::pair{"FTP_SERVER_DOC", "PASSWORD"}, std::pair{"TAX", "GST_DESC2_WITH_REMARK_COUNT0"},
          std::pair{"MENU_CAPTION", "STOCK_TRANSFER_CUM_POSTING"}, std::pair{"", ""}}) {
        EXPECT_EQ(FindSetupField(SpText(section), SpText(key), &page), nullptr) << key;
        // The page was reset to null before the loop, so this shows that a failed search leaves
        // the caller's pointer without a page.
        EXPECT_EQ(page, nullptr);
    }
}

} // namespace
