#pragma once
// The touch key map editor: a preview of the sales screen's keys (section A
// on two pages, the six rows of section B) and of the tender screen's rows
// with its Cancel and Pay keys; a key or row is picked on the preview and
// given its function, caption, colours and font in the key panels beside
// it. Nothing is written before Save, which writes TS/keymap.ini whole;
// Reset shows the delivered default map; Exit drops what was not saved.
#include "setup/KeyMapEditor.h"
#include "setup/SettingsFileSave.h"

#include <QDialog>

#include <array>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The key panel of one editor tab: what a key is given.
struct TKeyMapKeyPanel {
    QWidget *Panel = nullptr;
    QLineEdit *KeyCode = nullptr;
    QLabel *KeyNumber = nullptr; // the row editors: the selected key's number
    QLineEdit *Function = nullptr;
    QLabel *FunctionName = nullptr;
    QPushButton *CallFunc = nullptr;
    QLineEdit *Caption = nullptr;
    QComboBox *CaptionColour = nullptr;
    QComboBox *ButtonColour = nullptr;
    QCheckBox *UseDefaultColour = nullptr;
    QPushButton *PickColour = nullptr; // any other colour, from the colour dialog
    QCheckBox *Active = nullptr;       // section A's; the row editors keep theirs on the row panel
    QComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    QCheckBox *Bold = nullptr;
    QLineEdit *Value = nullptr;
    QPushButton *Apply = nullptr;
    QPushButton *Remove = nullptr;
};

// The row panel of a row editor: how many keys the row holds.
struct TKeyMapRowPanel {
    QWidget *Panel = nullptr;
    QComboBox *Count = nullptr;
    QCheckBox *Active = nullptr;
    std::array<QPushButton *, 3> Buttons{};
};

// One preview key: its frame (red when selected) and its face.
struct TKeyMapPreviewKey {
    QFrame *Frame = nullptr;
    QLabel *Face = nullptr;
};

class TdlgTSKeyMap : public QDialog {
    Q_OBJECT
public:
    // home: the program folder (TS/ under it).
    TdlgTSKeyMap(const QString &home, QWidget *parent = nullptr);

    const TKeyMapEditor &Editor() const { return m_editor; }

    // The top bar.
    QToolButton *imgTS_Keyboard = nullptr, *imgTS_Reset = nullptr, *imgTS_Save = nullptr, *imgTS_Exit = nullptr;
    QTabWidget *PageControl1 = nullptr; // "POS Screen", "Payment Screen"
    QTabWidget *PageControl2 = nullptr; // "Section A", "Section B"

    // Section A: the page switch, the section's font, the key panel.
    QStackedWidget *SecAPages = nullptr;
    QLabel *lblSecA_Page = nullptr;
    // The previews' headers: the section the key editor works on is yellow.
    QLabel *lblSecA_Header = nullptr, *lblSecB_Header = nullptr;
    QPushButton *panel_TS_FuncKeyA_Back = nullptr, *panel_TS_FuncKeyA_Next = nullptr;
    QComboBox *cbSecA_FontName = nullptr, *cbSecA_FontSize = nullptr;
    QCheckBox *chkSecA_Bold = nullptr;
    QPushButton *btnSecA_Apply = nullptr; // "Apply All"
    TKeyMapKeyPanel SecA, SecB, SecPay;
    TKeyMapRowPanel RowB, RowPay;

    std::array<TKeyMapPreviewKey, keymap::kAKeys> KeysA;
    std::array<QFrame *, keymap::kBRows> RowsB{};
    std::array<TKeyMapPreviewKey, keymap::kBKeys> KeysB;
    std::array<QFrame *, keymap::kPayRows> RowsPay{};
    std::array<TKeyMapPreviewKey, keymap::kPayKeys> KeysPay;
    TKeyMapPreviewKey KeyCancel, KeyPay;

    // The function lists: the sales screen's (sections A and B) and the
    // tender's, each with OK and Close.
    QWidget *FunctionList = nullptr, *TenderFunctionList = nullptr;
    QTabWidget *PageControl_Function = nullptr;
    QPushButton *bbtnok = nullptr, *bbtnClose = nullptr, *bbtnok_Payment = nullptr, *bbtnClose_Payment = nullptr;
    // The key editor of the POS page (tabs and their panels), which the
    // function list takes the place of.
    QWidget *KeyEditor = nullptr;
    QWidget *PaymentEditor = nullptr;

    // A choice of either list by its code; null when the list has none.
    QAbstractButton *FunctionChoice(const QString &code) const;

    // The handlers, as a press or click runs them.
    void FuncPadAClick(int key);
    void FuncPadBClick(int row, std::optional<int> key);
    void FuncPadPaymentClick(int row, std::optional<int> key);
    void FixedKeyClick(int key);
    void SaveClick();
    void ResetClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTopBar(QVBoxLayout *root);
    QWidget *BuildPosPage();
    QWidget *BuildPaymentPage();
    QWidget *BuildSectionAPreview();
    QWidget *BuildSectionBPreview();
    QWidget *BuildSectionATab();
    QWidget *BuildRowTab(keymap::TKeySection section, TKeyMapRowPanel &row, TKeyMapKeyPanel &keys);
    QWidget *BuildKeyPanel(keymap::TKeySection section, TKeyMapKeyPanel &keys);
    QWidget *BuildFunctionList(keymap::TKeySection section);
    TKeyMapPreviewKey MakePreviewKey(QWidget *parent, const char *kind, int number);

    void Init();
    void ShowMap();
    void ShowKey(const TKeyMapPreviewKey &key, const QString &entry, keymap::TKeySection section);
    void ShowRows(keymap::TKeySection section);
    void ShowSelection();
    void ShowFields(TKeyMapKeyPanel &panel, const TKeyMapFields &fields, keymap::TKeySection section);
    TKeyMapFields ReadFields(const TKeyMapKeyPanel &panel, keymap::TKeySection section) const;
    TKeyMapKeyPanel &Panel(keymap::TKeySection section);
    TKeyMapRowPanel &RowPanel(keymap::TKeySection section);
    void ShowRowPanel(keymap::TKeySection section);
    void SectionChange();
    void CountChange(keymap::TKeySection section);
    void ButtonClick(keymap::TKeySection section, int index);
    void ApplyClick(keymap::TKeySection section);
    void RemoveClick(keymap::TKeySection section);
    void FunctionChange(keymap::TKeySection section);
    void CallFunctionList(keymap::TKeySection section);
    void ForgetChoice(keymap::TKeySection section);
    bool Selected(keymap::TKeySection section) const;
    void CloseFunctionList(keymap::TKeySection section, bool take);
    void ApplyAllClick();
    void ShowPage(int page);
    void Report(const QString &message);

    TDiskSettingsFiles m_disk;
    TKeyMapEditor m_editor;
    QButtonGroup *m_choices = nullptr, *m_tenderChoices = nullptr;
    QString m_picked, m_pickedTender;
};

// Opens the editor on the home's key map, as large as the till's screen
// (Kelv.ini [FRONT POS SETTING] SCREEN_RESOLUTION_WIDTH and _HEIGHT), and
// waits until it is closed.
void ExecKeyMapEditor(const QString &home, QWidget *parent);
