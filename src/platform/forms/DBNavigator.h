#pragma once
// A bar of record buttons bound to a dataset: moving, inserting, deleting,
// editing, posting, cancelling and refreshing. Buttons are enabled from the
// dataset's state and position and follow it as it changes.
#include "platform/data/DataSet.h"

#include <QWidget>
#include <array>

class QToolButton;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int NavigateBtnCount = 10;

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;

    // The dataset must outlive the bar or be detached with SetDataSet(nullptr).
    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_dataSet; }

    // All buttons show at first.
    void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
    void SetButtonVisible(TNavigateBtn button, bool visible);
    bool IsButtonVisible(TNavigateBtn button) const;
    QToolButton *Button(TNavigateBtn button) const { return m_buttons[size_t(button)]; }

    // Asks "Delete record?" before deleting (on by default).
    bool ConfirmDelete = true;

    // Does what the button does, whether or not it shows or is enabled;
    // nothing when no open dataset is bound. Dataset errors reach the caller.
    void BtnClick(TNavigateBtn button);
    // Enables the buttons from the dataset's state.
    void UpdateButtons();

signals:
    void clicked(TNavigateBtn button);

private:
    void ButtonPressed(TNavigateBtn button);

    TDataSet *m_dataSet = nullptr;
    int m_observer = -1;
    std::array<QToolButton *, NavigateBtnCount> m_buttons{};
};
