// What the editor's presses and clicks do: the rules are TKeyMapEditor's,
// this shows them on the preview and the panels.
#include "setup/forms/dlg_TSKeyMap.h"

#include "platform/Errors.h"
#include "platform/forms/KeyCaption.h"
#include "platform/forms/TouchDialog.h"
#include "platform/ui/UiService.h"
#include "shell/forms/TouchKeyLook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using keymap::TKeySection;

namespace {

// Reads the literal as Latin-1, so a caption with characters outside that set cannot go through
// here.
QString TkmhS(const char *text) { return QString::fromLatin1(text); }

const QColor kTkmhWhite(Qt::white);
const QColor kTkmhRed(Qt::red);
const QColor kTkmhSelector = TouchKeyColour(TkmhS("$00F5F5F5"), Qt::lightGray);
const QColor kTkmhSelected = TouchKeyColour(TkmhS("clGray"), Qt::gray);
const QColor kTkmhSilver = TouchKeyColour(TkmhS("clSilver"), Qt::lightGray);
const QColor kTkmhRowPanel = TouchKeyColour(TkmhS("$00E1E4FF"), Qt::white);

// Top and height are fixed for each kind of row. Only a key's left edge and width change, and
// those come from the editor's spans in ShowRows.
constexpr int kTkmhBKeyTop = 3, kTkmhBKeyHeight = 68;
constexpr int kTkmhPayKeyTop = 2, kTkmhPayKeyHeight = 52;

// Sets both the Window and the Button role, so that one helper serves frames, labels and push
// buttons. The rest of the widget's palette is kept.
void TkmhBackground(QWidget *w, const QColor &colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

// A colour missing from the list is added before it is chosen. In a box that is not editable,
// setCurrentText ignores unknown text, so the previous key's colour would stay and ReadFields
// would hand it on as this key's. Added colours remain in the list while the dialog lives.
void TkmhColourBox(QComboBox *box, const QString &text) {
    const QString t = text.trimmed();
    if (box->findText(t) < 0) box->addItem(t);
    box->setCurrentText(t);
}

// As with the colours, an unlisted size is added first. It goes to the end of the list rather than
// into numeric order, and ReadFields turns the text back into a number.
void TkmhSizeBox(QComboBox *box, int size) {
    const QString t = QString::number(size);
    if (box->findText(t) < 0) box->addItem(t);
    box->setCurrentText(t);
}

// Compared as text after trimming, so the leading zero counts: " 0911 " matches but "911" does
// not.
const QString kTkmhFastTender = QStringLiteral("0911");

} // namespace

TKeyMapKeyPanel &TdlgTSKeyMap::Panel(TKeySection section) {
    return section == TKeySection::A ? SecA : section == TKeySection::B ? SecB : SecPay;
}

// Section A has no row panel, and asking for it gives RowB. Callers that may hold A must therefore
// branch before calling, as ShowFields does.
TKeyMapRowPanel &TdlgTSKeyMap::RowPanel(TKeySection section) { return section == TKeySection::Payment ? RowPay : RowB; }

// An empty message means there is nothing to tell, so a result such as LoadDefault's can be passed
// in unchecked.
void TdlgTSKeyMap::Report(const QString &message) {
    if (!message.isEmpty()) ui::ShowWarning(message);
}

void TdlgTSKeyMap::Init() {
    // The tabs are set before SectionChange below, which reads PageControl2's current tab to
    // decide which header is yellow.
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    for (TKeySection section : {TKeySection::B, TKeySection::Payment}) {
        TKeyMapRowPanel &row = RowPanel(section);
        row.Count->setCurrentIndex(-1);
        for (QPushButton *b : row.Buttons) b->hide();
        row.Panel->setEnabled(false);
    }
    for (TKeySection section : {TKeySection::A, TKeySection::B, TKeySection::Payment})
        Panel(section).Panel->setEnabled(false);
    SectionChange();
    FunctionList->hide();
    TenderFunctionList->hide();
    KeyEditor->show();
    PaymentEditor->show();
    ShowPage(0);
}

// Pages count from 0 here and from 1 on the label.
void TdlgTSKeyMap::ShowPage(int page) {
    SecAPages->setCurrentIndex(page);
    lblSecA_Page->setText(page == 0 ? TkmhS("PAGE 1") : TkmhS("PAGE 2"));
}

// Field 2 of the entry is the key's colour, 3 its caption and 4 the caption's colour. Fields 5 to
// 7 are font name, size and bold, and are used only for row and tender keys. A section A key takes
// the one font held by the map, so changing that font means redrawing all of section A.
void TdlgTSKeyMap::ShowKey(const TKeyMapPreviewKey &key, const QString &entry, TKeySection section) {
    const keymap::TTouchKeyMap &map = m_editor.Map();
    QPalette p = key.Face->palette();
    p.setColor(QPalette::Window, TouchKeyColour(keymap::EntryField(entry, 2), kTkmhWhite));
    p.setColor(QPalette::WindowText, TouchKeyColour(keymap::EntryField(entry, 4), Qt::black));
    key.Face->setPalette(p);
    const QFont font =
        section == TKeySection::A
            ? TouchKeyFont(map.FontName, keymap::FontSizeOf(map.FontSize).value_or(12), map.Bold)
            : TouchKeyFont(keymap::EntryField(entry, 5), keymap::FontSizeOf(keymap::EntryField(entry, 6)).value_or(12),
                           keymap::EntryField(entry, 7) == QLatin1String("1"));
    SetKeyCaption(key.Face, keymap::EntryField(entry, 3), font);
}

void TdlgTSKeyMap::ShowRows(TKeySection section) {
    const keymap::TTouchKeyMap &map = m_editor.Map();
    const bool pay = section == TKeySection::Payment;
    const int rows = pay ? keymap::kPayRows : keymap::kBRows;
    for (int r = 1; r <= rows; ++r) {
        const std::vector<keymap::TKeySpan> spans = m_editor.PreviewSpans(section, r);
        for (int i = 0; i < keymap::kKeysPerRow; ++i) {
            // Rows count from 1 but the keys lie in one flat array from 0: row 1 starts at index
            // 0, row 2 at kKeysPerRow, and so on.
            const size_t k = size_t((r - 1) * keymap::kKeysPerRow + i);
            const TKeyMapPreviewKey &key = pay ? KeysPay[k] : KeysB[k];
            // Drawn even for a slot that is about to be hidden, so its face already matches the
            // map if the row later gets more keys.
            ShowKey(key, pay ? map.Pay[k] : map.B[k], section);
            // The row holds as many keys as it has spans. With two spans, slots 0 and 1 are placed
            // and shown, and the remaining slots are hidden.
            if (i < int(spans.size())) {
                key.Frame->setGeometry(spans[size_t(i)].Left, pay ? kTkmhPayKeyTop : kTkmhBKeyTop,
                                       spans[size_t(i)].Width, pay ? kTkmhPayKeyHeight : kTkmhBKeyHeight);
                key.Frame->show();
            } else {
                key.Frame->hide();
            }
        }
    }
}

// Paints everything from the editor's selection and keeps no state of its own, so it has to run
// after each change of selection or the red frames and key number go stale.
void TdlgTSKeyMap::ShowSelection() {
    for (int i = 0; i < keymap::kAKeys; ++i)
        TkmhBackground(KeysA[size_t(i)].Frame, m_editor.SelectedA() == i + 1 ? kTkmhRed : kTkmhWhite);
    for (TKeySection section : {TKeySection::B, TKeySection::Payment}) {
        // The editor holds one row selection for both row editors. The section it does not belong
        // to is painted as unselected, which clears old marks there.
        const bool here = m_editor.RowSection() == section;
        // RowsB and RowsPay are arrays of different types, so both are copied into vectors of
        // frame pointers to let one loop paint either.
        const auto &rows = section == TKeySection::B ? std::vector<QFrame *>(RowsB.begin(), RowsB.end())
                                                     : std::vector<QFrame *>(RowsPay.begin(), RowsPay.end());
        for (size_t r = 0; r < rows.size(); ++r)
            TkmhBackground(rows[r], here && m_editor.SelectedRow() == int(r) + 1 ? kTkmhRed : kTkmhWhite);
        TKeyMapRowPanel &row = RowPanel(section);
        const bool rowSelected = here && m_editor.SelectedRow().has_value();
        for (int i = 0; i < 3; ++i) {
            QPushButton *b = row.Buttons[size_t(i)];
            // With a count of 2, buttons 0 and 1 are shown and button 2 is hidden. Without a
            // selected row all three are hidden.
            b->setVisible(rowSelected && i < m_editor.ButtonCount());
            // SelectedButton counts from 0, unlike the rows and keys, which count from 1.
            TkmhBackground(b, rowSelected && m_editor.SelectedButton() == i ? kTkmhSelected : kTkmhSelector);
        }
        const std::optional<int> key = here ? m_editor.SelectedKey() : std::nullopt;
        // Padded to two digits: key 7 shows as "07" and 12 stays "12". The number is blank when no
        // key of this section is selected.
        Panel(section).KeyNumber->setText(key ? QString::number(*key).rightJustified(2, QLatin1Char('0')) : QString());
    }
    TkmhBackground(KeyCancel.Frame, m_editor.SelectedFixed() == keymap::kCancelKey ? kTkmhRed : kTkmhWhite);
    TkmhBackground(KeyPay.Frame, m_editor.SelectedFixed() == keymap::kPayKey ? kTkmhRed : kTkmhWhite);
}

void TdlgTSKeyMap::ShowMap() {
    const keymap::TTouchKeyMap &map = m_editor.Map();
    // The font boxes are set back to the map's values, so a font chosen but not yet put into the
    // map by Apply All or Save is lost on any full redraw, such as the one after Apply.
    cbSecA_FontName->setCurrentText(map.FontName);
    TkmhSizeBox(cbSecA_FontSize, keymap::FontSizeOf(map.FontSize).value_or(keymap::kDefaultFontSize));
    chkSecA_Bold->setChecked(map.Bold);
    for (int i = 0; i < keymap::kAKeys; ++i) ShowKey(KeysA[size_t(i)], map.A[size_t(i)], TKeySection::A);
    ShowRows(TKeySection::B);
    ShowRows(TKeySection::Payment);
    ShowKey(KeyCancel, map.Cancel, TKeySection::Payment);
    ShowKey(KeyPay, map.Paid, TKeySection::Payment);
    ShowSelection();
}

// Takes the fields as they stand on screen, without checking them. Widgets a panel does not have
// are null, and their fields keep the defaults of TKeyMapFields. Active comes from the row panel
// for the row editors.
TKeyMapFields TdlgTSKeyMap::ReadFields(const TKeyMapKeyPanel &panel, TKeySection section) const {
    TKeyMapFields f;
    f.Active =
        (section == TKeySection::A ? SecA.Active : (section == TKeySection::B ? RowB : RowPay).Active)->isChecked();
    f.Function = panel.Function->text();
    f.Caption = panel.Caption->text();
    f.CaptionColour = panel.CaptionColour->currentText();
    f.ButtonColour = panel.ButtonColour->currentText();
    f.UseDefaultColour = panel.UseDefaultColour->isChecked();
    if (panel.FontName) f.FontName = panel.FontName->currentText();
    // Text that is not a number gives 0.
    if (panel.FontSize) f.FontSize = panel.FontSize->currentText().toInt();
    if (panel.Bold) f.Bold = panel.Bold->isChecked();
    if (panel.Value) f.Value = panel.Value->text();
    return f;
}

// The editor's selection must already be the new one when this runs, because the Value box is
// enabled according to it. The click handlers therefore call SelectA, SelectRow or SelectFixed
// first.
void TdlgTSKeyMap::ShowFields(TKeyMapKeyPanel &panel, const TKeyMapFields &f, TKeySection section) {
    {
        // The key's own caption, not the function's name, goes in "Caption".
        const QSignalBlocker quiet(panel.Function);
        panel.Function->setText(f.Function);
    }
    // Set directly because the Function box was silenced above. Here an unknown code clears the
    // name, so the previous key's name does not stay beside it.
    panel.FunctionName->setText(TKeyMapEditor::FunctionName(section, f.Function));
    panel.Caption->setText(f.Caption);
    TkmhColourBox(panel.CaptionColour, f.CaptionColour);
    TkmhColourBox(panel.ButtonColour, f.ButtonColour);
    panel.UseDefaultColour->setChecked(f.UseDefaultColour);
    (section == TKeySection::A ? SecA.Active : RowPanel(section).Active)->setChecked(f.Active);
    if (panel.FontName) panel.FontName->setCurrentText(f.FontName);
    if (panel.FontSize) TkmhSizeBox(panel.FontSize, f.FontSize);
    if (panel.Bold) panel.Bold->setChecked(f.Bold);
    if (panel.Value) {
        panel.Value->setText(f.Value);
        // A value can be entered only for function 0911 on a row key, not for Cancel or Pay.
        panel.Value->setEnabled(!m_editor.SelectedFixed() && f.Function.trimmed() == kTkmhFastTender);
    }
    // A disabled widget does not take the focus, so the click handlers enable the panel before
    // they call this.
    panel.Caption->setFocus();
}

// Guards Apply and Remove. A row alone is not enough, a key in it must be selected. On the tender
// side Cancel or Pay counts too, as long as the row section is Payment.
bool TdlgTSKeyMap::Selected(TKeySection section) const {
    if (section == TKeySection::A) return m_editor.SelectedA().has_value();
    if (m_editor.RowSection() != section) return false;
    return m_editor.SelectedKey().has_value() || (section == TKeySection::Payment && m_editor.SelectedFixed());
}

void TdlgTSKeyMap::FuncPadAClick(int key) {
    // The tabs are turned before the key is selected. SectionChange clears the selection, so it
    // must not run after SelectA.
    PageControl1->setCurrentIndex(0);
    FunctionList->hide();
    KeyEditor->show();
    PageControl2->setCurrentIndex(0);
    // Keys count from 1, hence the subtraction: key kAKeysPerPage is still on page 0 and the next
    // one opens page 1.
    ShowPage((key - 1) / keymap::kAKeysPerPage);
    const TKeyMapFields f = m_editor.SelectA(key, ReadFields(SecA, TKeySection::A));
    SecA.Panel->setEnabled(true);
    SecA.KeyCode->setText(keymap::KeyName(TKeySection::A, key));
    ShowFields(SecA, f, TKeySection::A);
    ShowRows(TKeySection::B);
    ShowSelection();
}

void TdlgTSKeyMap::FuncPadBClick(int row, std::optional<int> key) {
    PageControl1->setCurrentIndex(0);
    FunctionList->hide();
    KeyEditor->show();
    PageControl2->setCurrentIndex(1);
    // ReadFields runs before ShowFields overwrites the panel, so the editor receives what was on
    // screen and returns what to show for the new selection.
    const TKeyMapFields f = m_editor.SelectRow(TKeySection::B, row, ReadFields(SecB, TKeySection::B), key);
    RowB.Panel->setEnabled(true);
    // The list starts at a count of 1, so a row of 3 keys selects index 2. CountChange adds the 1
    // back.
    RowB.Count->setCurrentIndex(m_editor.ButtonCount() - 1);
    // In the row editors this box shows the row. The key's own number is written by ShowSelection.
    SecB.KeyCode->setText(QString::number(row));
    SecB.Panel->setEnabled(true);
    ShowFields(SecB, f, TKeySection::B);
    ShowRows(TKeySection::B);
    ShowSelection();
}

void TdlgTSKeyMap::FuncPadPaymentClick(int row, std::optional<int> key) {
    PageControl1->setCurrentIndex(1);
    TenderFunctionList->hide();
    PaymentEditor->show();
    const TKeyMapFields f =
        m_editor.SelectRow(TKeySection::Payment, row, ReadFields(SecPay, TKeySection::Payment), key);
    RowPay.Panel->setEnabled(true);
    // Restores the row panel's colour and the function button, both of which FixedKeyClick takes
    // away.
    TkmhBackground(RowPay.Panel, kTkmhRowPanel);
    RowPay.Count->setCurrentIndex(m_editor.ButtonCount() - 1);
    SecPay.KeyCode->setText(QString::number(row));
    SecPay.Panel->setEnabled(true);
    SecPay.CallFunc->setEnabled(true);
    ShowFields(SecPay, f, TKeySection::Payment);
    ShowRows(TKeySection::Payment);
    ShowSelection();
}

void TdlgTSKeyMap::FixedKeyClick(int key) {
    PageControl1->setCurrentIndex(1);
    TenderFunctionList->hide();
    PaymentEditor->show();
    const TKeyMapFields f = m_editor.SelectFixed(key, ReadFields(SecPay, TKeySection::Payment));
    // Cancel and Pay belong to no row, so the row panel is disabled, greyed and emptied of its
    // count. Their function cannot be picked from the list either.
    RowPay.Panel->setEnabled(false);
    TkmhBackground(RowPay.Panel, Qt::lightGray);
    RowPay.Count->setCurrentIndex(-1);
    SecPay.Panel->setEnabled(true);
    SecPay.CallFunc->setEnabled(false);
    SecPay.KeyCode->setText(QString::number(key));
    ShowFields(SecPay, f, TKeySection::Payment);
    ShowRows(TKeySection::Payment);
    ShowSelection();
}

// Drops the selection and disables the panels that depended on it, so a key must be picked again
// before anything can be applied. The panels keep their old text until then.
void TdlgTSKeyMap::SectionChange() {
    m_editor.ClearSelection();
    for (QWidget *w : {SecA.Panel, RowB.Panel, SecB.Panel, RowPay.Panel, SecPay.Panel}) w->setEnabled(false);
    for (TKeySection section : {TKeySection::B, TKeySection::Payment}) RowPanel(section).Count->setCurrentIndex(-1);
    const bool sectionA = PageControl2->currentIndex() == 0;
    TkmhBackground(lblSecA_Header, sectionA ? QColor(Qt::yellow) : kTkmhSilver);
    TkmhBackground(lblSecB_Header, sectionA ? kTkmhSilver : QColor(Qt::yellow));
    ShowSelection();
}

void TdlgTSKeyMap::CountChange(TKeySection section) {
    TKeyMapRowPanel &row = RowPanel(section);
    // The count belongs to the selected row of this editor; without one it
    // waits.
    if (m_editor.RowSection() != section || !m_editor.SelectedRow()) {
        row.Count->setCurrentIndex(-1);
        return;
    }
    const std::optional<TKeyMapFields> f =
        m_editor.SetButtonCount(row.Count->currentIndex() + 1, ReadFields(Panel(section), section));
    // No fields back means there is nothing new to show, and the screen is left as it is.
    if (!f) return;
    ShowFields(Panel(section), *f, section);
    ShowRows(section);
    ShowSelection();
}

void TdlgTSKeyMap::ButtonClick(TKeySection section, int index) {
    // A press for a section that does not hold the row selection is ignored, since SelectButton
    // acts on the editor's selected row.
    if (m_editor.RowSection() != section) return;
    const std::optional<TKeyMapFields> f = m_editor.SelectButton(index, ReadFields(Panel(section), section));
    if (!f) return;
    Panel(section).Panel->setEnabled(true);
    ShowFields(Panel(section), *f, section);
    ShowSelection();
}

void TdlgTSKeyMap::ApplyClick(TKeySection section) {
    if (!Selected(section)) return;
    // A returned text is the reason for the refusal. The panel is then left untouched so the
    // entries can be corrected, and the preview is redrawn only on success.
    if (const std::optional<QString> refused = m_editor.Apply(ReadFields(Panel(section), section))) {
        ui::ShowWarning(*refused);
        return;
    }
    ShowMap();
}

void TdlgTSKeyMap::RemoveClick(TKeySection section) {
    if (!Selected(section)) return;
    if (const std::optional<TKeyMapFields> f = m_editor.Remove()) ShowFields(Panel(section), *f, section);
    ShowMap();
}

void TdlgTSKeyMap::FunctionChange(TKeySection section) {
    TKeyMapKeyPanel &panel = Panel(section);
    const QString code = panel.Function->text();
    // Done before the test for an empty code, so clearing the function also disables the Value
    // box.
    if (panel.Value) panel.Value->setEnabled(!m_editor.SelectedFixed() && code.trimmed() == kTkmhFastTender);
    if (code.isEmpty()) {
        panel.FunctionName->clear();
        return;
    }
    // An unknown code leaves the name as it was.
    const QString name = TKeyMapEditor::FunctionName(section, code);
    if (!name.isEmpty()) panel.FunctionName->setText(name);
    // Only an empty caption is filled in. One already typed survives a change of function.
    if (panel.Caption->text().isEmpty()) panel.Caption->setText(panel.FunctionName->text());
}

void TdlgTSKeyMap::ForgetChoice(TKeySection section) {
    QButtonGroup *group = section == TKeySection::Payment ? m_tenderChoices : m_choices;
    if (!group) return;
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the choices are cleared.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
    (section == TKeySection::Payment ? m_pickedTender : m_picked).clear();
}

void TdlgTSKeyMap::CallFunctionList(TKeySection section) {
    const bool pay = section == TKeySection::Payment;
    // Sections A and B share one list and one remembered choice, so B is treated as A here.
    ForgetChoice(pay ? TKeySection::Payment : TKeySection::A);
    if (pay) {
        PaymentEditor->hide();
        TenderFunctionList->show();
    } else {
        KeyEditor->hide();
        FunctionList->show();
    }
}

void TdlgTSKeyMap::CloseFunctionList(TKeySection section, bool take) {
    const bool pay = section == TKeySection::Payment;
    (pay ? TenderFunctionList : FunctionList)->hide();
    (pay ? PaymentEditor : KeyEditor)->show();
    const QString picked = pay ? m_pickedTender : m_picked;
    // The editor is back on screen by now whichever button closed the list. Closing without
    // taking, or with nothing picked, leaves the function as it was.
    if (!take || picked.isEmpty()) return;
    // The shared list does not know which section opened it, so the tab in front decides between A
    // and B.
    TKeyMapKeyPanel &panel = pay ? SecPay : PageControl2->currentIndex() == 0 ? SecA : SecB;
    // Signals are not blocked here, unlike in ShowFields, so the panel can react to the new code
    // as it does to a typed one.
    panel.Function->setText(picked);
}

void TdlgTSKeyMap::ApplyAllClick() {
    m_editor.SetSectionFont(cbSecA_FontName->currentText(), cbSecA_FontSize->currentText().toInt(),
                            chkSecA_Bold->isChecked());
    ShowMap();
}

void TdlgTSKeyMap::SaveClick() {
    // Puts the section A font into the map first, so a font chosen without pressing Apply All is
    // saved as well.
    m_editor.SetSectionFont(cbSecA_FontName->currentText(), cbSecA_FontSize->currentText().toInt(),
                            chkSecA_Bold->isChecked());
    try {
        m_editor.Save();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        // The map stays in the editor after a failure, so Save can be pressed again.
        return;
    }
    ui::MessageBox(TkmhS("Save Successfully!"), ui::MsgType::Information, ui::mbOK);
}

void TdlgTSKeyMap::ResetClick() {
    if (!ui::Confirm(TkmhS("Reset to default ?"))) return;
    // The selection is dropped before the default map is loaded, so no key picked on the old map
    // remains selected on the new one.
    SectionChange();
    Report(m_editor.LoadDefault());
    // Runs even after a message from LoadDefault, so the preview shows whatever map the editor now
    // holds.
    ShowMap();
}
