/*
 * Puts a row of tool buttons over a dataset and keeps their enabled state in step with it. A click
 * runs through ButtonPressed, which shows errors as a message, while program code can call
 * BtnClick directly and gets the exceptions itself. BtnClick does not refresh the buttons: the
 * observer registered in SetDataSet calls UpdateButtons when the dataset reports an event.
 */
#include "platform/forms/DBNavigator.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <exception>

namespace {
struct ButtonText {
    const char *caption;
    const char *hint;
};
// The order must match TNavigateBtn, because the constructor uses one index for the text, the kind
// and the slot in m_buttons: index 5 is "Delete" here and nbDelete there.
constexpr ButtonText kTexts[NavigateBtnCount] = {
    {"First", "First record"},   {"Prior", "Prior record"},   {"Next", "Next record"}, {"Last", "Last record"},
    {"Insert", "Insert record"}, {"Delete", "Delete record"}, {"Edit", "Edit record"}, {"Post", "Post edit"},
    {"Cancel", "Cancel edit"},   {"Refresh", "Refresh data"},
};

bool Editing(const TDataSet *ds) {
    return ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
}
} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < NavigateBtnCount; ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromLatin1(kTexts[i].caption));
        b->setToolTip(QString::fromLatin1(kTexts[i].hint));
        // Without a focus policy a click leaves the keyboard in the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        const auto kind = TNavigateBtn(i);
        connect(b, &QToolButton::clicked, this, [this, kind] { ButtonPressed(kind); });
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    UpdateButtons();
}

// Takes the observer off, since its lambda holds this bar; the dataset must still exist here.
TDBNavigator::~TDBNavigator() { SetDataSet(nullptr); }

void TDBNavigator::SetDataSet(TDataSet *dataSet) {
    if (m_dataSet == dataSet) return;
    // The observer number belongs to the old dataset, so it is given back before the pointer
    // changes.
    if (m_dataSet) m_dataSet->RemoveObserver(m_observer);
    m_dataSet = dataSet;
    m_observer = -1;
    if (m_dataSet) m_observer = m_dataSet->AddObserver([this](TDataEvent) { UpdateButtons(); });
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons) {
    for (auto *b : m_buttons) b->setVisible(false);
    for (auto kind : buttons) SetButtonVisible(kind, true);
}

void TDBNavigator::SetButtonVisible(TNavigateBtn button, bool visible) { Button(button)->setVisible(visible); }

// Asks isHidden, not isVisible, so the answer holds even while the bar itself is not on screen.
bool TDBNavigator::IsButtonVisible(TNavigateBtn button) const { return !Button(button)->isHidden(); }

void TDBNavigator::UpdateButtons() {
    const bool active = m_dataSet && m_dataSet->Active();
    const bool editing = active && Editing(m_dataSet);
    // From the position, not Bof/Eof: observers hear of a scroll before the
    // dataset has settled those flags.
    const bool up = active && m_dataSet->RecNo() > 1;
    // On record 1 of 5 only moving down is enabled, on record 5 of 5 only moving up.
    const bool down = active && m_dataSet->RecNo() < m_dataSet->RecordCount();
    auto set = [this](TNavigateBtn b, bool on) { Button(b)->setEnabled(on); };
    set(TNavigateBtn::nbFirst, up);
    set(TNavigateBtn::nbPrior, up);
    set(TNavigateBtn::nbNext, down);
    set(TNavigateBtn::nbLast, down);
    set(TNavigateBtn::nbInsert, active);
    set(TNavigateBtn::nbDelete, active && !m_dataSet->IsEmpty());
    set(TNavigateBtn::nbEdit, active && !editing);
    set(TNavigateBtn::nbPost, editing);
    set(TNavigateBtn::nbCancel, editing);
    set(TNavigateBtn::nbRefresh, active);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    if (!m_dataSet || !m_dataSet->Active()) return;
    TDataSet &ds = *m_dataSet;
    switch (button) {
    case TNavigateBtn::nbFirst: ds.First(); break;
    case TNavigateBtn::nbPrior: ds.Prior(); break;
    case TNavigateBtn::nbNext: ds.Next(); break;
    case TNavigateBtn::nbLast: ds.Last(); break;
    case TNavigateBtn::nbInsert: ds.Insert(); break;
    case TNavigateBtn::nbDelete:
        // An empty dataset skips the question as well as the deletion.
        if (ds.IsEmpty()) break;
        if (!ConfirmDelete || ui::Confirm(QStringLiteral("Delete record?"))) ds.Delete();
        break;
    case TNavigateBtn::nbEdit: ds.Edit(); break;
    case TNavigateBtn::nbPost: ds.Post(); break;
    case TNavigateBtn::nbCancel: ds.Cancel(); break;
    case TNavigateBtn::nbRefresh: ds.Refresh(); break;
    }
    // Sent also when a deletion was declined or had nothing to delete, but not when the dataset
    // call threw.
    emit clicked(button);
}

void TDBNavigator::ButtonPressed(TNavigateBtn button) {
    // A failed post or delete must not unwind through the event loop.
    try {
        BtnClick(button);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromUtf8(e.what()));
    }
}
