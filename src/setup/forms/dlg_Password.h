#pragma once
// The access-code question of the POS tools: an edit that turns letters into
// upper case and masks them and holds the focus from the start, OK (also
// Enter) and Cancel, and a keyboard picture. An empty or wrong code is told
// ("Access Code Cannot Be Empty !", "Invalid Access Code !"), the edit
// cleared and the dialog left open.
#include <QDialog>

#include <functional>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class TIniFile;

// The masked upper-case edit every locked tool asks its code in.
QLineEdit *MakeAccessCodeEdit(QWidget *parent);

// The tools' "OK" (the default button) and "Cancel" (rejects), right-aligned
// at the end of a row; the dialog connects OK itself.
void AddOkCancelButtons(QDialog *dialog, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel);

class TdlgPassword : public QDialog {
    Q_OBJECT
public:
    // matches: whether a typed text (trimmed) is the code.
    TdlgPassword(std::function<bool(const QString &)> matches, QWidget *parent = nullptr);

    // Shows the dialog; true when the code was typed.
    bool AskPassword();

    QLineEdit *edPassword = nullptr;

private:
    void OkClick();

    std::function<bool(const QString &)> m_matches;
    bool m_matched = false;
};

// The question with the POS tools' own code as Kelv.ini keeps it.
bool AskPosToolsCode(const TIniFile &kelv, QWidget *parent);
