#pragma once
// The CRM download wizard ("CRM Download"): page 1 the FTP server list,
// page 2 the log of the transfer, page 3 the member files the download
// folder holds, each with its tick. "Next" on page 1 fetches the server's
// member files; "Next" on page 2 lists what the folder holds; "Next" on
// page 3 imports the ticked files.
#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TCrmServerPanel;

class TdlgCRM_Download : public QDialog {
    Q_OBJECT
public:
    // Crm_Ftp.ini and the download folder of the program folder.
    explicit TdlgCRM_Download(QWidget *parent = nullptr);
    // The same with the server list and the download folder given (tests).
    TdlgCRM_Download(const QString &iniFile, const QString &downloadFolder, QWidget *parent = nullptr);

    QStackedWidget *PageControl = nullptr;
    TCrmServerPanel *Servers = nullptr;
    QPlainTextEdit *mmoLog = nullptr;
    QListWidget *lstFiles = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnClose = nullptr;

    int CurrentPage() const; // 1 to 3
    void ShowPage(int page);
    void BackClick();
    void NextClick();
    // The fetched files of page 3, from the download folder.
    void ListMemberFiles();
    // What a member file brings into the databases: nothing yet. The file
    // stays in the download folder as it is.
    void ImportMemberFile(const QString &fileName);
    QStringList TickedFiles() const;
    // The files given to ImportMemberFile by the last import.
    QStringList Imported() const { return m_imported; }

public slots:
    void reject() override;

protected:
    // Esc with the server editor open leaves the editor, as "Cancel" does;
    // the wizard itself stays.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fetch();
    void Import();
    void UpdateButtons();

    QString m_downloadFolder;
    bool m_busy = false;
    bool m_importDone = false;
    QStringList m_imported;
};
