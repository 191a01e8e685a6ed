#pragma once
// The closing data tool's dialog: locked behind the POS tools access code,
// then the inputs of the mode the menu item chose and one run per showing.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TClosingDataTools;
class TIniFile;

class TdlgZClosing : public QDialog {
    Q_OBJECT
public:
    TdlgZClosing(TClosingDataTools &tools, const TIniFile &kelv, QWidget *parent = nullptr);

    // Shows the dialog in mode 1 to 4 (another number keeps the mode it had)
    // with the item's caption; returns the dialog's result.
    int ExecuteMode(int mode, const QString &caption);
    // What ExecuteMode sets up before it shows the dialog.
    void PrepareMode(int mode, const QString &caption);

    int Mode() const { return m_mode; }
    bool Unlocked() const { return m_unlocked; }

    QWidget *pnlPassword = nullptr;
    QLineEdit *edPassword = nullptr;
    QLabel *lblClosingDate = nullptr, *lblChangeTo = nullptr, *lblStore = nullptr, *lblTerminal = nullptr,
           *lblReset = nullptr;
    QDateEdit *dtClosingDate = nullptr, *dtChangeTo = nullptr;
    QComboBox *cbStore = nullptr, *cbTerminal = nullptr;
    QLabel *lblStoreDesc = nullptr, *lblTerminalDesc = nullptr;
    QPushButton *bbtnOK = nullptr, *bbtnCancel = nullptr;

private:
    void OkClick();
    void ApplyLayout();
    void FillTerminals();
    void ShowDescriptions();
    void SetInputsEnabled(bool enabled);

    TClosingDataTools &m_tools;
    const TIniFile &m_kelv;
    int m_mode = 1;
    bool m_unlocked = false;
};
