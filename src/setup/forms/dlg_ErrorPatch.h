#pragma once
// The sales payment patch: locked until the POS tools' access code is typed,
// then the range of stores, the close date and the payment to give, "Find"
// to list the normal sales without payment and "Patch+" to pay them.
#include "setup/SalesPaymentPatch.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
struct TTillContext;

class TdlgErrorPatch : public QDialog {
    Q_OBJECT
public:
    explicit TdlgErrorPatch(const TTillContext &till, QWidget *parent = nullptr);

    // Captioned as the menu item; the search runs only in mode 1, the
    // menu's. Shows the dialog modally.
    void ExecuteFromMenu(const QString &caption, int searchMode);

    QStackedWidget *pgPages = nullptr;
    QLineEdit *edPassword = nullptr;
    QPushButton *bbtnOK = nullptr;
    QPushButton *bbtnCancel = nullptr;
    QComboBox *cbStoreFrom = nullptr;
    QComboBox *cbStoreTo = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *edPayCode = nullptr;
    QLineEdit *edPayDesc = nullptr;
    QLineEdit *edMasCode = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnPatch = nullptr;
    QPushButton *btnAll = nullptr;
    QPushButton *btnError = nullptr;
    QTextEdit *mmoLog = nullptr;

private:
    void OkClick();
    void FindClick();
    void PatchClick();
    void ShowAll();
    void ShowErrors();
    void AppendLog(const QString &line);

    const TTillContext &m_till;
    TSalesPaymentPatch m_patch;
    int m_searchMode = 0;
};
