#pragma once
// The cash declaration of the end-of-shift screen: up to three currency
// groups of twelve denominations, each with its count, the line amounts, the
// groups' subtotals and the declared total, and the numeric pad of touch
// counters that types into the count that has the focus. The figures are the
// declaration's (TEosDeclaration); the panel shows them and takes the counts.
#include "closing/EosDeclaration.h"
#include "closing/XReading.h"

#include <QWidget>
#include <array>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

// The declaration as the X reading prints it: the rows shown of each group
// with their counts and amounts, the groups' subtotals in local money and
// the declared total.
TCashDeclaration CashDeclarationOf(const TEosDeclaration &declaration);

class TEosDeclarationPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Groups = TEosDeclaration::Groups;
    static constexpr int Rows = TEosDeclaration::Rows;

    // multiCurrency: the groups are headed and one is open at a time;
    // otherwise the local group alone fills the panel. currencyKeys: the
    // stored shortcuts (0: none) that open the groups, the tender's keys of
    // the four currencies.
    TEosDeclarationPanel(TEosDeclaration declaration, bool multiCurrency, const std::array<int, 4> &currencyKeys,
                         QWidget *parent = nullptr);

    const TEosDeclaration &Declaration() const { return m_declaration; }

    // Groups and rows are numbered from 1.
    QLineEdit *CountEdit(int group, int row) const { return m_rows[Index(group, row)].count; }
    QLabel *RowCaption(int group, int row) const { return m_rows[Index(group, row)].caption; }
    QLabel *RowAmount(int group, int row) const { return m_rows[Index(group, row)].amount; }

    // The arrangement when the screen shows: the foreign groups' shortcuts
    // and group 1 opened.
    void SetupCurrencyPanels();
    // Opens the group: its rows take the panel and its first count the focus.
    void OpenGroup(int group);
    bool GroupOpen(int group) const;
    // A count typed: the row's amount, then the sums.
    void SpinEdit1Change(int group, int row);
    void RecalcDeclarationTotals();

    // The pad: a key goes down, and once the timer has let it up it types
    // into the focused count.
    void numPadClick(QToolButton *key);
    void timer_KeyCalculatorTimer();
    // Enter in a count: the next count of its group that shows, its count
    // ready to be typed over; after the group's last count the screen's
    // next step (LastCountEntered).
    void NextCount(QLineEdit *count);

    QFrame *PanelD = nullptr;                     // the groups
    QFrame *Panel1 = nullptr;                     // the total line
    QLabel *LabelTotal = nullptr;                 // "TOTAL :"
    QLabel *LabelD = nullptr;                     // the declared total
    std::array<QFrame *, Groups> PanelNote{};     // group headers
    std::array<QLabel *, Groups> LabelNote{};     // headings
    std::array<QLabel *, Groups> LabelSubTotal{}; // subtotals in local money
    std::array<QLabel *, Groups> LabelShortCut{}; // the header's key
    std::array<QLabel *, Groups> LabelMessage{};  // why a group counts nothing
    std::array<QWidget *, Groups> PanelRows{};    // the rows of each group
    std::array<QAction *, Groups> acPymtMultiCurrency{};

    QFrame *panel_TS_Numpad = nullptr;
    std::array<QToolButton *, 10> imgTS_key{};
    QToolButton *imgTS_keyDot = nullptr, *imgTS_KeyClear = nullptr;
    QTimer *timer_KeyCalculator = nullptr;

signals:
    // Enter in the open group's last count: the counting is done.
    void LastCountEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRowWidgets {
        QLabel *caption = nullptr;
        QLabel *x = nullptr;
        QLineEdit *count = nullptr;
        QLabel *amount = nullptr;
    };
    static size_t Index(int group, int row);
    void BuildGroup(int group);
    void BuildPad();
    QToolButton *PadKey(const QString &name, const QString &text, const QString &hint);
    void ShowRows();
    // The count that has the focus, looked for in group 1, then in each
    // foreign group whose header shows.
    QLineEdit *FocusedCount() const;
    void Step(QLineEdit *count, int by);

    TEosDeclaration m_declaration;
    bool m_multiCurrency;
    std::array<int, 4> m_currencyKeys;
    std::array<TRowWidgets, size_t(Groups *Rows)> m_rows{};
    std::array<bool, Groups> m_headerShown{};
    int m_openGroup = 1;
    QToolButton *m_pressed = nullptr;
};
