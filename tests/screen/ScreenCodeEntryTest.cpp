/*
 * Checks what DecideCodeEntry makes of a key, the text in the entry field, the settings and the
 * state of the screen. The decision comes back as a value: an action, whether to consume the key
 * and clear the field, messages, and for items the quantity and code. One table runs entries
 * through Enter under three quantity settings, a second covers the other keys, and single tests
 * cover the order of the checks. PickedEntry builds an entry from a choice in the item list, which
 * then goes through the same decision.
 */
#include "screen/ScreenCodeEntry.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace screen;

namespace {

// Shared by every refusal in the table of entries. Type and text are compared together, so a
// change of either breaks those cases.
const EntryMessage kInvalidQty{ui::MsgType::Warning, QStringLiteral("Invalid Quantity !")};

// The defaults stand for a keyboard layout with a discount prefix, decimals off, orders off and no
// entry running. A test changes only the setting it is about.
CodeEntryDecision Enter(const QString &entry, const CodeEntrySettings &settings = {},
                        const CodeEntryState &state = {}) {
    return DecideCodeEntry(KeyEnter, entry, settings, state);
}

// How the quantity settings stand for a case.
enum class Qty { WholeOnly, DecimalsOnPictureWhole, DecimalsTwo };

CodeEntrySettings SettingsFor(Qty qty) {
    CodeEntrySettings s;
    // Decimals need both values: they must be allowed, and the number of places must be above 0.
    // DecimalsOnPictureWhole allows them but leaves 0 places, so "1.5*ABC" is still refused there.
    s.allowDecimalQty = qty != Qty::WholeOnly;
    s.qtyDecimals = qty == Qty::DecimalsTwo ? 2 : 0;
    return s;
}

QString QtyName(Qty qty) {
    switch (qty) {
    case Qty::WholeOnly: return QStringLiteral("WholeOnly");
    case Qty::DecimalsOnPictureWhole: return QStringLiteral("DecimalsOnPictureWhole");
    case Qty::DecimalsTwo: return QStringLiteral("DecimalsTwo");
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return {};
}

// One entry under one quantity setting with its expected decision. Fields that do not apply to the
// action hold an empty text or 0 and are not compared.
struct EnterCase {
    QString entry;
    Qty qty;
    EntryAction action;
    QString qtyPrefix; // for AddItem and OpenItemList
    QString code;      // for AddItem
    double quantity;   // for AddItem and OpenItemList
};

void PrintTo(const EnterCase &c, std::ostream *os) {
    *os << '"' << c.entry.toStdString() << "\" " << QtyName(c.qty).toStdString();
}

class EnterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterKey, DecidesAsTheEntryAndSettingsSay) {
    const EnterCase &c = GetParam();
    const CodeEntryDecision d = Enter(c.entry, SettingsFor(c.qty));
    // Stops here on a mismatch, because the switch below picks its checks by the expected action
    // and they would mean nothing for another one.
    ASSERT_EQ(d.action, c.action);
    // Enter is left unconsumed whatever the decision, unlike the arrow keys and Esc.
    EXPECT_FALSE(d.consumeKey);
    switch (c.action) {
    case EntryAction::Refuse:
        EXPECT_EQ(d.messages, QList<EntryMessage>{kInvalidQty});
        // A refused entry is emptied, so the wrong text does not stay in front of the next one.
        EXPECT_TRUE(d.clearEntry);
        break;
    case EntryAction::AddItem:
    case EntryAction::OpenItemList:
        EXPECT_TRUE(d.messages.isEmpty());
        EXPECT_FALSE(d.clearEntry) << "the item step empties the field itself";
        // The whole entry is handed on as it was typed, next to its separated quantity and code.
        EXPECT_EQ(d.entry, c.entry);
        EXPECT_EQ(d.qtyPrefix, c.qtyPrefix);
        EXPECT_DOUBLE_EQ(d.quantity, c.quantity);
        // With the item list there is no code yet, so only the quantity is checked for it.
        if (c.action == EntryAction::AddItem) {
            EXPECT_EQ(d.code, c.code);
        }
        break;
    case EntryAction::SalesDiscount:
    case EntryAction::ToggleMenu:
        EXPECT_TRUE(d.messages.isEmpty());
        EXPECT_TRUE(d.clearEntry);
        break;
    // In the table only Ignore comes here. A blank entry gives no message and the field keeps its
    // text.
    default: EXPECT_TRUE(d.messages.isEmpty()); EXPECT_FALSE(d.clearEntry);
    }
}

using A = EntryAction;
// The part before the first "*" is the quantity and the rest is the code, so "2*A*B" means 2 of
// "A*B". Without a "*" the quantity is 1 and its prefix stays empty, but a "*" with nothing before
// it is refused and does not count as 1. Zero is refused in every spelling, a comma is no decimal
// separator here, and "1.255" has one place more than the two allowed.
INSTANTIATE_TEST_SUITE_P(Cases, EnterKey,
                         ::testing::Values(EnterCase{"9555000010012", Qty::WholeOnly, A::AddItem, "", "9555000010012",
                                                     1},
                                           EnterCase{"2*ABC", Qty::WholeOnly, A::AddItem, "2", "ABC", 2},
                                           // The sign passes the screen's check; the item step decides on it.
                                           EnterCase{"-2*ABC", Qty::WholeOnly, A::AddItem, "-2", "ABC", -2},
                                           EnterCase{"*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"0*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"-0*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"0.00*ABC", Qty::DecimalsTwo, A::Refuse, "", "", 0},
                                           EnterCase{"X*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"1,50*ABC", Qty::DecimalsTwo, A::Refuse, "", "", 0},
                                           EnterCase{"--2*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"1.5*ABC", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"1.5*ABC", Qty::DecimalsOnPictureWhole, A::Refuse, "", "", 0},
                                           EnterCase{"1.5*ABC", Qty::DecimalsTwo, A::AddItem, "1.5", "ABC", 1.5},
                                           EnterCase{"1.255*ABC", Qty::DecimalsTwo, A::Refuse, "", "", 0},
                                           // Only the first "*" splits.
                                           EnterCase{"2*A*B", Qty::WholeOnly, A::AddItem, "2", "A*B", 2},
                                           EnterCase{"3*", Qty::WholeOnly, A::OpenItemList, "3", "", 3},
                                           EnterCase{"1.5*", Qty::DecimalsTwo, A::OpenItemList, "1.5", "", 1.5},
                                           EnterCase{"0*", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"*", Qty::WholeOnly, A::Refuse, "", "", 0},
                                           EnterCase{"00123", Qty::WholeOnly, A::SalesDiscount, "", "", 0},
                                           // The prefix is tested before the quantity.
                                           EnterCase{"002*ABC", Qty::WholeOnly, A::SalesDiscount, "", "", 0},
                                           EnterCase{"0123", Qty::WholeOnly, A::AddItem, "", "0123", 1},
                                           EnterCase{"showmemenu", Qty::WholeOnly, A::ToggleMenu, "", "", 0},
                                           EnterCase{"ShowMeMenu", Qty::WholeOnly, A::ToggleMenu, "", "", 0},
                                           EnterCase{"", Qty::WholeOnly, A::Ignore, "", "", 0},
                                           EnterCase{"   ", Qty::WholeOnly, A::Ignore, "", "", 0}),
                         [](const auto &info) {
                             // The entry alone would not do as a name: "1.5*ABC" runs under three
                             // settings, and GoogleTest needs unique names within a suite.
                             return CaseName({info.param.entry, QtyName(info.param.qty)});
                         });

struct KeyCase {
    const char *name;
    int key;
    EntryAction action;
    // True when the screen has dealt with the key, so that the field must not receive it as well.
    bool consumed;
    bool cleared;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class OtherKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(OtherKeys, MoveClearOrPass) {
    const KeyCase &c = GetParam();
    // The text would add an item on Enter, so these cases show that the key decides and a valid
    // entry is not taken by accident.
    const CodeEntryDecision d = DecideCodeEntry(c.key, QStringLiteral("2*ABC"), {}, {});
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.consumeKey, c.consumed);
    EXPECT_EQ(d.clearEntry, c.cleared);
    EXPECT_TRUE(d.messages.isEmpty());
}

// The arrows move between lines and leave the entry alone, while Esc is the one key here that
// empties it. The letter and Tab are passed on unconsumed, as the field still needs them.
INSTANTIATE_TEST_SUITE_P(Keys, OtherKeys,
                         ::testing::Values(KeyCase{"Down", KeyDown, A::NextLine, true, false},
                                           KeyCase{"Up", KeyUp, A::PriorLine, true, false},
                                           KeyCase{"Esc", KeyEsc, A::ClearEntry, true, true},
                                           KeyCase{"Letter", 'A', A::PassKey, false, false},
                                           KeyCase{"Tab", 9, A::PassKey, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A disabled tender marks an entry in progress. Even "ABC" with Enter, which would otherwise add
// an item, is ignored, and the field is not cleared, so the running entry is not disturbed.
TEST(CodeEntry, WhileAnEntryRunsNoKeyDoesAnything) {
    CodeEntryState busy;
    busy.tenderEnabled = false;
    // The casts give the list one element type, which the loop over a braced list needs.
    for (int key : {int(KeyEnter), int(KeyEsc), int(KeyUp), int(KeyDown)}) {
        const CodeEntryDecision d = DecideCodeEntry(key, QStringLiteral("ABC"), {}, busy);
        EXPECT_EQ(d.action, A::Ignore) << key;
        EXPECT_FALSE(d.consumeKey) << key;
        EXPECT_FALSE(d.clearEntry) << key;
    }
}

// The check for an order line comes before those for the discount prefix and the quantity: "00123"
// and "0*ABC" get the order message, not a discount or the quantity warning.
TEST(CodeEntry, AnOrderLineRefusesEveryEntryWhileOrdersAreOn) {
    CodeEntrySettings orders;
    orders.orderPurchase = true;
    CodeEntryState onOrder;
    onOrder.onOrderLine = true;
    for (const QString &entry :
         {QStringLiteral("ABC"), QStringLiteral("2*ABC"), QStringLiteral("00123"), QStringLiteral("0*ABC")}) {
        const CodeEntryDecision d = Enter(entry, orders, onOrder);
        EXPECT_EQ(d.action, A::Refuse) << entry.toStdString();
        EXPECT_TRUE(d.clearEntry);
        EXPECT_EQ(d.messages, (QList<EntryMessage>{{ui::MsgType::Warning,
                                                    QStringLiteral("Inserting item not allowed for the order !")}}));
    }
    // The menu word and a blank entry are settled before the order check, so both behave on an
    // order line as they do elsewhere.
    EXPECT_EQ(Enter(QStringLiteral("SHOWMEMENU"), orders, onOrder).action, A::ToggleMenu);
    EXPECT_EQ(Enter(QStringLiteral("  "), orders, onOrder).action, A::Ignore);
    // The refusal needs both conditions. With only the setting or only the order line, the item is
    // added.
    EXPECT_EQ(Enter(QStringLiteral("ABC"), {}, onOrder).action, A::AddItem) << "orders off";
    EXPECT_EQ(Enter(QStringLiteral("ABC"), orders, {}).action, A::AddItem) << "not an order line";
}

TEST(CodeEntry, TheSalesDiscountPrefixOnlyCountsOnTheKeyboardLayoutAndWhenSet) {
    CodeEntrySettings touch;
    touch.touchLayout = true;
    // On the touch layout the same text that means a discount on the keyboard layout is an
    // ordinary item code.
    EXPECT_EQ(Enter(QStringLiteral("00123"), touch).action, A::AddItem);

    CodeEntrySettings noPrefix;
    // Every text starts with an empty one, so an empty prefix has to switch the test off.
    // Otherwise even "ABC" would become a sales discount.
    noPrefix.salesDiscountPrefix.clear();
    EXPECT_EQ(Enter(QStringLiteral("00123"), noPrefix).action, A::AddItem);
    EXPECT_EQ(Enter(QStringLiteral("ABC"), noPrefix).action, A::AddItem);

    CodeEntrySettings other;
    other.salesDiscountPrefix = QStringLiteral("DS");
    EXPECT_EQ(Enter(QStringLiteral("DS10"), other).action, A::SalesDiscount);
    EXPECT_EQ(Enter(QStringLiteral("ds10"), other).action, A::AddItem) << "compared letter for letter";
    // A new prefix replaces the default and is not added to it, so "00123" is a code again.
    EXPECT_EQ(Enter(QStringLiteral("00123"), other).action, A::AddItem);
}

// Blanks around the picked code are removed, and the text before it is kept so that a quantity
// typed earlier still counts: "3*" and " 1001  " give "3*1001", which is then decided as 3 of
// "1001". With no text before it, the code stands alone.
TEST(CodeEntry, APickIsEnteredBehindTheTextTheListOpenedWith) {
    EXPECT_EQ(PickedEntry(QStringLiteral("3*"), QStringLiteral(" 1001  ")), QStringLiteral("3*1001"));
    EXPECT_EQ(PickedEntry(QString(), QStringLiteral("1001")), QStringLiteral("1001"));
    // The picked entry then passes the same checks as a typed one.
    const CodeEntryDecision d = Enter(PickedEntry(QStringLiteral("3*"), QStringLiteral("1001")));
    EXPECT_EQ(d.action, A::AddItem);
    EXPECT_EQ(d.code, QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(d.quantity, 3);
}

} // namespace
