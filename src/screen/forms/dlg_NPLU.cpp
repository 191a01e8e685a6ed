/*
 * Collects the data of one item and hands it to SaveNonFoundItem, closing only when that reports
 * the item as written. The constructor takes the price level from the open sale and builds the
 * fields top down, with m_rows as the next free grid row. Key presses and focus losses of the
 * fields pass through eventFilter, which moves on with Enter, sends amount keys to AmountKey and
 * copies the SKU code into an empty bar code. OkClicked gathers the fields, and a refusal comes
 * back as the field to focus.
 */
#include "screen/forms/dlg_NPLU.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kAmountPicture = QStringLiteral("#,0.00");

// Qt reports the main key as Key_Return and the keypad's as Key_Enter; both must count.
bool IsEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// PriceLevel stays empty when there is no sale module, or when its header is closed, or empty
// without an insert under way.
TdlgNPLU::TdlgNPLU(QWidget *parent) : TTouchDialog(parent, S("dlgNPLU"), S("Non Found SKU")) {
    // The open sale's header is often still being inserted (a new sale).
    if (dmKELV && dmKELV->tblSales.Active() &&
        (!dmKELV->tblSales.IsEmpty() || dmKELV->tblSales.State() == TDataSetState::dsInsert))
        PriceLevel = dmKELV->tblSales.FieldByName(S("SALES_PRICELVL"))->AsString().trimmed();

    // AddEdit parents its widgets to pnlField and places them through m_grid, so both must exist
    // before its first call.
    pnlField = new QWidget(this);
    pnlField->setObjectName(S("pnlField"));
    m_grid = new QGridLayout(pnlField);
    wwDBEdit1 = AddEdit(S("wwDBEdit1"), S("SKU Code"), 15);
    wwDBEdit2 = AddEdit(S("wwDBEdit2"), S("Bar Code"), 40);
    wwDBEdit3 = AddEdit(S("wwDBEdit3"), S("Description"), 40);

    wwDBLookupCombo1 = new QComboBox(pnlField);
    wwDBLookupCombo1->setObjectName(S("wwDBLookupCombo1"));
    // The combo box shows and searches column 0 unless told otherwise, so the code is what
    // currentText and findText work on. Swapping the columns would make OkClicked send the
    // description as the department.
    auto *departments = new QStandardItemModel(0, 2, wwDBLookupCombo1);
    departments->setHorizontalHeaderLabels({S("Code"), S("Description")});
    // A failed load is shown and the dialog still opens, with no department to choose.
    try {
        for (const screen::TDepartment &d : screen::LoadDepartments())
            departments->appendRow({new QStandardItem(d.code), new QStandardItem(d.description)});
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    auto *list = new QTableView(wwDBLookupCombo1);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    wwDBLookupCombo1->setModel(departments);
    wwDBLookupCombo1->setView(list);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The widths can be set only now, as the view gets its columns from the model in setView. They
    // count digits of the dialog's font: with a digit 7 pixels wide the columns are 50 and 288,
    // and the list is at least 362, which leaves 24 pixels beside them.
    list->setColumnWidth(0, digit * 6 + 8);
    list->setColumnWidth(1, digit * 40 + 8);
    list->setMinimumWidth(digit * 46 + 40);
    // A combo box given a filled model selects its first row; without this line that department
    // would be saved for a cashier who chose none.
    wwDBLookupCombo1->setCurrentIndex(-1);
    wwDBLookupCombo1->installEventFilter(this);
    m_grid->addWidget(new QLabel(S("Department"), pnlField), m_rows, 0);
    m_grid->addWidget(wwDBLookupCombo1, m_rows++, 1);

    wwDBEdit4 = AddEdit(S("wwDBEdit4"), S("Selling Price"), 20);
    wwDBEdit5 = AddEdit(S("wwDBEdit5"), S("Unit Cost"), 20);
    for (QLineEdit *amount : {wwDBEdit4, wwDBEdit5}) amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // m_rows is now 6, the empty row below the six fields. It takes the spare height, so the
    // fields stay together at the top.
    m_grid->setRowStretch(m_rows, 1);
    Body()->addWidget(pnlField, 1);
    wwDBEdit1->setFocus();
}

// Appends a labelled field at row m_rows and moves m_rows on. The order of the calls is the order
// on the screen and, since Qt chains the focus in order of creation, also the order in which Enter
// walks the fields.
QLineEdit *TdlgNPLU::AddEdit(const QString &name, const QString &label, int maxLength) {
    auto *edit = new QLineEdit(pnlField);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setFrame(false);
    // Codes and texts are kept in capitals, as the item master holds them.
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText moves the caret to the end, so it is put back for corrections in mid-text. It
        // does not emit textEdited, so the handler does not call itself.
        const int caret = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(caret);
    });
    edit->installEventFilter(this);
    m_grid->addWidget(new QLabel(label, pnlField), m_rows, 0);
    m_grid->addWidget(edit, m_rows++, 1);
    return edit;
}

// MatchFixedString compares the whole code without regard to case. When nothing matches, the
// department chosen before stays.
bool TdlgNPLU::SelectDepartment(const QString &code) {
    const int row = wwDBLookupCombo1->findText(code, Qt::MatchFixedString);
    if (row < 0) return false;
    wwDBLookupCombo1->setCurrentIndex(row);
    return true;
}

void TdlgNPLU::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    // The size the till's screen is set up for, centred on the screen.
    const int width =
        SysSettings().Paths.KelvIniFile ? KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_WIDTH"), 1024) : 1024;
    const int height =
        SysSettings().Paths.KelvIniFile ? KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_HEIGHT"), 768) : 768;
    resize(width, height);
    // The panel's limit never falls below 200 pixels: a width of 1024 gives 984, one of 220 gives
    // 200 instead of 180.
    pnlField->setMaximumWidth(qMax(width - 40, 200));
    // rect() must already have the new size here, so the window is moved only after the resize.
    if (const QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
}

// An amount is keyed in as on a cash register: a key never goes into the
// text as typed but through the amount routine, which shifts digits in
// under the picture "#,0.00". A selection is dropped first, so that
// selecting the amount and typing replaces it.
void TdlgNPLU::AmountKey(QLineEdit *edit, QChar key) {
    // Any selection, even of a single digit, starts the amount over from empty; the rest of the
    // text is not kept.
    QString text = edit->hasSelectedText() ? QString() : edit->text();
    try {
        const QString next = AmountKeyInDBEdit(text, key, kAmountPicture, NumberWithDecimalPlaces ? 1 : 0);
        edit->setText(next);
    } catch (const EConvertError &) {
        edit->setText(text);
        ui::Beep();
    }
    edit->setCursorPosition(int(edit->text().size()));
}

bool TdlgNPLU::eventFilter(QObject *watched, QEvent *event) {
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Leaving the SKU field with " AB1 " typed puts "AB1" there and, if the bar code is still
    // blank, in the bar code too. False is returned so that the edit still handles its own loss of
    // focus.
    if (event->type() == QEvent::FocusOut && edit) {
        edit->setText(edit->text().trimmed());
        if (edit == wwDBEdit1 && wwDBEdit2->text().trimmed().isEmpty()) wwDBEdit2->setText(edit->text());
        return false;
    }
    if (event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (k->key() == Qt::Key_Escape) return false; // the dialog's Cancel
    const bool amount = watched == wwDBEdit4 || watched == wwDBEdit5;
    // Enter works like Tab up to the last visible amount, where it confirms; with the cost field
    // hidden that is the price. Returning true keeps the key from going on to the dialog as well.
    if (IsEnter(k)) {
        if (watched == wwDBEdit5 || (watched == wwDBEdit4 && !wwDBEdit5->isVisible()))
            OkClicked();
        else
            focusNextChild();
        return true;
    }
    // The other fields take their keys themselves. Past this line the watched object is one of the
    // two amount edits, so edit is not null.
    if (!amount) return false;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
        // The amount was built up digit by digit; it is corrected by
        // keying it again.
        edit->clear();
        return true;
    }
    // Keys without printable text, such as Tab and the arrows, and those with Ctrl or Alt are left
    // to the edit.
    const QString text = k->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    AmountKey(edit, text.at(0));
    return true;
}

// None leaves the focus where it is.
void TdlgNPLU::Focus(screen::TNonFoundField field) {
    using F = screen::TNonFoundField;
    QWidget *target = nullptr;
    switch (field) {
    case F::Sku: target = wwDBEdit1; break;
    case F::Barcode: target = wwDBEdit2; break;
    case F::Description: target = wwDBEdit3; break;
    case F::Department: target = wwDBLookupCombo1; break;
    case F::Price: target = wwDBEdit4; break;
    case F::Cost: target = wwDBEdit5; break;
    case F::None: break;
    }
    if (target) target->setFocus();
}

void TdlgNPLU::OkClicked() {
    screen::TNonFoundEntry entry;
    entry.sku = wwDBEdit1->text();
    entry.barcode = wwDBEdit2->text();
    entry.description = wwDBEdit3->text();
    entry.department = wwDBLookupCombo1->currentIndex() < 0 ? QString() : wwDBLookupCombo1->currentText();
    entry.price = wwDBEdit4->text();
    entry.cost = wwDBEdit5->text();
    const QString setupIni =
        SysUtil && !SysUtil->SetupIni.isEmpty() ? SysUtil->SetupIni : SysSettings().Paths.AppPath + S("Setup.ini");
    const screen::TNonFoundOutcome outcome = screen::SaveNonFoundItem(entry, PriceLevel, setupIni, Clock::Now());
    // The dialog stays open with everything typed, so the cashier corrects only the field named in
    // the outcome.
    if (!outcome.written) {
        Focus(outcome.focus);
        return;
    }
    // Trimmed here because the field itself is trimmed only when it loses the focus. It is set
    // before accept() so that SkuCode() answers once the dialog has closed.
    m_written = entry.sku.trimmed();
    accept();
}
