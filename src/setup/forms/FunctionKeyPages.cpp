/*
 * Turns key presses into stored shortcut values and keeps the setup's fields, one shared key set
 * and Kelv.ini in step. A press in a field is encoded and shown there, then signalled by field
 * index, and the page object writes it into m_keys. In the other direction, loading or resetting
 * changes m_keys first, and ShowValues then copies it back into the fields. The buttons and the
 * form's save work from m_keys, not from the text on screen. When a field loses focus, its
 * duplicate check is queued and runs once the focus has settled.
 */
#include "setup/forms/FunctionKeyPages.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/ScreenFunctionKeys.h"

#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rows of a page's column of fields before the next column starts.
constexpr int kFunctionKeyRowsPerColumn = 16;

// Holding Ctrl before a letter sends a key press for Ctrl itself; keyPressEvent uses this to wait
// silently for the real key instead of trying to encode the modifier.
bool FunctionKeyIsModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

// Lays the fields out in columns of label and field, the form's order
// running down each column.
void FunctionKeyAddFields(QGridLayout *grid, const QList<QWidget *> &labels, const QList<QWidget *> &edits) {
    // Each group of 16 fields takes two grid columns, label then field: index 18 gives column (18
    // / 16) * 2 = 2 and row 18 % 16 = 2. Both lists must have the same length and order, since one
    // index serves both.
    for (int i = 0; i < labels.size(); ++i) {
        const int column = (i / kFunctionKeyRowsPerColumn) * 2, row = i % kFunctionKeyRowsPerColumn;
        grid->addWidget(labels[i], row, column);
        grid->addWidget(edits[i], row, column + 1);
    }
}

} // namespace

// ---------------------------------------------------------------- the field

TShortcutEdit::TShortcutEdit(int field, QWidget *parent) : QLineEdit(parent), m_field(field) {
    // Typed keys make the shortcut; the text is only shown.
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // With input methods off, presses arrive as plain key events rather than being taken up by
    // text composition.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The index is used unchecked, so it must lie within FunctionKeyFields().
    const TFunctionKeyField &f = FunctionKeyFields()[size_t(field)];
    setToolTip(QString::fromLatin1(f.Identifier));
    setObjectName(QStringLiteral("hk%1%2")
                      .arg(f.Group == TFunctionKeyGroup::Tender ? QStringLiteral("Pymt") : QString())
                      .arg(field));
}

// Emits no Edited, so filling the fields from m_keys does not write back into m_keys.
void TShortcutEdit::SetValue(int value) {
    m_value = value;
    setText(ShortcutListText(value));
}

bool TShortcutEdit::event(QEvent *event) {
    // Keys that the form or the setup dialog would take as their own
    // shortcuts come to the field first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Plain Tab and Shift+Tab (which Qt reports as Backtab) stay with Qt for moving between
        // fields; with Ctrl or Alt held they are claimed as shortcuts like other keys.
        const bool focusMove = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!focusMove) {
            // Accepting the override makes Qt deliver the combination as an ordinary key press,
            // which then reaches keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TShortcutEdit::keyPressEvent(QKeyEvent *event) {
    // Accepted even when the key is ignored or refused, so that it does not travel on to the
    // parent, where Escape or Enter could act on a dialog.
    event->accept();
    const int key = event->key();
    if (key == 0 || key == Qt::Key_unknown || FunctionKeyIsModifierOnly(key)) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The keypad flag is masked out so that Delete on the numeric pad clears too. With Ctrl, Alt
    // or Shift held, these keys go on to be encoded as shortcuts.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        SetValue(0);
        emit Edited(m_field, 0);
        return;
    }
    // Zero stands for no shortcut, so it also serves as the refusal; the field then keeps its
    // previous value.
    const int value = EncodeShortcut(key, modifiers);
    if (value == 0) {
        ui::Beep();
        return;
    }
    SetValue(value);
    emit Edited(m_field, value);
}

void TShortcutEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    emit Left(m_field, event->reason());
}

// ---------------------------------------------------------------- the pages

TFunctionKeyPages::TFunctionKeyPages(const QString &home, QWidget *parent) : QObject(parent), m_home(home) {
    // Must come before any page is made, because MakeEdit stores each field at its index in this
    // list.
    m_edits.resize(qsizetype(FunctionKeyFields().size()), nullptr);
    for (int page = 0; page < FunctionKeyPageCaptions().size(); ++page) m_pages << MakePage(page);

    auto *multi = new QWidget;
    multi->setObjectName(QStringLiteral("pnlMultiCurrencyKeys"));
    auto *grid = new QGridLayout(multi);
    int row = 0;
    for (int i = 0; i < int(FunctionKeyFields().size()); ++i) {
        if (FunctionKeyFields()[size_t(i)].Panel != TFunctionKeyPanel::MultiCurrency) continue;
        grid->addWidget(new QLabel(QString::fromLatin1(FunctionKeyFields()[size_t(i)].Identifier), multi), row, 0);
        grid->addWidget(MakeEdit(i, multi), row, 1);
        // Counts only the fields placed, so the grid has no gaps for the functions skipped above.
        ++row;
    }
    grid->setRowStretch(row, 1);
    m_multiCurrency = multi;
}

// A page that has been placed belongs to its parent, and one already destroyed reads as null
// through its QPointer; neither is deleted here.
TFunctionKeyPages::~TFunctionKeyPages() {
    // What the setup form did not place is still ours.
    for (const QPointer<QWidget> &page : std::as_const(m_pages))
        if (page && !page->parentWidget()) delete page.data();
    if (m_multiCurrency && !m_multiCurrency->parentWidget()) delete m_multiCurrency.data();
}

QString TFunctionKeyPages::PageCaption(int i) const { return FunctionKeyPageCaptions().value(i); }

TShortcutEdit *TFunctionKeyPages::MakeEdit(int field, QWidget *parent) {
    auto *edit = new TShortcutEdit(field, parent);
    connect(edit, &TShortcutEdit::Edited, this, [this](int f, int value) { m_keys.SetValue(f, value); });
    connect(edit, &TShortcutEdit::Left, this, &TFunctionKeyPages::FieldLeft);
    m_edits[field] = edit;
    return edit;
}

QWidget *TFunctionKeyPages::MakePage(int page) {
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("tsPage%1Setup").arg(page + 1));
    auto *column = new QVBoxLayout(widget);

    auto *grid = new QGridLayout;
    column->addLayout(grid);
    QList<QWidget *> labels, edits;
    // Both frames are made for every page before its fields are known, and are dropped below if
    // neither receives one.
    auto *bir = new QFrame(widget);
    bir->setObjectName(QStringLiteral("pnlBir"));
    bir->setFrameShape(QFrame::StyledPanel);
    auto *birGrid = new QGridLayout(bir);
    auto *order = new QFrame(widget);
    order->setObjectName(QStringLiteral("pnlSearchByOrder"));
    order->setFrameShape(QFrame::StyledPanel);
    auto *orderGrid = new QGridLayout(order);

    for (int i = 0; i < int(FunctionKeyFields().size()); ++i) {
        const TFunctionKeyField &f = FunctionKeyFields()[size_t(i)];
        if (f.Page != page) continue;
        const QString identifier = QString::fromLatin1(f.Identifier);
        switch (f.Panel) {
        case TFunctionKeyPanel::Bir: {
            // An empty QGridLayout already reports one row, so the first field goes into row 1 and
            // later ones follow beneath.
            const int row = birGrid->rowCount();
            birGrid->addWidget(new QLabel(identifier, bir), row, 0);
            birGrid->addWidget(MakeEdit(i, bir), row, 1);
            break;
        }
        case TFunctionKeyPanel::StockOrder:
            // The position is fixed at row 0, so this panel has room for a single field.
            orderGrid->addWidget(new QLabel(identifier, order), 0, 0);
            orderGrid->addWidget(MakeEdit(i, order), 0, 1);
            break;
        default:
            labels << new QLabel(identifier, widget);
            edits << MakeEdit(i, widget);
            break;
        }
    }
    FunctionKeyAddFields(grid, labels, edits);

    // One filled panel is enough to keep both, and the members then point to this page's frames
    // for SetBirShown and SetStockOrderShown.
    if (birGrid->count() > 0 || orderGrid->count() > 0) {
        auto *panels = new QHBoxLayout;
        panels->addWidget(bir);
        panels->addWidget(order);
        panels->addStretch(1);
        column->addLayout(panels);
        m_birPanel = bir;
        m_stockOrderPanel = order;
        // Shown once the setup's options ask for them.
        bir->setVisible(false);
        order->setVisible(false);
    } else {
        delete bir;
        delete order;
    }
    column->addStretch(1);
    AddButtons(widget);
    return widget;
}

// Needs the page's layout to be a QVBoxLayout already, as the row is appended to it. Called after
// the stretch, it puts the buttons at the bottom.
void TFunctionKeyPages::AddButtons(QWidget *page) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const auto add = [&](const char *name, const char *caption, void (TFunctionKeyPages::*click)()) {
        auto *button = new QPushButton(QString::fromLatin1(caption), page);
        button->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter in a dialog could press one of these buttons.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, click);
        row->addWidget(button);
    };
    add("bbtnApply", "Apply All", &TFunctionKeyPages::bbtnApplyClick);
    add("bbtnReset", "Reset All", &TFunctionKeyPages::bbtnResetClick);
    add("bbtnDefault", "Set Default", &TFunctionKeyPages::bbtnDefaultClick);
    add("bbtnPrint", "Print", &TFunctionKeyPages::bbtnPrintClick);
    qobject_cast<QVBoxLayout *>(page->layout())->addLayout(row);
}

void TFunctionKeyPages::ShowValues() {
    for (TShortcutEdit *edit : std::as_const(m_edits))
        if (edit) edit->SetValue(m_keys.Value(edit->Field()));
}

// Replaces the whole key set, so edits not yet saved are lost.
void TFunctionKeyPages::LoadFunctionKeys(const TIniFile &kelv) {
    m_keys.LoadFunctionKeys(kelv);
    ShowValues();
}

void TFunctionKeyPages::Apply(TIniFile &kelv) const { m_keys.Apply(kelv); }

void TFunctionKeyPages::SetBirShown(bool shown) {
    if (m_birPanel) m_birPanel->setVisible(shown);
}

void TFunctionKeyPages::SetStockOrderShown(bool shown) {
    if (m_stockOrderPanel) m_stockOrderPanel->setVisible(shown);
}

QString TFunctionKeyPages::KelvFile() const { return QDir(m_home).filePath(QStringLiteral("Kelv.ini")); }

// The queued call has this object as its context, so it is dropped if the object is destroyed
// first.
void TFunctionKeyPages::FieldLeft(int field, Qt::FocusReason reason) {
    // The window losing the keyboard (a message box, another program) is no
    // leaving of the field.
    if (m_returning || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // Checked once the focus has moved, so that the message and the caret's
    // return do not run inside the focus change.
    QMetaObject::invokeMethod(
        this, [this, field] { CheckLeftField(field); }, Qt::QueuedConnection);
}

// Reads the key set when it runs, not when the field was left, so a duplicate resolved in between
// raises no message.
void TFunctionKeyPages::CheckLeftField(int field) {
    TShortcutEdit *edit = m_edits.value(field);
    if (!edit || !m_keys.IsDuplicate(field)) return;
    ui::ShowError(kDuplicateKeyMessage);
    // Moving the focus back makes the field just reached emit Left during setFocus. If two fields
    // share a shortcut, checking that one as well would throw the caret back and forth between
    // them with a message each time.
    m_returning = true;
    edit->setFocus(Qt::OtherFocusReason);
    m_returning = false;
}

// Writes to Kelv.ini at once, without waiting for the setup form to be saved.
void TFunctionKeyPages::bbtnApplyClick() {
    ui::RunReportingFailures([&] { ApplyFunctionKeysToFile(m_keys, KelvFile()); });
}

// Changes only the key set and the fields; this handler does not write Kelv.ini.
void TFunctionKeyPages::bbtnResetClick() {
    m_keys.Reset();
    ShowValues();
}

// The values come from Kelv.ini as last saved, not from a table here.
void TFunctionKeyPages::bbtnDefaultClick() {
    ui::RunReportingFailures([&] { LoadFunctionKeys(TIniFile(KelvFile())); });
}

// Prints the current key set, including edits not yet applied to Kelv.ini.
void TFunctionKeyPages::bbtnPrintClick() { PrintFunctionKeyList(m_keys, m_home); }
