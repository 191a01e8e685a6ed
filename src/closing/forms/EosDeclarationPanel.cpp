/*
 * Lets a cashier count notes and coins by currency group and shows the line amounts, subtotals and
 * declared total that TEosDeclaration works out. Every change to a count, whether typed, stepped
 * with the arrow keys or entered on the pad, ends in the field's textChanged signal. That runs
 * SpinEdit1Change, which stores the text in m_declaration and redraws the figures from it. The
 * constructor builds all widgets once; later calls only show, hide or refill them.
 * SetupCurrencyPanels has to run before a foreign group can open, because it fills m_headerShown,
 * which OpenGroup, FocusedCount and the shortcut actions consult.
 */
#include "closing/forms/EosDeclarationPanel.h"

#include "payment/MultiCurrencyTender.h"
#include "platform/Latin1.h"
#include "platform/forms/FormRoutines.h"
#include "platform/ui/UiService.h"
#include "shell/ScreenFunctionKeys.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Copies one group into the plain form used for printing. A group that is not shown returns at
// once with only its flag set, so its heading, rows and subtotal keep their defaults. Hidden rows
// are skipped, so a position in g.rows is not the row number: with rows 1 and 3 shown, row 3 is
// the second entry.
TDeclarationGroup GroupOf(const TEosDeclaration &d, int group) {
    TDeclarationGroup g;
    g.shown = d.GroupShown(group);
    if (!g.shown) return g;
    g.heading = d.Heading(group);
    for (int row = 1; row <= TEosDeclaration::Rows; ++row) {
        if (!d.RowShown(group, row)) continue;
        g.rows.push_back(
            TDeclarationRow{d.RowDesc(group, row), double(d.Count(group, row)), d.LineValue(group, row).ToDouble()});
    }
    // The subtotal comes from the declaration itself rather than from adding the doubles above, so
    // no rounding of those builds up in it.
    g.subtotal = d.GroupSubtotal(group).ToDouble();
    return g;
}

// The width a count field needs to show the longest count whole: the
// layout would otherwise squeeze it and leave a counted drawer half hidden.
int SevenDigitWidth(const QLineEdit &count) {
    QStyleOptionFrame option;
    option.initFrom(&count);
    // initFrom fills in the general widget state but not the frame width, which has to be set here
    // for the style to add the right border below.
    option.lineWidth = count.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &count);
    // QLineEdit keeps a margin of 2 on each side of its text and a pixel
    // for the cursor.
    const int text = count.fontMetrics().horizontalAdvance(QString(7, QLatin1Char('9'))) + 2 * 2 + 1;
    // The style adds its own frame to the text size. With a digit 8 pixels wide, the text part is
    // 7 * 8 + 4 + 1 = 61 pixels, and the result is that plus whatever the current style needs
    // around it.
    return count.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, count.sizeHint().height()), &count)
        .width();
}

} // namespace

// The group numbers are fixed here: 1 is the local money, 2 and 3 the foreign currencies. Amounts
// become doubles only in this copy; the declaration keeps its own values.
TCashDeclaration CashDeclarationOf(const TEosDeclaration &declaration) {
    TCashDeclaration c;
    c.local = GroupOf(declaration, 1);
    c.foreign1 = GroupOf(declaration, 2);
    c.foreign2 = GroupOf(declaration, 3);
    c.declared = declaration.DeclaredTotal().ToDouble();
    return c;
}

// Maps a group and row, both counted from 1, to a place in the flat m_rows array. With twelve rows
// to a group, group 2 row 3 gives 12 + 2 = 14. Anything outside the ranges throws instead of
// reaching a neighbouring group's row, since group 1 row 13 would otherwise land on group 2 row 1.
size_t TEosDeclarationPanel::Index(int group, int row) {
    if (group < 1 || group > Groups || row < 1 || row > Rows) throw std::out_of_range("cash declaration row");
    return size_t((group - 1) * Rows + row - 1);
}

TEosDeclarationPanel::TEosDeclarationPanel(TEosDeclaration declaration, bool multiCurrency,
                                           const std::array<int, 4> &currencyKeys, QWidget *parent)
    : QWidget(parent), m_declaration(std::move(declaration)), m_multiCurrency(multiCurrency),
      m_currencyKeys(currencyKeys) {
    setObjectName(S("pnlDeclaration"));
    // PanelD must exist before BuildGroup runs, as that parents its headers, messages and rows to
    // it. Each group then adds three stacked parts to the layout: header, message and rows.
    PanelD = MakeRaisedPanel(this, S("PanelD"));
    auto *groups = new QVBoxLayout(PanelD);
    groups->setSpacing(2);
    for (int group = 1; group <= Groups; ++group) {
        BuildGroup(group);
        groups->addWidget(PanelNote[size_t(group - 1)]);
        groups->addWidget(LabelMessage[size_t(group - 1)]);
        groups->addWidget(PanelRows[size_t(group - 1)]);
    }
    groups->addStretch(1);

    Panel1 = MakeRaisedPanel(this, S("Panel1"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    LabelTotal = MakeBoldLabel(Panel1, S("LabelTotal"), S("TOTAL :"));
    LabelTotal->setFont(bold);
    LabelD = MakeBoldLabel(Panel1, S("LabelD"), m_declaration.DeclaredTotalText());
    LabelD->setFont(bold);
    LabelD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *total = new QHBoxLayout(Panel1);
    total->addWidget(LabelTotal);
    total->addWidget(LabelD, 1);

    // Creates panel_TS_Numpad, so it has to come before the root layout takes that panel in.
    BuildPad();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(PanelD, 1);
    root->addWidget(Panel1);
    root->addWidget(panel_TS_Numpad, 0, Qt::AlignHCenter);

    // The local group is there when it has notes, and in multi-currency mode
    // always, as the foreign groups are reached through its panel.
    PanelD->setVisible(m_multiCurrency || m_declaration.GroupShown(1));
    // The rows get their visibility first because OpenGroup gives the focus to a count only when
    // it would be visible. At this point m_headerShown is still all false, which does not matter
    // for group 1, as OpenGroup never asks for its header.
    ShowRows();
    OpenGroup(1);
    RecalcDeclarationTotals();
}

// Creates the header, message line, row widgets and shortcut action of one group. It is called
// once per group from the constructor; calling it again would replace the stored pointers while
// the old widgets stayed in PanelD. Headers and messages start hidden, and only
// SetupCurrencyPanels shows them.
void TEosDeclarationPanel::BuildGroup(int group) {
    const size_t g = size_t(group - 1);
    QFrame *header = PanelNote[g] = MakeRaisedPanel(PanelD, S("PanelNote%1").arg(group));
    header->setCursor(Qt::PointingHandCursor);
    LabelNote[g] = MakeBoldLabel(header, S("LabelNote%1").arg(group), QString());
    LabelSubTotal[g] = MakeBoldLabel(header, S("LabelSubTotal%1").arg(group), QString());
    LabelSubTotal[g]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelShortCut[g] = new QLabel(header);
    LabelShortCut[g]->setObjectName(S("LabelShortCut%1").arg(group));
    auto *line = new QHBoxLayout(header);
    line->addWidget(LabelShortCut[g]);
    line->addWidget(LabelNote[g], 1);
    line->addWidget(LabelSubTotal[g]);
    // A click anywhere on the header, its labels included, opens the group.
    for (QWidget *w : {static_cast<QWidget *>(header), static_cast<QWidget *>(LabelNote[g]),
                       static_cast<QWidget *>(LabelSubTotal[g]), static_cast<QWidget *>(LabelShortCut[g])})
        w->installEventFilter(this);
    header->setVisible(false);

    LabelMessage[g] = new QLabel(PanelD);
    LabelMessage[g]->setObjectName(S("LabelMessage%1").arg(group));
    LabelMessage[g]->setStyleSheet(S("color: #b00000"));
    LabelMessage[g]->setVisible(false);

    QWidget *rows = PanelRows[g] = new QWidget(PanelD);
    rows->setObjectName(S("PanelRows%1").arg(group));
    auto *grid = new QGridLayout(rows);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setVerticalSpacing(2);
    for (int row = 1; row <= Rows; ++row) {
        TRowWidgets &w = m_rows[Index(group, row)];
        // The count fields are numbered on through the groups, while the labels carry group and
        // row. With twelve rows, the first count of group 2 is SpinEdit13 and its caption is
        // LabelDesc2_1.
        const int n = (group - 1) * Rows + row;
        w.caption = new QLabel(rows);
        w.caption->setObjectName(S("LabelDesc%1_%2").arg(group).arg(row));
        w.x = new QLabel(S("x"), rows);
        w.x->setObjectName(S("LabelX%1_%2").arg(group).arg(row));
        w.count = new QLineEdit(S("0"), rows);
        w.count->setObjectName(S("SpinEdit%1").arg(n));
        // The validator limits what the keyboard can enter, but it accepts an empty field as
        // unfinished input, so SpinEdit1Change also has to cope with empty text. Text set from
        // code does not pass through it, which is why Step and the pad keep their own limits.
        w.count->setValidator(new QIntValidator(0, TEosDeclaration::MaxCount, w.count));
        w.count->setMaxLength(7);
        w.count->setAlignment(Qt::AlignRight);
        w.count->setMinimumWidth(SevenDigitWidth(*w.count));
        w.count->setMaximumWidth(110);
        w.count->installEventFilter(this);
        w.amount = new QLabel(m_declaration.LineText(group, row), rows);
        w.amount->setObjectName(S("LabelAmt%1_%2").arg(group).arg(row));
        w.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.amount->setMinimumWidth(110);
        grid->addWidget(w.caption, row - 1, 0);
        grid->addWidget(w.x, row - 1, 1);
        grid->addWidget(w.count, row - 1, 2);
        grid->addWidget(w.amount, row - 1, 3);
        connect(w.count, &QLineEdit::textChanged, this,
                [this, group, row] { ui::RunReportingFailures([&] { SpinEdit1Change(group, row); }); });
    }
    grid->setColumnStretch(0, 1);

    // The action names are counted from 0, unlike the groups, hence group - 1.
    QAction *action = acPymtMultiCurrency[g] = new QAction(payment::MultiCurrencyActionName(group - 1), this);
    action->setObjectName(S("acPymtMultiCurrency%1").arg(group));
    action->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the panel and not to the header, so its key works even while the
    // header is hidden. The check on m_headerShown stops it from opening a group that is not on
    // offer.
    connect(action, &QAction::triggered, this, [this, group] {
        if (m_headerShown[size_t(group - 1)]) OpenGroup(group);
    });
    addAction(action);
}

// The hint is more than a tooltip: timer_KeyCalculatorTimer reads its first character as the
// character to type. A changed or translated hint would therefore change what the key enters. The
// clear key is the exception, being recognised by its pointer.
QToolButton *TEosDeclarationPanel::PadKey(const QString &name, const QString &text, const QString &hint) {
    auto *key = new QToolButton(panel_TS_Numpad);
    key->setObjectName(name);
    key->setText(text);
    key->setToolTip(hint);
    // The count keeps the focus while the pad types into it.
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumSize(56, 44);
    connect(key, &QToolButton::clicked, this, [this, key] { numPadClick(key); });
    return key;
}

void TEosDeclarationPanel::BuildPad() {
    panel_TS_Numpad = MakeRaisedPanel(this, S("panel_TS_Numpad"));
    auto *grid = new QGridLayout(panel_TS_Numpad);
    // Places the digits as on a calculator, with 7, 8 and 9 on top. Digit 1 goes to row 2 - 0 / 3
    // = 2, column 0, and digit 9 to row 2 - 8 / 3 = 0, column 2. Row 3 below holds 0, the dot and
    // clear.
    for (int digit = 1; digit <= 9; ++digit)
        grid->addWidget(imgTS_key[size_t(digit)] =
                            PadKey(S("imgTS_key%1").arg(digit), QString::number(digit), QString::number(digit)),
                        2 - (digit - 1) / 3, (digit - 1) % 3);
    grid->addWidget(imgTS_key[0] = PadKey(S("imgTS_key0"), S("0"), S("0")), 3, 0);
    grid->addWidget(imgTS_keyDot = PadKey(S("imgTS_keyDot"), S("."), S(".")), 3, 1);
    grid->addWidget(imgTS_KeyClear = PadKey(S("imgTS_KeyClear"), S("C"), S("Clear")), 3, 2);
    // The pad starts hidden, and no method of this class shows it.
    panel_TS_Numpad->setVisible(false);

    timer_KeyCalculator = new QTimer(this);
    timer_KeyCalculator->setObjectName(S("timer_KeyCalculator"));
    // The timer fires once for each start, 100 ms after the last one, and that is when the key is
    // let up and its character typed.
    timer_KeyCalculator->setSingleShot(true);
    timer_KeyCalculator->setInterval(100);
    connect(timer_KeyCalculator, &QTimer::timeout, this,
            [this] { ui::RunReportingFailures([this] { timer_KeyCalculatorTimer(); }); });
}

// Sets the visibility of all four widgets of a row together, so no stray x or amount stays behind
// in the grid. A row needs both its group and itself to be shown. Whether it can really be seen
// also depends on PanelRows, which OpenGroup switches.
void TEosDeclarationPanel::ShowRows() {
    for (int group = 1; group <= Groups; ++group)
        for (int row = 1; row <= Rows; ++row) {
            const TRowWidgets &w = m_rows[Index(group, row)];
            const bool shown = m_declaration.GroupShown(group) && m_declaration.RowShown(group, row);
            w.caption->setText(shown ? m_declaration.RowDesc(group, row) : QString());
            w.caption->setToolTip(shown ? m_declaration.UnitText(group, row) : QString());
            for (QWidget *part : {static_cast<QWidget *>(w.caption), static_cast<QWidget *>(w.x),
                                  static_cast<QWidget *>(w.count), static_cast<QWidget *>(w.amount)})
                part->setVisible(shown);
        }
}

// Without multi-currency mode there are no headers, and clearing m_headerShown also turns off the
// shortcut actions and keeps FocusedCount to group 1. Otherwise the header of group 1 shows in
// every case, and a foreign one only if the declaration shows its group.
void TEosDeclarationPanel::SetupCurrencyPanels() {
    if (!m_multiCurrency) {
        for (QFrame *header : PanelNote) header->setVisible(false);
        m_headerShown = {};
        OpenGroup(1);
        return;
    }
    const std::array<int, 4> &keys = m_currencyKeys;
    for (int group = 1; group <= Groups; ++group) {
        const size_t g = size_t(group - 1);
        const bool shown = group == 1 || m_declaration.GroupShown(group);
        // Has to be set before OpenGroup is called below, which reads it for the foreign groups.
        m_headerShown[g] = shown;
        PanelNote[g]->setVisible(shown);
        const TShortcut key = DecodeShortcut(keys[g]);
        // An empty stored key clears the shortcut, so a key set by an earlier call does not
        // linger.
        acPymtMultiCurrency[g]->setShortcut(key.IsEmpty() ? QKeySequence() : QKeySequence(key.Combined()));
        LabelShortCut[g]->setText(ShortcutText(keys[g]));
        const QString message = m_declaration.GroupMessage(group);
        LabelMessage[g]->setText(message);
        LabelMessage[g]->setVisible(shown && !message.isEmpty());
    }
    RecalcDeclarationTotals();
    OpenGroup(1);
}

// Shows the rows of one group and hides the others. A foreign group whose header is not shown
// would leave every group closed, so the shortcut action checks the header first, and a hidden
// header cannot be clicked.
void TEosDeclarationPanel::OpenGroup(int group) {
    m_openGroup = group;
    for (int g = 1; g <= Groups; ++g) {
        // Outside multi-currency mode only the local group is ever open.
        const bool open = g == group && (g == 1 || m_headerShown[size_t(g - 1)]);
        PanelRows[size_t(g - 1)]->setVisible(open);
    }
    // isVisibleTo asks whether the count would show once the panel does, so this also works from
    // the constructor, before anything is on screen. If row 1 of the group is hidden, the focus
    // stays where it was.
    QLineEdit *first = m_rows[Index(group, 1)].count;
    if (first->isVisibleTo(this) && PanelRows[size_t(group - 1)]->isVisibleTo(this)) first->setFocus();
}

bool TEosDeclarationPanel::GroupOpen(int group) const { return PanelRows[size_t(group - 1)]->isVisibleTo(this); }

// Stores the text first, since the amount and totals are read back from the declaration. A refusal
// is reported last, so the figures behind the message are already up to date.
void TEosDeclarationPanel::SpinEdit1Change(int group, int row) {
    const TRowWidgets &w = m_rows[Index(group, row)];
    const QString refusal = m_declaration.SetCountText(group, row, w.count->text());
    w.amount->setText(m_declaration.LineText(group, row));
    RecalcDeclarationTotals();
    if (!refusal.isEmpty()) ui::ShowError(refusal);
}

// Rewrites every heading, amount and subtotal from the declaration and adds nothing up itself. It
// touches labels only, never the count fields, so it cannot set off another textChanged. Subtotals
// stay blank outside multi-currency mode, where the declared total stands alone.
void TEosDeclarationPanel::RecalcDeclarationTotals() {
    for (int group = 1; group <= Groups; ++group) {
        const size_t g = size_t(group - 1);
        LabelNote[g]->setText(m_declaration.Heading(group));
        LabelSubTotal[g]->setText(m_multiCurrency && (group == 1 || m_declaration.GroupShown(group))
                                      ? m_declaration.GroupSubtotalText(group)
                                      : QString());
        for (int row = 1; row <= Rows; ++row)
            m_rows[Index(group, row)].amount->setText(m_declaration.LineText(group, row));
    }
    LabelD->setText(m_declaration.DeclaredTotalText());
}

// ---------------------------------------------------------------- the pad

void TEosDeclarationPanel::numPadClick(QToolButton *key) {
    // A second key inside the moment of the first: the first acts now, so
    // no key is lost and none stays down.
    if (m_pressed && m_pressed != key) timer_KeyCalculatorTimer();
    // The key is only remembered here; the count changes when the timer fires. Starting the timer
    // again restarts its 100 ms.
    m_pressed = key;
    if (key) key->setDown(true);
    timer_KeyCalculator->start();
}

// Returns null when the focus is elsewhere, and the pad key then types nothing. The pad's keys
// never take the focus, so a click on one leaves the count as the window's focus widget.
QLineEdit *TEosDeclarationPanel::FocusedCount() const {
    const QWidget *focused = window()->focusWidget();
    if (!focused) return nullptr;
    for (int group = 1; group <= Groups; ++group) {
        if (group > 1 && !m_headerShown[size_t(group - 1)]) continue;
        for (int row = 1; row <= Rows; ++row)
            if (m_rows[Index(group, row)].count == focused) return m_rows[Index(group, row)].count;
    }
    return nullptr;
}

void TEosDeclarationPanel::timer_KeyCalculatorTimer() {
    timer_KeyCalculator->stop();
    QToolButton *key = m_pressed;
    // Cleared before anything else, so that a later call finds no key and does not type the same
    // one twice.
    m_pressed = nullptr;
    if (!key) return;
    key->setDown(false);
    QLineEdit *count = FocusedCount();
    if (!count || !count->isEnabled()) return;
    const QChar typed =
        key == imgTS_KeyClear ? QLatin1Char('C') : (key->toolTip().isEmpty() ? QChar() : key->toolTip().at(0));
    const QString text = EosPadKey(count->text(), count->hasSelectedText(), typed);
    // The pad keeps to the counts the keyboard may type.
    if (text == count->text() || text.size() > count->maxLength()) return;
    // Setting the text raises textChanged, which stores the count and updates the totals. The
    // cursor then goes to the end, so a following key adds to the count.
    count->setText(text);
    count->end(false);
}

// ---------------------------------------------------------------- keys

void TEosDeclarationPanel::Step(QLineEdit *count, int by) {
    if (count->isReadOnly() || !count->isEnabled()) return;
    const qlonglong now = count->text().trimmed().toLongLong();
    const qlonglong next = std::clamp<qlonglong>(now + by, 0, TEosDeclaration::MaxCount);
    count->setText(QString::number(next));
    count->selectAll();
}

// Looks up which row the field belongs to, then takes the next row of the same group that is
// visible and enabled. With rows 1 and 3 shown, Enter in row 1 goes to row 3, and Enter in row 3
// emits LastCountEntered. It never moves on to another group, and a field that is not in the table
// is ignored.
void TEosDeclarationPanel::NextCount(QLineEdit *count) {
    for (int group = 1; group <= Groups; ++group)
        for (int row = 1; row <= Rows; ++row) {
            if (m_rows[Index(group, row)].count != count) continue;
            for (int next = row + 1; next <= Rows; ++next) {
                QLineEdit *to = m_rows[Index(group, next)].count;
                if (to->isVisibleTo(this) && to->isEnabled()) {
                    // As Tab would: the count comes selected, its 0 typed over.
                    to->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            emit LastCountEntered();
            return;
        }
}

// Serves the headers, their labels and the count fields, which all have this filter installed.
// Returning true ends the event there: the arrows do not reach the line edit, and Enter does not
// travel on to a dialog, where it could press a default button.
bool TEosDeclarationPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int group = 1; group <= Groups; ++group) {
            const size_t g = size_t(group - 1);
            if (watched == PanelNote[g] || watched == LabelNote[g] || watched == LabelSubTotal[g] ||
                watched == LabelShortCut[g]) {
                OpenGroup(group);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *count = qobject_cast<QLineEdit *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (count && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            Step(count, key == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (count && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            NextCount(count);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
