/*
 * Turns a key in the sales screen's entry area into a decision and marks the screen busy while it
 * is carried out. DecideCodeEntry settles the movement and Esc keys itself and hands Enter to
 * DecideEnter, which splits the text into quantity and code. The decision is plain data;
 * TCodeEntryPass applies its display and busy marks to the screen. Separate helpers build the
 * entry text for picked and scanned codes.
 */
#include "screen/ScreenCodeEntry.h"

#include "screen/SalesScreen.h"
#include "shell/KwbLib.h"

namespace screen {

namespace {

const QString kInvalidQty = QStringLiteral("Invalid Quantity !");

// Starts from a fresh decision, so a code or quantity already split off is dropped with the entry.
CodeEntryDecision Refusal(QList<EntryMessage> messages, bool busy) {
    CodeEntryDecision d;
    d.blankDisplay = true;
    d.busy = busy;
    d.action = EntryAction::Refuse;
    d.clearEntry = true;
    d.messages = std::move(messages);
    return d;
}

// The order of the tests matters: the menu word works even on an order line, and on the keyboard
// layout a discount prefix "00" takes "00*5" before the star is looked at.
CodeEntryDecision DecideEnter(const QString &text, const CodeEntrySettings &settings, const CodeEntryState &state) {
    CodeEntryDecision d;
    d.blankDisplay = true;
    if (text.compare(QLatin1String("SHOWMEMENU"), Qt::CaseInsensitive) == 0) {
        d.action = EntryAction::ToggleMenu;
        d.clearEntry = true;
        return d;
    }
    // The action stays Ignore, but blankDisplay is already set, so a blank Enter still clears the
    // customer display.
    if (text.trimmed().isEmpty()) return d;

    if (settings.orderPurchase && state.onOrderLine)
        return Refusal({{ui::MsgType::Warning, QStringLiteral("Inserting item not allowed for the order !")}}, false);

    d.busy = true;

    if (!settings.touchLayout && !settings.salesDiscountPrefix.isEmpty() &&
        LeftChars(text, 2) == settings.salesDiscountPrefix) {
        d.action = EntryAction::SalesDiscount;
        d.clearEntry = true;
        return d;
    }

    d.entry = text;
    d.code = text;
    // The first star splits the entry: "-2*A*B" gives q "2", qtyPrefix "-2", code "A*B" and
    // quantity -2.
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        const QString before = text.left(star);
        QString q = before;
        const bool minus = q.startsWith(QLatin1Char('-'));
        if (minus) q.remove(0, 1);
        QList<EntryMessage> refused = CheckQtyPrefix(q, settings);
        if (!refused.isEmpty()) return Refusal(std::move(refused), true);
        d.qtyPrefix = before;
        d.code = text.mid(star + 1);
        d.quantity = minus ? -ParseAmount(q) : ParseAmount(q);
        // The check above has already refused a 0, so "q*" with a number
        // only waits for the item to be picked.
        if (text.endsWith(QLatin1Char('*')) && !before.isEmpty() && IsNumber(before)) {
            d.action = EntryAction::OpenItemList;
            return d;
        }
    }
    d.action = EntryAction::AddItem;
    return d;
}

} // namespace

// The text is tested before ParseAmount reads it. The first failed test returns, so at most one
// message comes back.
QList<EntryMessage> CheckQtyPrefix(const QString &q, const CodeEntrySettings &settings) {
    const QList<EntryMessage> invalid{{ui::MsgType::Warning, kInvalidQty}};
    if (!IsFloatText(q)) return invalid;
    const double value = ParseAmount(q);
    if (!DecimalsWithin(value, settings.qtyDecimals)) return invalid;
    if (!settings.allowDecimalQty && !IsWholeNumber(q)) return invalid;
    if (value == 0) return invalid;
    return {};
}

TCodeEntryPass::TCodeEntryPass(TSalesScreen &screen, const CodeEntryDecision &decision)
    : m_screen(screen), m_busy(decision.busy) {
    if (decision.blankDisplay) m_screen.ShowCustomerDisplay(QString(), 0, 0);
    if (!m_busy) return;
    m_screen.TenderEnabled = false;
    m_screen.View.SetTenderEnabled(false);
    m_screen.BusyLabel = kEntryBusyLabel;
    m_screen.View.ShowBusyLabel(kEntryBusyLabel);
    // Shown at once: the window lets the pending paints run.
    m_screen.View.ShowProgress(kEntryProgressText);
}

// No earlier Tender state is saved: a busy decision arises only when tenderEnabled was true, so
// enabling it restores that state.
TCodeEntryPass::~TCodeEntryPass() {
    if (!m_busy) return;
    m_screen.BusyLabel.clear();
    m_screen.View.ShowBusyLabel(QString());
    m_screen.View.ShowProgress(QString());
    m_screen.TenderEnabled = true;
    m_screen.View.SetTenderEnabled(true);
}

bool CodeFieldEntered(TSalesScreen &screen, const QString &searchLabel) {
    screen.View.SetEntryText(QString());
    // The flag is tested before it is set; swapping the two lines would show the prompt on the
    // first focus too.
    if (screen.EntryPromptArmed) screen.ShowPole({QStringLiteral("Enter ") + searchLabel, QStringLiteral(" ")});
    screen.EntryPromptArmed = true;
    return screen.Settings.UseInitialSalesRemark;
}

QString PickedEntry(const QString &entryBefore, const QString &pickedCode) {
    return entryBefore + pickedCode.trimmed();
}

QString EntryWithScannedCode(const QString &text, int cursor, int selectionStart, int selectionLength, int maxLength,
                             const QString &code) {
    QString entry = text;
    qsizetype at = cursor;
    // The selection goes first so that its space counts as room: "2*99" with "99" selected, a
    // limit of 5 and code "ABCDE" gives "2*ABC".
    if (selectionLength > 0) {
        entry.remove(selectionStart, selectionLength);
        at = selectionStart;
    }
    const qsizetype room = maxLength - entry.size();
    if (room > 0) entry.insert(at, code.left(room));
    return entry;
}

CodeEntryDecision DecideCodeEntry(int key, const QString &entryText, const CodeEntrySettings &settings,
                                  const CodeEntryState &state) {
    CodeEntryDecision d;
    // While Tender is disabled every key, Esc included, gives Ignore and is not consumed.
    if (!state.tenderEnabled) return d;
    switch (key) {
    case KeyEnter: return DecideEnter(entryText, settings, state);
    case KeyDown:
        d.action = EntryAction::NextLine;
        d.consumeKey = true;
        return d;
    case KeyUp:
        d.action = EntryAction::PriorLine;
        d.consumeKey = true;
        return d;
    case KeyEsc:
        d.action = EntryAction::ClearEntry;
        d.consumeKey = true;
        d.clearEntry = true;
        return d;
    default: d.action = EntryAction::PassKey; return d;
    }
}

} // namespace screen
