#pragma once
// What the sales screen does with a key of its entry area: the decisions of
// ProcessCodeEntry, free of widgets so that every rule can be driven by a
// test. The form reads its entry field and settings, asks DecideCodeEntry,
// shows the messages in order and then carries out the action: it toggles
// the menu bar, opens the sales discount or the item selection list, moves
// the line grid, or hands the entry to the item step (AddSalesItem), which
// takes the line quantity from the entry text itself (TdmKELV::ParseEntryQty).
#include "platform/ui/UiService.h"

#include <QList>
#include <QString>

namespace screen {

// Key codes of the entry area as the key events pass them.
enum EntryKey : int { KeyEnter = 13, KeyEsc = 27, KeyUp = 38, KeyDown = 40 };

enum class EntryAction {
    Ignore,        // nothing happens (screen busy, or an empty entry)
    PassKey,       // the key is not for the entry area; it goes on unchanged
    ClearEntry,    // Esc: the entry field is emptied
    NextLine,      // Down: the line grid moves to the next line
    PriorLine,     // Up: the line grid moves to the previous line
    ToggleMenu,    // SHOWMEMENU: the menu bar is hidden or shown
    Refuse,        // the messages are shown and the entry ends
    SalesDiscount, // the sales discount function runs
    OpenItemList,  // q*: the item selection list drops down; a pick is
                   // entered as PickedEntry(entry, code), a new Enter, and
                   // the opening entry ends when the list closes
    AddItem,       // the item step runs on entry
};

struct EntryMessage {
    ui::MsgType type = ui::MsgType::Warning;
    QString text;
    bool operator==(const EntryMessage &) const = default;
};

struct CodeEntryDecision {
    EntryAction action = EntryAction::Ignore;
    // The key is swallowed (the key event's key is set to 0).
    bool consumeKey = false;
    // The entry field is emptied once the action is done.
    bool clearEntry = false;
    // Shown in this order before the action, each with an OK button.
    QList<EntryMessage> messages;
    // The entry as the item step receives it (AddItem).
    QString entry;
    // The text before the first "*" when the entry has one, as typed (so a
    // leading "-" stays); empty without a "*". For OpenItemList the prefix
    // the picked code is put behind.
    QString qtyPrefix;
    // The code after the first "*", or the whole entry without one.
    QString code;
    // The number of qtyPrefix; 1 without a prefix. Informative only: the
    // line quantity (refund sign, weight, default quantity) is the item step's.
    double quantity = 1;
    // An Enter taken while the screen was free: the screen's customer
    // display is blanked before anything else.
    bool blankDisplay = false;
    // The entry was taken up (it got past the empty and the order checks):
    // the screen shows itself busy until it ends (TCodeEntryPass).
    bool busy = false;
};

// Settings that the screen holds for the run.
struct CodeEntrySettings {
    // [FRONT POS SETTING] SALES_DISCOUNT_CHECKDIGIT; an empty prefix never matches.
    QString salesDiscountPrefix = QStringLiteral("00");
    // [FRONT POS SETTING] ENABLE_ORDER_PURCHASE.
    bool orderPurchase = false;
    // [FRONT POS SETTING] ALLOW DECIMAL QUANTITY.
    bool allowDecimalQty = false;
    // Decimals of Setup.ini [GENERAL] QTY_PICTURE ("#0" gives 0).
    int qtyDecimals = 0;
    // The touch layout enters through edInputValue; the sales-discount prefix
    // is tested only on the keyboard layout's field, as scanned codes on the
    // touch layout always ring up items.
    bool touchLayout = false;
};

// What the screen is at the moment of the key.
struct CodeEntryState {
    // Tender1 is enabled: no other entry is being processed.
    bool tenderEnabled = true;
    // The sale header holds a record and the current line's SDTL_STATUSDESC
    // is not blank (a line loaded from a stock order).
    bool onOrderLine = false;
};

class TSalesScreen;

// The busy marks of the screen while an entry is worked on.
inline constexpr QLatin1String kEntryProgressText("... Search in progress ...");
inline constexpr QLatin1String kEntryBusyLabel("Get Data ...");

// One pass of a key through the entry area, as the screen shows it. An
// Enter first blanks the screen's customer display. An entry taken up
// disables Tender (so that nested keys of the entry fields do nothing and
// the payment cannot start half way), shows the progress window and the
// busy label (the searches do nothing while it holds text); all three are
// put back however the pass ends, an error in the item step included.
class TCodeEntryPass {
public:
    TCodeEntryPass(TSalesScreen &screen, const CodeEntryDecision &decision);
    ~TCodeEntryPass();
    TCodeEntryPass(const TCodeEntryPass &) = delete;
    TCodeEntryPass &operator=(const TCodeEntryPass &) = delete;

private:
    TSalesScreen &m_screen;
    bool m_busy = false;
};

// The code field entered (its enter event; also at the first focus when the
// screen shows): the field is emptied and, from the second time on, the pole
// display asks for the code the field takes ("Enter " + the search label, a
// blank second line). True when the sales remark is to be asked next (USE
// INITIAL SALES REMARK).
bool CodeFieldEntered(TSalesScreen &screen, const QString &searchLabel);

// Decides what one key of the entry area does. entryText is the text of the
// layout's entry field at the time of the key.
CodeEntryDecision DecideCodeEntry(int key, const QString &entryText, const CodeEntrySettings &settings,
                                  const CodeEntryState &state);

// The text that a pick from the item selection list or a search enters:
// the entry field's text at the time it opened (a typed "3*") followed by
// the picked code, trimmed.
QString PickedEntry(const QString &entryBefore, const QString &pickedCode);

// The code field's text once a scanned code is put in as the field puts
// text in: over the selected text, else at the cursor, and only as much of
// it as the field still takes (maxLength). What the cashier typed before
// the scan stays in front of it ("2*" and the code make "2*code").
QString EntryWithScannedCode(const QString &text, int cursor, int selectionStart, int selectionLength, int maxLength,
                             const QString &code);

// The checks of a quantity prefix q (the text before the first "*", less
// one leading "-"): the refusal messages in the order they are shown, empty
// when q is a valid quantity.
QList<EntryMessage> CheckQtyPrefix(const QString &q, const CodeEntrySettings &settings);

} // namespace screen
