/*
 * Runs the lookup window over a dataset and keeps the picked record's values, either on a call
 * from code or from an edit with a drop-down button. In the edit, typed or picked text is marked
 * as modified, and UpdateData writes it to the bound field after a pick or when the focus leaves.
 * DropDown guards the focus handling while the window runs and reports the outcome through
 * OnCloseUp.
 */
#include "platform/forms/LookupComp.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "platform/data/LookupRoutines.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace {
const QString kNoLookupField = QStringLiteral("No lookup table/lookup field specified !");
}

QVariant TLookupResult::ResultValue(const QString &fieldName) const {
    // KeyList and Result run in parallel, so the position of the name is also that of its value; a
    // list of names longer than the values gives an invalid QVariant.
    const int i = KeyList.indexOf(fieldName.toUpper());
    return i >= 0 && i < Result.size() ? Result[i] : QVariant();
}

void TLookupProps::SetSelected(const QStringList &entries) { m_settings.Selected = NormaliseSelected(entries); }

bool TLookupDialog::Execute(QWidget *parent) {
    if (!LookupTable) {
        ui::ShowError(QStringLiteral("No lookup table specified !"));
        return false;
    }
    return RunLookupForm(LookupTable, m_settings, m_last.Result, m_last.KeyList, parent);
}

bool RunLookupSpec(const TLookupSpec &spec, QWidget *parent) {
    if (!spec.LookupTable) {
        ui::ShowError(QStringLiteral("No lookup table specified !"));
        return false;
    }
    QVariantList result;
    QStringList keys;
    return RunLookupForm(spec.LookupTable, spec.Settings, result, keys, parent);
}

TLookupComboDg::TLookupComboDg(QWidget *parent) : QLineEdit(parent), m_button(new QToolButton(this)) {
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { DropDown(); });
    // textEdited comes from the user's typing and not from setText, so DropDown sets these marks
    // itself after a pick.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        m_modified = true;
    });
    setTextMargins(0, 0, m_button->sizeHint().width(), 0);
}

void TLookupComboDg::SetReadOnly(bool ro) {
    setReadOnly(ro);
    m_button->setVisible(!ro);
}

void TLookupComboDg::resizeEvent(QResizeEvent *e) {
    QLineEdit::resizeEvent(e);
    const int w = m_button->sizeHint().width();
    m_button->setGeometry(width() - w - 1, 1, w, height() - 2);
}

TField *TLookupComboDg::BoundField() const {
    if (!DataSource || DataField.isEmpty() || !DataSource->Active()) return nullptr;
    return DataSource->FindField(DataField);
}

bool TLookupComboDg::Editable() const {
    if (isReadOnly()) return false;
    if (TField *f = BoundField()) return !f->IsCalculated();
    return true;
}

void TLookupComboDg::UpdateData() {
    if (!Editable()) return;
    if (m_typed && !LookupSet()) {
        ui::ShowError(kNoLookupField);
        return;
    }
    TField *f = BoundField();
    if (!f || !m_modified) return;
    try {
        // Only a browsing dataset is switched to edit; one already being edited or inserted takes
        // the text as it is.
        if (DataSource->State() == TDataSetState::dsBrowse) DataSource->Edit();
        f->SetAsString(text());
        // Cleared only after the field took the text: when an EPosError is thrown, the mark stays
        // and the next UpdateData tries again.
        m_modified = false;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

void TLookupComboDg::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    // 32767 is QLineEdit's default length, so a limit the form has set is kept, and the field's
    // size is taken over only once.
    if (LookupSet() && LookupTable->Active() && maxLength() == 32767)
        if (TField *f = LookupTable->FindField(LookupField); f && f->Size() > 0) setMaxLength(f->Size());
}

void TLookupComboDg::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    if (m_droppedDown) return; // the lookup window takes the focus while it runs
    if (BoundField() || !m_typed || LookupSet()) {
        // UpdateData clears the mark when it succeeds, so it is read beforehand to select the text
        // only after a change.
        const bool wasModified = m_modified;
        UpdateData();
        if (wasModified) selectAll();
    } else {
        ui::ShowError(kNoLookupField);
    }
}

void TLookupComboDg::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) m_typed = false;
    // Alt+Down and F4 return here, so QLineEdit does not see them.
    if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_F4) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TLookupComboDg::DropDown() {
    if (!LookupSet()) {
        ui::ShowError(kNoLookupField);
        return;
    }
    if (!Editable()) return;
    if (OnDropDown) OnDropDown(this);
    m_droppedDown = true;
    update();
    bool picked = false;
    try {
        // Editing starts before the window opens: if Edit throws an EPosError, the window is not
        // run and OnCloseUp is told that nothing was picked. An empty dataset is not put into edit
        // here.
        if (TField *f = BoundField(); f && DataSource->State() == TDataSetState::dsBrowse && !DataSource->IsEmpty())
            DataSource->Edit();
        picked = RunLookupForm(LookupTable, m_settings, m_last.Result, m_last.KeyList, this);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    if (picked) {
        setText(m_last.ResultValue(LookupField).toString());
        m_typed = false;
        m_modified = true;
        setModified(true);
        UpdateData();
    } else {
        setModified(false);
    }
    CloseUp(picked);
    // Reset after CloseUp, so IsDroppedDown still answers true inside OnCloseUp.
    m_droppedDown = false;
    setCursorPosition(int(text().trimmed().size()));
}

void TLookupComboDg::CloseUp(bool accept) {
    if (OnCloseUp) OnCloseUp(this, DataSource, accept);
}
