// The editor's widgets: the top bar, the two pages with their previews, the
// key and row panels and the function lists. What the handlers do with them
// is in dlg_TSKeyMap_Handlers.cpp.
#include "setup/forms/dlg_TSKeyMap.h"

#include "platform/forms/TouchDialog.h"
#include "platform/ini/IniFile.h"
#include "shell/KelvKeys.h"
#include "shell/forms/TouchKeyLook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using keymap::TKeySection;

namespace {

// Turns the Latin-1 literals used here for captions, object names and function codes into QString.
QString TkmS(const char *text) { return QString::fromLatin1(text); }

// The preview's sizes: section-A keys, the rows of section B and of the
// tender, and the keys in them.
constexpr int kTkmAKeyWidth = 107, kTkmAKeyHeight = 57;
// A row is higher than its keys, by 6 pixels here (74 - 68) and by 4 for the tender (56 - 52),
// which leaves some of the row's own frame uncovered.
constexpr int kTkmBRowWidth = 252, kTkmBRowHeight = 74, kTkmBKeyHeight = 68;
constexpr int kTkmPayRowWidth = 338, kTkmPayRowHeight = 56, kTkmPayKeyHeight = 52;

const int kTkmFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 60, 72};

// The list is not editable, so a colour outside the standard names has to be added as an item
// before it can be selected, as the colour picker in BuildKeyPanel does.
QComboBox *TkmColourBox(QWidget *parent, const QString &name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(keymap::StandardColourNames());
    return box;
}

// The default font comes first and is skipped when the installed families are added, so it is
// listed once and is there even when the machine lacks it. The box is editable, so it can also
// hold a family that is not installed.
QComboBox *TkmFontNameBox(QWidget *parent, const QString &name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Long family names must not widen the panel past the screen.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->addItem(keymap::kDefaultFontName);
    for (const QString &family : QFontDatabase::families())
        if (box->findText(family) < 0) box->addItem(family);
    return box;
}

QComboBox *TkmFontSizeBox(QWidget *parent, const QString &name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (int size : kTkmFontSizes) box->addItem(QString::number(size));
    // On a list that is not editable, setCurrentText selects only an item that exists.
    // kDefaultFontSize therefore has to be one of kTkmFontSizes, or the box stays on its first
    // size.
    box->setCurrentText(QString::number(keymap::kDefaultFontSize));
    return box;
}

QLabel *TkmHeader(QWidget *parent, const char *text) {
    auto *label = new QLabel(TkmS(text), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The middle part of the object names, so one builder serves all sections: "ed" + "SecB" +
// "_KeyCode" gives "edSecB_KeyCode". A section that is neither A nor B gets the payment suffix.
QString TkmSuffix(TKeySection section) {
    return section == TKeySection::A ? TkmS("SecA") : section == TKeySection::B ? TkmS("SecB") : TkmS("SecPay");
}

} // namespace

// Builds all widgets first, then connects them, and only then opens the map and shows it. Init,
// Report and ShowMap come last because they work on a form whose widgets must already exist.
TdlgTSKeyMap::TdlgTSKeyMap(const QString &home, QWidget *parent) : QDialog(parent), m_editor(home, m_disk) {
    setObjectName(TkmS("dlgTSKeyMap"));
    setWindowTitle(TkmS("Touch Screen Key Map"));
    auto *root = new QVBoxLayout(this);
    // Tight: the whole preview fits a 1024 by 768 screen.
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    BuildTopBar(root);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(TkmS("PageControl1"));
    // Both pages are added before currentChanged is connected. The first addTab makes its page
    // current and emits that signal, which would otherwise call SectionChange while the payment
    // page is still unbuilt.
    PageControl1->addTab(BuildPosPage(), TkmS("POS Screen"));
    PageControl1->addTab(BuildPaymentPage(), TkmS("Payment Screen"));
    root->addWidget(PageControl1);

    // Leaving a page leaves its selection: Apply never acts on a key the
    // page does not show.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { SectionChange(); });
    connect(imgTS_Keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    connect(imgTS_Reset, &QToolButton::clicked, this, [this] { ResetClick(); });
    connect(imgTS_Save, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(imgTS_Exit, &QToolButton::clicked, this, &QDialog::reject);

    Init();
    Report(m_editor.Open());
    ShowMap();
}

void TdlgTSKeyMap::BuildTopBar(QVBoxLayout *root) {
    auto *bar = new QHBoxLayout;
    // Takes the member pointer by reference and fills it, so the constructor can connect the
    // button afterwards. A null hint leaves the button without a tooltip.
    const auto picture = [this, bar](QToolButton *&button, const char *name, const char *text, const char *hint) {
        button = new QToolButton(this);
        button->setObjectName(TkmS(name));
        button->setText(TkmS(text));
        if (hint) button->setToolTip(TkmS(hint));
        button->setMinimumSize(72, 48);
        bar->addWidget(button);
    };
    picture(imgTS_Keyboard, "imgTS_Keyboard", "Keyboard", "Keyboard");
    bar->addStretch();
    picture(imgTS_Reset, "imgTS_Reset", "Reset", "Reset Default");
    picture(imgTS_Save, "imgTS_Save", "Save", "Save");
    picture(imgTS_Exit, "imgTS_Exit", "Exit", nullptr);
    root->addLayout(bar);
}

// Makes one preview key: a frame with a label filling it but for a 2 pixel rim. The number is
// padded to two digits for the object names, so key 7 of kind "B" becomes "panel_TS_KeyMap_B_07".
// It sets no position; whoever places the key does that.
TKeyMapPreviewKey TdlgTSKeyMap::MakePreviewKey(QWidget *parent, const char *kind, int number) {
    TKeyMapPreviewKey key;
    const QString two = QString::number(number).rightJustified(2, QLatin1Char('0'));
    key.Frame = new QFrame(parent);
    key.Frame->setObjectName(TkmS("panel_TS_KeyMap_") + TkmS(kind) + TkmS("_") + two);
    key.Frame->setAutoFillBackground(true);
    key.Face = new QLabel(key.Frame);
    key.Face->setObjectName(TkmS("lbl_TS_KeyMap_") + TkmS(kind) + TkmS("_") + two);
    key.Face->setAlignment(Qt::AlignCenter);
    key.Face->setWordWrap(true);
    key.Face->setAutoFillBackground(true);
    auto *fill = new QVBoxLayout(key.Frame);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(key.Face);
    // The label covers nearly all of the frame, so a press can land on either of them. Both get
    // the event filter and both carry the kind and number that eventFilter reads.
    key.Face->installEventFilter(this);
    key.Frame->installEventFilter(this);
    key.Frame->setProperty("kmKind", TkmS(kind));
    key.Frame->setProperty("kmNumber", number);
    key.Face->setProperty("kmKind", TkmS(kind));
    key.Face->setProperty("kmNumber", number);
    return key;
}

// Builds the two pages of section A as fixed grids in a stack, with a bar below to turn between
// them. The keys are placed by hand instead of by a layout.
QWidget *TdlgTSKeyMap::BuildSectionAPreview() {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lblSecA_Header = TkmHeader(box, "<< Section A >>");
    lay->addWidget(lblSecA_Header);
    SecAPages = new QStackedWidget(box);
    SecAPages->setObjectName(TkmS("SecAPages"));
    for (int page = 0; page < 2; ++page) {
        auto *grid = new QWidget(SecAPages);
        grid->setObjectName(TkmS("panel_TS_FuncKeyA_Page%1").arg(page + 1));
        // Seven columns by two rows plus a pixel on each side: 7 * 107 + 2 = 751 wide and 2 * 57 +
        // 2 = 116 high. That is room for 14 keys, so a larger kAKeysPerPage would place keys
        // outside the grid.
        grid->setFixedSize(7 * kTkmAKeyWidth + 2, 2 * kTkmAKeyHeight + 2);
        for (int k = 1; k <= keymap::kAKeysPerPage; ++k) {
            // Numbers start at 1 and run on over the pages: the second page begins at
            // kAKeysPerPage + 1. KeysA is indexed from 0, hence the number - 1.
            const int number = page * keymap::kAKeysPerPage + k;
            TKeyMapPreviewKey &key = KeysA[size_t(number - 1)] = MakePreviewKey(grid, "A", number);
            // Odd keys on top, even ones below, two to a column.
            const int column = (k + 1) / 2;
            // Key 5 is in column (5 + 1) / 2 = 3, at x = 1 + 107 * 2 = 215 and y = 1. Key 6 gives
            // column 3 as well, because 7 / 2 rounds down, and sits below it at y = 58.
            key.Frame->setGeometry(1 + kTkmAKeyWidth * (column - 1), k % 2 == 1 ? 1 : 1 + kTkmAKeyHeight, kTkmAKeyWidth,
                                   kTkmAKeyHeight);
        }
        SecAPages->addWidget(grid);
    }
    lay->addWidget(SecAPages);
    auto *turn = new QHBoxLayout;
    panel_TS_FuncKeyA_Back = new QPushButton(TkmS("<"), box);
    panel_TS_FuncKeyA_Back->setObjectName(TkmS("panel_TS_FuncKeyA_Back"));
    lblSecA_Page = new QLabel(TkmS("PAGE 1"), box);
    lblSecA_Page->setObjectName(TkmS("lblSecA_Page"));
    lblSecA_Page->setAlignment(Qt::AlignCenter);
    panel_TS_FuncKeyA_Next = new QPushButton(TkmS(">"), box);
    panel_TS_FuncKeyA_Next->setObjectName(TkmS("panel_TS_FuncKeyA_Next"));
    turn->addWidget(panel_TS_FuncKeyA_Back);
    turn->addWidget(lblSecA_Page, 1);
    turn->addWidget(panel_TS_FuncKeyA_Next);
    lay->addLayout(turn);
    // The buttons go to a fixed page, counted from 0, and do not step. That suffices for two
    // pages; a third would need another way of turning.
    connect(panel_TS_FuncKeyA_Back, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(panel_TS_FuncKeyA_Next, &QPushButton::clicked, this, [this] { ShowPage(1); });
    return box;
}

// Builds section B as a column of row frames, each holding its key frames as children. The keys
// get no position here, only the row's size is fixed.
QWidget *TdlgTSKeyMap::BuildSectionBPreview() {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lblSecB_Header = TkmHeader(box, "<< Section B >>");
    lay->addWidget(lblSecB_Header);
    for (int r = 0; r < keymap::kBRows; ++r) {
        auto *row = new QFrame(box);
        // A row is named "panel_TS_KeyMap_B01" and a key "panel_TS_KeyMap_B_01"; only the
        // underscore tells the two names apart.
        row->setObjectName(TkmS("panel_TS_KeyMap_B%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        row->setFixedSize(kTkmBRowWidth, kTkmBRowHeight);
        row->setAutoFillBackground(true);
        // The row has a kind of its own, and its kmNumber is the row's number, not a key's. A
        // press beside the keys thus selects the row without a key.
        row->setProperty("kmKind", TkmS("BROW"));
        row->setProperty("kmNumber", r + 1);
        row->installEventFilter(this);
        RowsB[size_t(r)] = row;
        // Each row gets the full kKeysPerRow frames whatever its button count. Key numbers run on
        // from row to row, and eventFilter works the row out again from the number, so both must
        // use the same formula.
        for (int i = 0; i < keymap::kKeysPerRow; ++i) {
            const int number = r * keymap::kKeysPerRow + i + 1;
            KeysB[size_t(number - 1)] = MakePreviewKey(row, "B", number);
        }
        lay->addWidget(row);
    }
    lay->addStretch();
    return box;
}

// Builds the panel that edits one key and fills the keys struct with its fields. The sections
// differ: A has an Active box and no font fields or key number, B and payment have those, and only
// payment has a Value. Code shared by the sections must not touch a field its section lacks. The
// struct has to outlive the panel, because the colour handler keeps a reference to it.
QWidget *TdlgTSKeyMap::BuildKeyPanel(TKeySection section, TKeyMapKeyPanel &keys) {
    const QString s = TkmSuffix(section);
    auto *panel = new QFrame;
    panel->setObjectName(TkmS("panel_") + s + TkmS("_Key"));
    panel->setFrameShape(QFrame::StyledPanel);
    keys.Panel = panel;
    auto *grid = new QGridLayout(panel);
    int line = 0;
    // Adds one captioned line and moves the line counter on. Lines whose field is a layout are
    // added by hand below and must raise the counter themselves, or the next line would land on
    // top of them.
    const auto add = [&](const char *caption, QWidget *field, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(TkmS(caption), panel), line, 0);
        grid->addWidget(field, line, 1);
        if (extra) grid->addWidget(extra, line, 2);
        ++line;
    };
    keys.KeyCode = new QLineEdit(panel);
    keys.KeyCode->setObjectName(TkmS("ed") + s + TkmS("_KeyCode"));
    keys.KeyCode->setReadOnly(true);
    // Section A makes no number label, so its KeyNumber must be null on entry: add tests the
    // pointer to decide whether to fill the third column.
    if (section != TKeySection::A) {
        keys.KeyNumber = new QLabel(panel);
        keys.KeyNumber->setObjectName(TkmS("lbl") + s + TkmS("_KeyNo"));
    }
    add("Key Code", keys.KeyCode, keys.KeyNumber);

    auto *function = new QHBoxLayout;
    keys.Function = new QLineEdit(panel);
    keys.Function->setObjectName(TkmS("ed") + s + TkmS("_KeyFunction"));
    // The code cannot be typed; the "..." button beside it opens the function list for choosing
    // one.
    keys.Function->setReadOnly(true);
    keys.Function->setMaximumWidth(60);
    keys.FunctionName = new QLabel(panel);
    keys.FunctionName->setObjectName(TkmS("lbl") + s + TkmS("_FunctionName"));
    keys.CallFunc = new QPushButton(TkmS("..."), panel);
    keys.CallFunc->setObjectName(TkmS("btn") + s + TkmS("_CallFunc"));
    function->addWidget(keys.Function);
    function->addWidget(keys.FunctionName, 1);
    grid->addWidget(new QLabel(TkmS("Function"), panel), line, 0);
    grid->addLayout(function, line, 1);
    grid->addWidget(keys.CallFunc, line, 2);
    ++line;

    keys.Caption = new QLineEdit(panel);
    keys.Caption->setObjectName(TkmS("ed") + s + TkmS("_Caption"));
    add("Caption", keys.Caption);
    keys.CaptionColour = TkmColourBox(panel, TkmS("cb") + s + TkmS("_CaptionColor"));
    add("Caption Color", keys.CaptionColour);
    keys.ButtonColour = TkmColourBox(panel, TkmS("cb") + s + TkmS("_ButtonColor"));
    keys.UseDefaultColour = new QCheckBox(TkmS("Use Default Color"), panel);
    keys.UseDefaultColour->setObjectName(TkmS("chk") + s + TkmS("_UseDefault"));
    auto *buttonColour = new QHBoxLayout;
    keys.PickColour = new QPushButton(TkmS("..."), panel);
    keys.PickColour->setObjectName(TkmS("btn") + s + TkmS("_PickColor"));
    buttonColour->addWidget(keys.ButtonColour, 1);
    buttonColour->addWidget(keys.PickColour);
    grid->addWidget(new QLabel(TkmS("Button Color"), panel), line, 0);
    grid->addLayout(buttonColour, line, 1);
    grid->addWidget(keys.UseDefaultColour, line, 2);
    ++line;
    if (section == TKeySection::Payment) {
        keys.Value = new QLineEdit(panel);
        keys.Value->setObjectName(TkmS("ed") + s + TkmS("_Value"));
        add("Value", keys.Value);
    }
    if (section != TKeySection::A) {
        keys.FontName = TkmFontNameBox(panel, TkmS("cb") + s + TkmS("_FontName"));
        add("Font Name", keys.FontName);
        keys.FontSize = TkmFontSizeBox(panel, TkmS("cb") + s + TkmS("_FontSize"));
        keys.Bold = new QCheckBox(TkmS("Bold"), panel);
        keys.Bold->setObjectName(TkmS("chk") + s + TkmS("_Bold"));
        add("Font Size", keys.FontSize, keys.Bold);
    } else {
        keys.Active = new QCheckBox(TkmS("Active"), panel);
        keys.Active->setObjectName(TkmS("chkSecA_Active"));
        // The post-increment puts the box on the current line and leaves the next one free for the
        // buttons.
        grid->addWidget(keys.Active, line++, 1);
    }
    auto *buttons = new QHBoxLayout;
    keys.Apply = new QPushButton(TkmS("Apply"), panel);
    keys.Apply->setObjectName(TkmS("btn") + s + TkmS("_Apply_KeyMap"));
    keys.Remove = new QPushButton(TkmS("Remove"), panel);
    keys.Remove->setObjectName(TkmS("btn") + s + TkmS("_Remove_KeyMap"));
    buttons->addStretch();
    buttons->addWidget(keys.Apply);
    buttons->addWidget(keys.Remove);
    grid->addLayout(buttons, line, 0, 1, 3);

    // textChanged also fires when the program sets the text, unlike textEdited. FunctionChange
    // therefore runs when the field is filled by code, and only when the text really differs.
    connect(keys.Function, &QLineEdit::textChanged, this, [this, section] { FunctionChange(section); });
    connect(keys.CallFunc, &QPushButton::clicked, this, [this, section] { CallFunctionList(section); });
    connect(keys.Apply, &QPushButton::clicked, this, [this, section] { ApplyClick(section); });
    connect(keys.Remove, &QPushButton::clicked, this, [this, section] { RemoveClick(section); });
    connect(keys.PickColour, &QPushButton::clicked, this, [this, &keys] {
        const QColor chosen = QColorDialog::getColor(TouchKeyColour(keys.ButtonColour->currentText(), Qt::white), this,
                                                     TkmS("Button Color"));
        // Cancelling the colour dialog gives an invalid colour; the list and the default box then
        // stay as they were.
        if (!chosen.isValid()) return;
        const QString text = TouchKeyColourText(chosen);
        // The list selects only items it holds, so a new colour's text is added first. The search
        // beforehand keeps a colour picked twice from being listed twice.
        if (keys.ButtonColour->findText(text) < 0) keys.ButtonColour->addItem(text);
        keys.ButtonColour->setCurrentText(text);
        // A colour of one's own and the default exclude each other, so picking one takes the tick
        // away.
        keys.UseDefaultColour->setChecked(false);
    });
    return panel;
}

// Section A has one font setting for all its keys, with its own "Apply All". That is why it stands
// in a frame above the key panel, which has no font fields for this section.
QWidget *TdlgTSKeyMap::BuildSectionATab() {
    auto *tab = new QWidget;
    auto *lay = new QVBoxLayout(tab);
    auto *font = new QFrame(tab);
    font->setFrameShape(QFrame::StyledPanel);
    auto *fontLay = new QGridLayout(font);
    cbSecA_FontName = TkmFontNameBox(font, TkmS("cbSecA_FontName"));
    cbSecA_FontSize = TkmFontSizeBox(font, TkmS("cbSecA_FontSize"));
    chkSecA_Bold = new QCheckBox(TkmS("Bold"), font);
    chkSecA_Bold->setObjectName(TkmS("chkSecA_Bold"));
    btnSecA_Apply = new QPushButton(TkmS("Apply All"), font);
    btnSecA_Apply->setObjectName(TkmS("btnSecA_Apply"));
    fontLay->addWidget(new QLabel(TkmS("Font Name"), font), 0, 0);
    fontLay->addWidget(cbSecA_FontName, 0, 1);
    fontLay->addWidget(new QLabel(TkmS("Font Size"), font), 1, 0);
    fontLay->addWidget(cbSecA_FontSize, 1, 1);
    fontLay->addWidget(chkSecA_Bold, 1, 2);
    fontLay->addWidget(btnSecA_Apply, 2, 2);
    lay->addWidget(font);
    lay->addWidget(BuildKeyPanel(TKeySection::A, SecA));
    lay->addStretch();
    connect(btnSecA_Apply, &QPushButton::clicked, this, [this] { ApplyAllClick(); });
    return tab;
}

// Builds the editor for sections whose keys lie in rows: the row's count and Active box, a
// selector for each button, and the key panel below. Section B and the payment page both use it
// with their own row and key structs, so a change here shows on both.
QWidget *TdlgTSKeyMap::BuildRowTab(TKeySection section, TKeyMapRowPanel &row, TKeyMapKeyPanel &keys) {
    const QString s = TkmSuffix(section);
    auto *tab = new QWidget;
    auto *lay = new QVBoxLayout(tab);
    auto *panel = new QFrame(tab);
    panel->setObjectName(TkmS("panel_") + s + TkmS("_Row"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    row.Panel = panel;
    auto *grid = new QGridLayout(panel);
    row.Count = new QComboBox(panel);
    row.Count->setObjectName(TkmS("cb") + s + TkmS("_Count"));
    // The choices end at 3 to match the three selector buttons made below; the two have to change
    // together.
    row.Count->addItems({TkmS("1"), TkmS("2"), TkmS("3")});
    row.Active = new QCheckBox(TkmS("Active"), panel);
    row.Active->setObjectName(TkmS("chk") + s + TkmS("_Active"));
    grid->addWidget(new QLabel(TkmS("Button Count"), panel), 0, 0);
    grid->addWidget(row.Count, 0, 1);
    grid->addWidget(row.Active, 0, 2);
    auto *selectors = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(TkmS("Button %1").arg(i + 1), panel);
        button->setObjectName(
            (section == TKeySection::B ? TkmS("Panel_Button%1") : TkmS("PanelPay_Button%1")).arg(i + 1));
        button->setAutoFillBackground(true);
        row.Buttons[size_t(i)] = button;
        selectors->addWidget(button);
        // The index is captured by value and counts from 0, so "Button 1" passes 0.
        connect(button, &QPushButton::clicked, this, [this, section, i] { ButtonClick(section, i); });
    }
    grid->addLayout(selectors, 1, 0, 1, 3);
    lay->addWidget(panel);
    lay->addWidget(BuildKeyPanel(section, keys));
    lay->addStretch();
    // activated comes only from the user's choice. Setting the count from code does not call
    // CountChange, so showing a row cannot be mistaken for changing it.
    connect(row.Count, &QComboBox::activated, this, [this, section] { CountChange(section); });
    return tab;
}

// Builds a list of functions to pick from, hidden until it is called for. Payment gets one flat
// page; otherwise the functions are spread over tabs by group. A click only notes the code in
// m_picked or m_pickedTender, and OK or Close then ends the choice through CloseFunctionList.
QWidget *TdlgTSKeyMap::BuildFunctionList(TKeySection section) {
    auto *list = new QFrame;
    list->setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(list);
    lay->addWidget(TkmHeader(list, ">> FUNCTION LIST <<"));
    // Radio buttons exclude each other on their own only under the same parent. The button group
    // spans the tabs, so picking on one tab clears the pick on another.
    auto *group = new QButtonGroup(list);
    const auto choices = [group](QWidget *page, const std::vector<keymap::TKeyFunction> &functions) {
        auto *grid = new QGridLayout(page);
        int n = 0;
        for (const keymap::TKeyFunction &f : functions) {
            auto *choice = new QRadioButton(QString::fromLatin1(f.Name), page);
            choice->setObjectName(TkmS("rbtnFunc_") + TkmS(f.Code));
            choice->setProperty("kmCode", TkmS(f.Code));
            group->addButton(choice);
            // Two choices to a line, filled left to right: the sixth, n = 5, goes to row 2, column
            // 1.
            grid->addWidget(choice, n / 2, n % 2);
            ++n;
        }
        // An empty row below the last choice takes the spare height and keeps the choices together
        // at the top. With n = 5 the last one is in row 2 and the stretch in row 3.
        grid->setRowStretch(n / 2 + 1, 1);
    };
    const std::vector<keymap::TKeyFunction> offered = keymap::OfferedFunctions(section);
    // Picks one group out of the offered functions and keeps their order. A function whose group
    // has no tab below would not appear in the list.
    const auto of = [&offered](keymap::TFunctionGroup g) {
        std::vector<keymap::TKeyFunction> in;
        for (const keymap::TKeyFunction &f : offered)
            if (f.Group == g) in.push_back(f);
        return in;
    };
    using G = keymap::TFunctionGroup;
    if (section == TKeySection::Payment) {
        auto *page = new QWidget(list);
        choices(page, offered);
        lay->addWidget(page, 1);
        m_tenderChoices = group;
        TenderFunctionList = list;
        list->setObjectName(TkmS("panel_Payment_FunctionList"));
        connect(group, &QButtonGroup::buttonClicked, this,
                [this](QAbstractButton *b) { m_pickedTender = b->property("kmCode").toString(); });
    } else {
        PageControl_Function = new QTabWidget(list);
        PageControl_Function->setObjectName(TkmS("PageControl_Function"));
        for (G g : {G::Sales, G::ItemPage1, G::CashMgmt, G::Customer, G::Receipt, G::User, G::Enquiry}) {
            // The item group is split over two inner tabs. Its second page is built here together
            // with the first, which is why ItemPage2 is not in the loop's own list.
            if (g == G::ItemPage1) {
                auto *item = new QTabWidget(PageControl_Function);
                item->setObjectName(TkmS("PageControl_Item"));
                auto *page1 = new QWidget(item), *page2 = new QWidget(item);
                choices(page1, of(G::ItemPage1));
                choices(page2, of(G::ItemPage2));
                item->addTab(page1, TkmS("Page 1"));
                item->addTab(page2, TkmS("Page 2"));
                PageControl_Function->addTab(item, keymap::GroupCaption(g));
                // Turning the inner pages forgets the pick just as the outer tabs do. It is
                // connected after both pages are added, so building them does not set it off.
                connect(item, &QTabWidget::currentChanged, this, [this] { ForgetChoice(TKeySection::A); });
                continue;
            }
            auto *page = new QWidget(PageControl_Function);
            choices(page, of(g));
            PageControl_Function->addTab(page, keymap::GroupCaption(g));
        }
        lay->addWidget(PageControl_Function, 1);
        m_choices = group;
        FunctionList = list;
        list->setObjectName(TkmS("panel_FunctionList"));
        connect(group, &QButtonGroup::buttonClicked, this,
                [this](QAbstractButton *b) { m_picked = b->property("kmCode").toString(); });
        // A change of tab forgets what was picked.
        connect(PageControl_Function, &QTabWidget::currentChanged, this, [this] { ForgetChoice(TKeySection::A); });
    }
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(TkmS("OK"), list);
    auto *close = new QPushButton(TkmS("Close"), list);
    ok->setObjectName(section == TKeySection::Payment ? TkmS("bbtnok_Payment") : TkmS("bbtnok"));
    close->setObjectName(section == TKeySection::Payment ? TkmS("bbtnClose_Payment") : TkmS("bbtnClose"));
    (section == TKeySection::Payment ? bbtnok_Payment : bbtnok) = ok;
    (section == TKeySection::Payment ? bbtnClose_Payment : bbtnClose) = close;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    // Sections A and B share one list, so its buttons always report A for it; payment has its own.
    const TKeySection listSection = section == TKeySection::Payment ? TKeySection::Payment : TKeySection::A;
    connect(ok, &QPushButton::clicked, this, [this, listSection] { CloseFunctionList(listSection, true); });
    connect(close, &QPushButton::clicked, this, [this, listSection] { CloseFunctionList(listSection, false); });
    list->hide();
    return list;
}

// Puts the POS page together and sets the members that the handlers use for it: the section tabs,
// the key editor and the function list.
QWidget *TdlgTSKeyMap::BuildPosPage() {
    // Section A across the top; section B's rows below it, beside the key
    // editor (or the function list in its place).
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    lay->addWidget(BuildSectionAPreview(), 0, Qt::AlignLeft);
    auto *lower = new QHBoxLayout;
    lower->addWidget(BuildSectionBPreview());

    auto *side = new QVBoxLayout;
    // Two names for one widget: KeyEditor is what gives way to the function list, PageControl2 is
    // the tabs that tell which section is edited.
    KeyEditor = PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(TkmS("PageControl2"));
    PageControl2->addTab(BuildSectionATab(), TkmS("Section A"));
    PageControl2->addTab(BuildRowTab(TKeySection::B, RowB, SecB), TkmS("Section B"));
    side->addWidget(PageControl2);
    // Shares the column with the editor. The list starts hidden, so the editor has the room until
    // the list is shown.
    side->addWidget(BuildFunctionList(TKeySection::A));
    lower->addLayout(side, 1);
    lay->addLayout(lower, 1);
    // Connected once both tabs are in, for the same reason as the outer pages: adding the first
    // tab emits currentChanged.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { SectionChange(); });
    return page;
}

// Builds the tender preview on the left, with its rows and the two fixed keys, and the row editor
// and the tender's function list on the right.
QWidget *TdlgTSKeyMap::BuildPaymentPage() {
    auto *page = new QWidget;
    auto *lay = new QHBoxLayout(page);
    auto *preview = new QVBoxLayout;
    for (int r = 0; r < keymap::kPayRows; ++r) {
        auto *row = new QFrame(page);
        row->setObjectName(TkmS("panel_TS_KeyMap_P%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        row->setFixedSize(kTkmPayRowWidth, kTkmPayRowHeight);
        row->setAutoFillBackground(true);
        row->setProperty("kmKind", TkmS("PROW"));
        row->setProperty("kmNumber", r + 1);
        row->installEventFilter(this);
        RowsPay[size_t(r)] = row;
        for (int i = 0; i < keymap::kKeysPerRow; ++i) {
            // Numbered as in section B, from 1 and on through the rows, but counted separately;
            // the kind "P" tells these keys from the others.
            const int number = r * keymap::kKeysPerRow + i + 1;
            KeysPay[size_t(number - 1)] = MakePreviewKey(row, "P", number);
        }
        preview->addWidget(row);
    }
    auto *fixed = new QHBoxLayout;
    auto *fixedBox = new QWidget(page);
    fixedBox->setFixedSize(kTkmPayRowWidth, kTkmPayRowHeight);
    // The two fixed keys belong to no row and are not in KeysPay. They share the kind "P", so
    // eventFilter knows them only by number, and kCancelKey and kPayKey must stay clear of the
    // numbers the rows use.
    KeyCancel = MakePreviewKey(fixedBox, "P", keymap::kCancelKey);
    KeyPay = MakePreviewKey(fixedBox, "P", keymap::kPayKey);
    // Each key is 338 / 2 - 2 = 167 wide: Cancel starts at 2 and ends where Pay begins, at 169,
    // and Pay leaves 2 pixels free on the right.
    KeyCancel.Frame->setGeometry(2, 2, kTkmPayRowWidth / 2 - 2, kTkmPayKeyHeight);
    KeyPay.Frame->setGeometry(kTkmPayRowWidth / 2, 2, kTkmPayRowWidth / 2 - 2, kTkmPayKeyHeight);
    fixed->addWidget(fixedBox);
    preview->addLayout(fixed);
    preview->addStretch();
    lay->addLayout(preview);

    auto *side = new QVBoxLayout;
    PaymentEditor = BuildRowTab(TKeySection::Payment, RowPay, SecPay);
    side->addWidget(PaymentEditor);
    side->addWidget(BuildFunctionList(TKeySection::Payment));
    lay->addLayout(side, 1);
    return page;
}

// Finds the radio button for a function code, or null if neither list offers it. The POS list is
// searched first, so it wins for a code in both. Both groups are used without a check, so both
// lists must have been built.
QAbstractButton *TdlgTSKeyMap::FunctionChoice(const QString &code) const {
    for (QButtonGroup *group : {m_choices, m_tenderChoices})
        for (QAbstractButton *b : group->buttons())
            if (b->property("kmCode").toString() == code) return b;
    return nullptr;
}

// Turns a press on any preview widget into the click handler for its kind. The properties set when
// the widget was built decide the way; a widget without kmKind, and every event but a press, goes
// to the base class.
bool TdlgTSKeyMap::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, event);
    const QString kind = watched->property("kmKind").toString();
    const int number = watched->property("kmNumber").toInt();
    if (kind.isEmpty()) return QDialog::eventFilter(watched, event);
    // Undoes the numbering: with three keys to a row, key 5 gives (5 - 1) / 3 + 1 = 2. For the row
    // kinds the number already is the row, so this value is not used there.
    const int row = (number - 1) / keymap::kKeysPerRow + 1;
    if (kind == QLatin1String("A"))
        FuncPadAClick(number);
    else if (kind == QLatin1String("B"))
        FuncPadBClick(row, number);
    else if (kind == QLatin1String("BROW"))
        FuncPadBClick(number, std::nullopt);
    else if (kind == QLatin1String("P") && (number == keymap::kCancelKey || number == keymap::kPayKey))
        FixedKeyClick(number);
    else if (kind == QLatin1String("P"))
        FuncPadPaymentClick(row, number);
    else if (kind == QLatin1String("PROW"))
        FuncPadPaymentClick(number, std::nullopt);
    // Ends the press here. A label or frame would otherwise let it pass to its parent, and the row
    // frame's filter would select the row without a key right after the key had been selected.
    return true;
}

// Runs the editor as a frameless modal dialog, sized to the screen width and height in Kelv.ini.
// The result of exec is dropped, so the caller does not learn whether anything was saved.
void ExecKeyMapEditor(const QString &home, QWidget *parent) {
    TIniFile kelv(QDir(home).filePath(TkmS("Kelv.ini")));
    const TKelvSettings settings(kelv, home);
    const QString section = TkmS("FRONT POS SETTING");
    TdlgTSKeyMap editor(home, parent);
    editor.setWindowFlag(Qt::FramelessWindowHint);
    editor.resize(settings.ReadInteger(section, TkmS("SCREEN_RESOLUTION_WIDTH")),
                  settings.ReadInteger(section, TkmS("SCREEN_RESOLUTION_HEIGHT")));
    editor.exec();
}
