#pragma once
// The CRM upload wizard ("CRM Upload"): page 1 the FTP server list with the
// close date and store of the rebuild, page 2 the upload files waiting in
// the upload folder, page 3 the log of their transfer. "Next" on page 1
// rebuilds the day's member sales in POS_REVENUE and lists the files;
// "Next" on page 2 sends the ticked ones.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TCrmServerPanel;
class TDatabase;

class TdlgCRM_Upload : public QDialog {
    Q_OBJECT
public:
    // stock: the stock database of the rebuild; store: the store field's
    // first value; home files: Crm_Ftp.ini and the upload folder of the
    // program folder.
    TdlgCRM_Upload(TDatabase &stock, const QString &store, QWidget *parent = nullptr);
    // The same with the server list and the upload folder given (tests).
    TdlgCRM_Upload(TDatabase &stock, const QString &store, const QString &iniFile, const QString &uploadFolder,
                   QWidget *parent = nullptr);

    QStackedWidget *PageControl = nullptr;
    TCrmServerPanel *Servers = nullptr;
    QDateEdit *dtpCloseDate = nullptr; // "Close Date : "
    QLineEdit *edtStore = nullptr;     // "Store : "
    QLabel *lblStatus = nullptr;
    QListWidget *lstFiles = nullptr; // the files, each with its tick
    QPlainTextEdit *mmoLog = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnClose = nullptr;

    // 1 to 3.
    int CurrentPage() const;
    void ShowPage(int page);
    void BackClick();
    void NextClick();
    // The ticked files.
    QStringList TickedFiles() const;

public slots:
    void reject() override;

protected:
    // Esc with the server editor open leaves the editor, as "Cancel" does;
    // the wizard itself stays.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void NextFromServers();
    void SendFiles();
    void UpdateButtons();

    TDatabase &m_stock;
    QString m_uploadFolder;
    bool m_busy = false;
};
