// The touch layout's function keys from the key map and its keypad. A key
// shows pressed for one short period before it acts, so the cashier sees
// which key was taken.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "payment/TenderTouchKeys.h"
#include "platform/ui/UiService.h"
#include "screen/TouchKeyMap.h"
#include "platform/forms/KeyCaption.h"
#include "platform/forms/TouchDialog.h"
#include "shell/u_SysUtil.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Minimum height of each key panel, and the exact height of a B row and of the keys in it, so a B
// key fills its row from top to bottom.
constexpr int kKeyHeight = 56;
const QColor kPressedLook(0xDC, 0xDC, 0xDC);

QString Two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// The panel is returned without a parent, so the caller must add it to a layout or call setParent
// to give it an owner; the label, handed back through the reference, belongs to the panel. The
// explicit hide keeps the key out of sight even when its parent is shown, until VisibleKeyMap
// shows it.
QFrame *MakeKeyPanel(const QString &panelName, const QString &labelName, QLabel *&label) {
    auto *panel = new QFrame;
    panel->setObjectName(panelName);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setMinimumHeight(kKeyHeight);
    auto *lay = new QVBoxLayout(panel);
    lay->setContentsMargins(2, 2, 2, 2);
    label = new QLabel(panel);
    label->setObjectName(labelName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    lay->addWidget(label);
    panel->hide();
    return panel;
}

// Changes only the palette. The colour is painted while the widget has autoFillBackground on,
// which MakeKeyPanel sets for panels and SetPressedLook switches for labels.
void SetBackground(QWidget *w, const QColor &colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// A label at rest lets its key's colour through; pressed, it shows its own.
void SetPressedLook(QLabel *label, bool pressed) {
    // The colour goes into the palette in both states; the fill flag alone decides whether it
    // covers the panel behind.
    SetBackground(label, kPressedLook);
    label->setAutoFillBackground(pressed);
}

// The key's code is kept in the label's "Hint" property, and timer_KeyFunctionTimer reads it back
// from there as the function to run.
void ApplyKeyLook(QFrame *panel, QLabel *label, const screen::TTouchKey &key) {
    label->setProperty("Hint", key.Code);
    SetBackground(panel, QColor::fromRgb(key.Colour));
    QFont f(key.FontName);
    // Holds the size between 6 and 72 points, so 0 becomes 6 and 100 becomes 72. Qt does not
    // accept a point size of zero or less.
    f.setPointSize(qBound(6, key.FontSize, 72));
    f.setBold(key.Bold);
    SetKeyCaption(label, key.Caption, f);
    // Starts from the label's present palette, so the pressed background set by SetPressedLook
    // survives the change of text colour.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(key.FontColour));
    label->setPalette(p);
}

// A key with a hint appends that text to the entry field, so X types "*". A key with an empty hint
// is told apart by its name in timer_KeyCalculatorTimer, so a name changed here must be changed
// there too.
struct TPadKey {
    const char *name, *caption, *hint;
};
// Laid out as a cash register's keys, four to a row.
const TPadKey kPadKeys[] = {
    {"imgTS_key7", "7", "7"}, {"imgTS_key8", "8", "8"},   {"imgTS_key9", "9", "9"},  {"imgTS_keyClear", "C", ""},
    {"imgTS_key4", "4", "4"}, {"imgTS_key5", "5", "5"},   {"imgTS_key6", "6", "6"},  {"imgTS_keyDel", "DEL", ""},
    {"imgTS_key1", "1", "1"}, {"imgTS_key2", "2", "2"},   {"imgTS_key3", "3", "3"},  {"imgTS_keyX", "X", "*"},
    {"imgTS_key0", "0", "0"}, {"imgTS_keyDot", ".", "."}, {"imgTS_keyFn", "Fn", ""}, {"imgTS_keyEnter", "ENTER", ""},
};

} // namespace

// Builds the keys blank and hidden; VisibleKeyMap later gives them captions, colours and codes, so
// this must run first. The returned box has no parent, and the caller has to place it.
QWidget *TFrmKELV::BuildTouchFunctionKeys() {
    auto *box = new QWidget;
    box->setObjectName(S("panel_TS_FuncR"));
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    auto *functions = new QPushButton(S("Functions"));
    functions->setObjectName(S("panel_TS_FuncR_Top"));
    imgTS_Keyboard = new QPushButton(S("Keyboard"));
    imgTS_Keyboard->setObjectName(S("imgTS_Keyboard"));
    imgTS_Logout = new QPushButton(S("Log Off"));
    imgTS_Logout->setObjectName(S("imgTS_Logout"));
    for (QPushButton *b : {functions, imgTS_Keyboard, imgTS_Logout}) {
        // Without a focus policy of its own the button leaves the keyboard focus where it was when
        // it is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        top->addWidget(b);
    }
    // panel_TS_FuncB is created further down; the lambda reads the member only at a click, after
    // it has been set.
    connect(functions, &QPushButton::clicked, this,
            [this] { panel_TS_FuncB->setVisible(!panel_TS_FuncB->isVisible()); });
    connect(imgTS_Keyboard, &QPushButton::clicked, this, [] { StartOnScreenKeyboard(); });
    connect(imgTS_Logout, &QPushButton::clicked, this, [this] { RunAction(S("Log Off")); });
    lay->addLayout(top);

    auto *pad = new QGridLayout;
    int i = 0;
    for (const TPadKey &k : kPadKeys) {
        auto *b = new QPushButton(S(k.caption));
        b->setObjectName(S(k.name));
        b->setProperty("Hint", S(k.hint));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(48);
        // Row and column come from the running index: key "6" is index 6, which gives row 1,
        // column 2, both counted from zero.
        pad->addWidget(b, i / 4, i % 4);
        ++i;
        connect(b, &QPushButton::clicked, this, [this, b] { numPadClick(b); });
    }
    lay->addLayout(pad);

    // The A keys: two pages of fourteen over the keypad's place, shown by Fn.
    panel_TS_FuncB = new QWidget;
    panel_TS_FuncB->setObjectName(S("panel_TS_FuncB"));
    auto *aLay = new QVBoxLayout(panel_TS_FuncB);
    aLay->setContentsMargins(0, 0, 0, 0);
    QWidget *pages[2];
    for (int p = 0; p < 2; ++p) {
        pages[p] = new QWidget;
        pages[p]->setObjectName(S("panel_TS_FuncKeyA_Pg%1").arg(p + 1));
        auto *grid = new QGridLayout(pages[p]);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < screen::kTouchAKeysPerPage; ++k) {
            // Indexes run on across the pages while names count from 01: with fourteen keys to a
            // page, the first key of the second page is index 14 and is named A15.
            const int n = p * screen::kTouchAKeysPerPage + k;
            QFrame *panel = MakeKeyPanel(S("panel_TS_KeyMap_A") + Two(n + 1), S("lbl_TS_KeyMap_A") + Two(n + 1),
                                         lbl_TS_KeyMap_A[n]);
            panel_TS_KeyMap_A[n] = panel;
            // A QLabel has no clicked signal, so its mouse events have to be caught by this form's
            // event filter.
            lbl_TS_KeyMap_A[n]->installEventFilter(this);
            grid->addWidget(panel, k / 2, k % 2);
        }
        aLay->addWidget(pages[p]);
    }
    panel_TS_FuncKeyA_Pg1 = pages[0];
    panel_TS_FuncKeyA_Pg2 = pages[1];
    auto *turn = new QHBoxLayout;
    auto *back = new QPushButton(S("<"));
    back->setObjectName(S("panel_TS_FuncKeyA_Back"));
    auto *next = new QPushButton(S(">"));
    next->setObjectName(S("panel_TS_FuncKeyA_Next"));
    for (QPushButton *b : {back, next}) {
        b->setFocusPolicy(Qt::NoFocus);
        turn->addWidget(b);
    }
    connect(back, &QPushButton::clicked, this, [this] { ShowKeyPageA(1); });
    connect(next, &QPushButton::clicked, this, [this] { ShowKeyPageA(2); });
    aLay->addLayout(turn);
    ShowKeyPageA(1);
    panel_TS_FuncB->hide();
    lay->addWidget(panel_TS_FuncB);

    // The B keys: six rows, each key placed by how many the row holds.
    for (int r = 0; r < screen::kTouchBRows; ++r) {
        auto *row = new QFrame;
        row->setObjectName(S("panel_TS_KeyMap_B") + Two(r + 1));
        // The row has no layout; its size is fixed here and VisibleKeyMap sets the position of
        // each key inside it.
        row->setFixedSize(screen::kTouchBRowWidth, kKeyHeight);
        panel_TS_KeyMap_Row[r] = row;
        for (int k = 0; k < 3; ++k) {
            const int n = r * 3 + k;
            QFrame *panel = MakeKeyPanel(S("panel_TS_KeyMap_B_") + Two(n + 1), S("lbl_TS_KeyMap_B_") + Two(n + 1),
                                         lbl_TS_KeyMap_B[n]);
            // The row becomes the owner of the key. Index and name differ by one here as well: the
            // second key of the third row is index 7, named 08.
            panel->setParent(row);
            panel_TS_KeyMap_B[n] = panel;
            lbl_TS_KeyMap_B[n]->installEventFilter(this);
        }
        row->hide();
        lay->addWidget(row);
    }

    // Both timers fire once, 50 ms after a press. The press handlers return to the event loop at
    // once, which lets the pressed look be painted before the key acts.
    timer_KeyFunction = new QTimer(this);
    timer_KeyFunction->setObjectName(S("timer_KeyFunction"));
    timer_KeyFunction->setInterval(50);
    timer_KeyFunction->setSingleShot(true);
    connect(timer_KeyFunction, &QTimer::timeout, this, [this] { timer_KeyFunctionTimer(); });
    timer_KeyCalculator = new QTimer(this);
    timer_KeyCalculator->setObjectName(S("timer_KeyCalculator"));
    timer_KeyCalculator->setInterval(50);
    timer_KeyCalculator->setSingleShot(true);
    connect(timer_KeyCalculator, &QTimer::timeout, this, [this] { timer_KeyCalculatorTimer(); });
    return box;
}

// Pages count from 1, and any value other than 1 or 2 would hide both.
void TFrmKELV::ShowKeyPageA(int page) {
    panel_TS_FuncKeyA_Pg1->setVisible(page == 1);
    panel_TS_FuncKeyA_Pg2->setVisible(page == 2);
}

// Clears all keys and rows before reading the key map, so it can run again and a key no longer in
// the map disappears. The clearing comes before the m_touch test, so the key widgets must exist in
// either layout.
void TFrmKELV::VisibleKeyMap() {
    for (int i = 0; i < screen::kTouchAKeys; ++i) {
        panel_TS_KeyMap_A[i]->hide();
        SetPressedLook(lbl_TS_KeyMap_A[i], false);
    }
    for (int i = 0; i < screen::kTouchBKeys; ++i) {
        panel_TS_KeyMap_B[i]->hide();
        SetPressedLook(lbl_TS_KeyMap_B[i], false);
    }
    for (QFrame *row : panel_TS_KeyMap_Row) row->hide();
    // Only the touch layout shows the keys; the keyboard layout leaves the key
    // map alone.
    if (!m_touch) return;

    const screen::TTouchKeyLayout layout =
        screen::LoadTouchKeyLayout(SysSettings().Paths.AppPath, payment::KeyMapColour);
    for (int i = 0; i < screen::kTouchAKeys; ++i) {
        const screen::TTouchKey &key = layout.A[i];
        // Left as the reset above put it, hidden.
        if (!key.Shown) continue;
        ApplyKeyLook(panel_TS_KeyMap_A[i], lbl_TS_KeyMap_A[i], key);
        panel_TS_KeyMap_A[i]->show();
    }
    for (int r = 0; r < screen::kTouchBRows; ++r) {
        panel_TS_KeyMap_Row[r]->setProperty("Hint", layout.Rows[r].Entry);
        panel_TS_KeyMap_Row[r]->setVisible(layout.Rows[r].Shown);
    }
    for (int i = 0; i < screen::kTouchBKeys; ++i) {
        const screen::TTouchKey &key = layout.B[i];
        ApplyKeyLook(panel_TS_KeyMap_B[i], lbl_TS_KeyMap_B[i], key);
        // Left and width come from the layout and are relative to the row. A key marked as shown
        // still stays out of sight while its row is hidden.
        panel_TS_KeyMap_B[i]->setGeometry(key.Left, 0, key.Width, kKeyHeight);
        panel_TS_KeyMap_B[i]->setVisible(key.Shown);
    }
    // Comes last, so the keys are already set up when the warning appears.
    if (const QString message = layout.Message(); !message.isEmpty()) ui::ShowWarning(message);
}

// Only notes the key's object name, shows it pressed and starts the timer; the function itself
// runs in timer_KeyFunctionTimer. A null label is ignored.
void TFrmKELV::funcPadClick(QLabel *label) {
    if (!label) return;
    PressedFuncKey = label->objectName();
    SetPressedLook(label, true);
    timer_KeyFunction->start();
}

// Finds the pressed label again by its name, first among the B keys and then among the A keys, and
// does nothing if no label has that name.
void TFrmKELV::timer_KeyFunctionTimer() {
    timer_KeyFunction->stop();
    QLabel *label = nullptr;
    bool aKey = false;
    for (QLabel *l : lbl_TS_KeyMap_B)
        if (l->objectName() == PressedFuncKey) label = l;
    if (!label)
        for (QLabel *l : lbl_TS_KeyMap_A)
            if (l->objectName() == PressedFuncKey) label = l, aKey = true;
    if (!label) return;
    SetPressedLook(label, false);
    if (aKey) {
        // An A key can be pressed only while this panel is open, so the toggle closes it, and the
        // next opening starts at page 1.
        panel_TS_FuncB->setVisible(!panel_TS_FuncB->isVisible());
        ShowKeyPageA(1);
    }
    // Runs last, so the key is at rest and the panel closed before a function that may take long
    // or open a window begins.
    execFunction(label->property("Hint").toString().trimmed());
}

void TFrmKELV::numPadClick(QWidget *key) {
    if (auto *b = qobject_cast<QPushButton *>(key)) {
        for (const TPadKey &k : kPadKeys)
            if (b->objectName() == QLatin1String(k.name)) {
                PressedPadKey = b->objectName();
                // Keeps the button drawn as pressed after the finger has left it, until
                // timer_KeyCalculatorTimer releases it.
                b->setDown(true);
            }
    }
    timer_KeyCalculator->start();
}

// Carries out the pad key noted by numPadClick. Except for ENTER, each key ends with the cursor at
// the end of the entry field and the focus in it.
void TFrmKELV::timer_KeyCalculatorTimer() {
    timer_KeyCalculator->stop();
    auto *key = findChild<QPushButton *>(PressedPadKey);
    if (!key) return;
    key->setDown(false);
    const QString name = PressedPadKey;
    const QString hint = key->property("Hint").toString();
    if (name == QLatin1String("imgTS_keyEnter")) {
        // ENTER is passed on as a Return key and leaves at once, so the focus is not pulled back
        // to the entry field after whatever the entry started.
        TypedKey(Qt::Key_Return, S("\r"));
        return;
    }
    if (!hint.isEmpty()) {
        // Text is added at the end wherever the cursor stood: "12" and key 7 give "127".
        edInputValue->setText(edInputValue->text() + hint);
    } else if (name == QLatin1String("imgTS_keyDel")) {
        const QString text = edInputValue->text();
        // Drops the last character, not the one at the cursor; an empty field stays as it is.
        if (!text.isEmpty()) edInputValue->setText(text.left(text.size() - 1));
    } else if (name == QLatin1String("imgTS_keyClear")) {
        edInputValue->clear();
    } else if (name == QLatin1String("imgTS_keyFn")) {
        panel_TS_FuncB->setVisible(!panel_TS_FuncB->isVisible());
        ShowKeyPageA(1);
    }
    edInputValue->setCursorPosition(int(edInputValue->text().size()));
    edInputValue->setFocus();
}
