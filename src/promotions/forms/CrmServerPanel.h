#pragma once
// The FTP server list of the CRM wizards with its editor: the list (ID,
// Description, Server Address, Server Location), the buttons "New",
// "Modify", "Clear", "Save", "Cancel" and the edit panel, hidden in list
// mode. Changing the list needs the right HARDST (or a supervisor's).
#include "promotions/CrmServerList.h"

#include <QWidget>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TCrmServerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCrmServerPanel(const QString &iniFile, QWidget *parent = nullptr);

    QTreeWidget *lvServers = nullptr;
    QPushButton *btnNew = nullptr, *btnModify = nullptr, *btnClear = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    QWidget *pnlEdit = nullptr;
    QLineEdit *edtServerId = nullptr; // read-only
    QLineEdit *edtDescription = nullptr, *edtAddress = nullptr, *edtUserName = nullptr, *edtPassword = nullptr,
              *edtLocation = nullptr, *edtCaFile = nullptr;
    QCheckBox *chkTlsRequired = nullptr;

    void LoadServerList();
    void NewClick();
    void ModifyClick();
    void ClearClick();
    void SaveClick();
    void CancelClick();

    bool Editing() const { return m_editing; }
    // The ID of the selected row; empty when none.
    QString SelectedId() const;
    bool SelectRow(const QString &id);
    // The selected entry as the file holds it, loaded into the edit fields
    // (as "Modify" then "Cancel" would, without the rights check); false
    // when no row is selected.
    bool TakeSelected(TCrmServer *server);
    TCrmServerList &List() { return m_list; }

signals:
    // The editor opened (true) or closed (false): the wizard's own buttons
    // follow.
    void EditingChanged(bool editing);

private:
    void Fill(const TCrmServer &server);
    TCrmServer Fields() const;
    void SetEditing(bool on);

    TCrmServerList m_list;
    bool m_editing = false;
};

// Runs the transfer on a worker thread while the screen goes on painting
// and taking input, which the caller refuses while it waits (the FTP
// layer's time-outs end a dead server's wait); returns its log.
QStringList RunWhileScreenPaints(const std::function<QStringList()> &transfer);

// The wizards' transfer: "waiting" in the log while it runs, then what it
// did, a failure as "Failed: " and its reason.
void ShowTransferLog(QPlainTextEdit *log, const QString &waiting, const std::function<QStringList()> &transfer);

// The wizards' "Back", "Next" and "Close" under the pages, right-aligned;
// Enter presses none of them by itself.
void AddWizardButtons(QWidget *wizard, QBoxLayout *layout, QPushButton *&back, QPushButton *&next, QPushButton *&close);
