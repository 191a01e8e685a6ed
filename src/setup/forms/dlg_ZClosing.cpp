/*
 * Collects dates, a store and a terminal for a closing data tool and passes them to
 * TClosingDataTools::Run. The constructor builds the widgets, fills the lists and leaves the
 * inputs disabled; OkClick first serves to check the access code, and on a later press runs the
 * tool. PrepareMode chooses the mode, the proposed dates and the visible rows before the dialog is
 * shown. The tools and the settings are held by reference, so both must outlive the dialog.
 */
#include "setup/forms/dlg_ZClosing.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/forms/TouchDialog.h"
#include "platform/ui/UiService.h"
#include "setup/ClosingDataTools.h"
#include "setup/PosToolsAccess.h"
#include "setup/forms/dlg_Password.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDateEdit *ZcDateEdit(QWidget *parent, const char *name) {
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

// Editable, so a code that is not in the list can still be preset or typed; NoInsert keeps such a
// text from becoming a list entry when Enter is pressed.
QComboBox *ZcCodeBox(QWidget *parent, const char *name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLabel *ZcLabel(const QString &text, QWidget *parent, const char *name) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The lists come from the office databases; one that cannot be read stays
// empty, and the run then refuses with its own message.
template <typename F>
std::vector<TClosingDataCode> ZcReadCodes(F read) {
    // Only EPosError and types derived from it become a message and an empty list; another
    // exception passes on to the caller.
    try {
        return read();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return {};
    }
}

} // namespace

TdlgZClosing::TdlgZClosing(TClosingDataTools &tools, const TIniFile &kelv, QWidget *parent)
    : QDialog(parent), m_tools(tools), m_kelv(kelv) {
    setObjectName(QStringLiteral("dlgZClosing"));
    auto *layout = new QVBoxLayout(this);

    pnlPassword = new QWidget(this);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    auto *passwordRow = new QHBoxLayout(pnlPassword);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    passwordRow->addWidget(new QLabel(QStringLiteral("Password : "), pnlPassword));
    edPassword = MakeAccessCodeEdit(pnlPassword);
    passwordRow->addWidget(edPassword);
    auto *keyboard = new QToolButton(pnlPassword);
    keyboard->setObjectName(QStringLiteral("imgKeyboard"));
    keyboard->setText(QStringLiteral("Keyboard"));
    connect(keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    passwordRow->addWidget(keyboard);
    layout->addWidget(pnlPassword);

    auto *grid = new QGridLayout;
    lblClosingDate = ZcLabel(QStringLiteral("Closing Date"), this, "lblClosingDate");
    dtClosingDate = ZcDateEdit(this, "dtClosingDate");
    lblChangeTo = ZcLabel(QStringLiteral("Change To"), this, "lblChangeTo");
    dtChangeTo = ZcDateEdit(this, "dtChangeTo");
    lblStore = ZcLabel(QStringLiteral("Store"), this, "lblStore");
    cbStore = ZcCodeBox(this, "cbStore");
    lblStoreDesc = ZcLabel(QString(), this, "lblStoreDesc");
    lblTerminal = ZcLabel(QStringLiteral("Terminal"), this, "lblTerminal");
    cbTerminal = ZcCodeBox(this, "cbTerminal");
    lblTerminalDesc = ZcLabel(QString(), this, "lblTerminalDesc");
    lblReset = ZcLabel(QStringLiteral("* Reset Database *"), this, "lblReset");
    grid->addWidget(lblClosingDate, 0, 0);
    grid->addWidget(dtClosingDate, 0, 1);
    grid->addWidget(lblChangeTo, 1, 0);
    grid->addWidget(dtChangeTo, 1, 1);
    grid->addWidget(lblStore, 2, 0);
    grid->addWidget(cbStore, 2, 1);
    grid->addWidget(lblStoreDesc, 2, 2);
    grid->addWidget(lblTerminal, 3, 0);
    grid->addWidget(cbTerminal, 3, 1);
    grid->addWidget(lblTerminalDesc, 3, 2);
    grid->addWidget(lblReset, 4, 0, 1, 3, Qt::AlignCenter);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    AddOkCancelButtons(this, buttons, bbtnOK, bbtnCancel);
    layout->addLayout(buttons);
    connect(bbtnOK, &QPushButton::clicked, this, &TdlgZClosing::OkClick);

    // The description travels as the item's user data, where ShowDescriptions finds it again.
    for (const TClosingDataCode &s : ZcReadCodes([&] { return m_tools.Stores(); }))
        cbStore->addItem(s.Code, s.Description);
    // An editable box takes this text even when the list lacks it or could not be read. It has to
    // be set before FillTerminals, which reads the store from the box.
    cbStore->setCurrentText(m_tools.LoggedStore());
    FillTerminals();
    cbTerminal->setCurrentText(m_tools.LoggedCounter());
    ShowDescriptions();
    // Connected only after the first fill, so presetting the logged store above does not read the
    // terminals a second time. The signal comes for typed characters as well as for picks, so the
    // terminal list follows each edit of the store.
    connect(cbStore, &QComboBox::currentTextChanged, this, [this] {
        FillTerminals();
        ShowDescriptions();
    });
    connect(cbTerminal, &QComboBox::currentTextChanged, this, &TdlgZClosing::ShowDescriptions);

    SetInputsEnabled(false);
    // Gives the widgets a consistent state for the default mode before anyone calls ExecuteMode;
    // the empty caption leaves the window title alone.
    PrepareMode(m_mode, QString());
}

// Rebuilds the terminal list for the store now in the box while keeping the terminal text. A blank
// store leaves the list empty without asking the tools.
void TdlgZClosing::FillTerminals() {
    const QString keep = cbTerminal->currentText();
    const QString store = cbStore->currentText().trimmed();
    // Clearing and refilling changes the current text several times; with the signals blocked
    // ShowDescriptions does not run on a half-filled list. Callers therefore call ShowDescriptions
    // themselves afterwards.
    const QSignalBlocker block(cbTerminal);
    cbTerminal->clear();
    if (!store.isEmpty())
        for (const TClosingDataCode &t : ZcReadCodes([&] { return m_tools.Terminals(store); }))
            cbTerminal->addItem(t.Code, t.Description);
    // Put back even when the new store has no such terminal; its description is then blank.
    cbTerminal->setCurrentText(keep);
}

void TdlgZClosing::ShowDescriptions() {
    auto describe = [](QComboBox *box, QLabel *label) {
        // findText by default compares the whole text and its case, so "a1" does not find "A1". No
        // match gives -1 and clears the label, which is how a typed code shows that it is not in
        // the list.
        const int at = box->findText(box->currentText().trimmed());
        label->setText(at < 0 ? QString() : box->itemData(at).toString());
    };
    describe(cbStore, lblStoreDesc);
    describe(cbTerminal, lblTerminalDesc);
}

// Separate from ApplyLayout on purpose of state: this follows the unlocking, while visibility
// follows the mode.
void TdlgZClosing::SetInputsEnabled(bool enabled) {
    for (QWidget *w : std::initializer_list<QWidget *>{dtClosingDate, dtChangeTo, cbStore, cbTerminal})
        w->setEnabled(enabled);
}

void TdlgZClosing::PrepareMode(int mode, const QString &caption) {
    if (mode >= 1 && mode <= 4) m_mode = mode;
    if (!caption.isEmpty()) setWindowTitle(caption);
    // Runs even when the mode number was refused, so the dates start afresh from today and edits
    // from an earlier showing do not carry over.
    const TClosingDataDates dates = ClosingDataDatesFor(m_mode, Clock::Today());
    dtClosingDate->setDate(dates.ClosingDate);
    dtChangeTo->setDate(dates.ChangeTo);
    ApplyLayout();
}

void TdlgZClosing::ApplyLayout() {
    const TClosingDataLayout l = ClosingDataLayoutFor(m_mode);
    // The mode supplies its own label text; the plain one is restored when the row is hidden, so
    // no other mode's wording stays behind.
    lblClosingDate->setText(l.ClosingDate ? l.ClosingDateLabel : QStringLiteral("Closing Date"));
    lblClosingDate->setVisible(l.ClosingDate);
    dtClosingDate->setVisible(l.ClosingDate);
    lblChangeTo->setVisible(l.ChangeTo);
    dtChangeTo->setVisible(l.ChangeTo);
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblStore, cbStore, lblStoreDesc, lblTerminal, cbTerminal, lblTerminalDesc})
        w->setVisible(l.StoreAndTerminal);
    lblReset->setVisible(l.ResetLabel);
}

int TdlgZClosing::ExecuteMode(int mode, const QString &caption) {
    PrepareMode(mode, caption);
    return exec();
}

// One button serves two stages, told apart by m_unlocked: the access code first, then the run.
void TdlgZClosing::OkClick() {
    if (!m_unlocked) {
        // The edit turns letters upper case as they are typed; the text is
        // taken as it stands, and a wrong one does nothing at all.
        if (!PosToolsCodeMatches(m_kelv, edPassword->text().toUpper())) return;
        m_unlocked = true;
        edPassword->clear();
        pnlPassword->hide();
        SetInputsEnabled(true);
        // The press that unlocks ends here, so running takes a second press, made with the inputs
        // enabled.
        return;
    }
    // All four values are passed in each mode, including those whose widgets ApplyLayout has
    // hidden.
    const TClosingDataInput input{dtClosingDate->date(), dtChangeTo->date(), cbStore->currentText().trimmed(),
                                  cbTerminal->currentText().trimmed()};
    // The window title doubles as the tool's caption, so what PrepareMode set there is what Run
    // receives.
    switch (m_tools.Run(m_mode, windowTitle(), input)) {
    // After a missing code or a declined run the OK button stays enabled, so the user can correct
    // the inputs and press again.
    case TClosingRunOutcome::MissingStoreOrTerminal: cbStore->setFocus(); break;
    case TClosingRunOutcome::Declined: break;
    case TClosingRunOutcome::Done:
    case TClosingRunOutcome::RolledBack:
        // One showing makes one attempt.
        bbtnOK->setEnabled(false);
        break;
    }
}
