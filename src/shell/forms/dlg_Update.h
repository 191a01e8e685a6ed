#pragma once
// The database "Update" dialog: shows the database's and the program's
// versions, lists the built-in update statements ticked by version, and runs
// the ticked ones with a log.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

class TdlgUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TdlgUpdate(QWidget *parent = nullptr);
    ~TdlgUpdate() override;

    QTabWidget *pgcPages = nullptr;
    QWidget *tsPage1 = nullptr, *tsPage2 = nullptr, *tsLog = nullptr, *tsUpdate = nullptr;
    QLabel *lblCurrent = nullptr;
    QLabel *lblNew = nullptr;
    QListWidget *lstUpdate = nullptr; // one checkable row per statement
    QListWidget *lstLog = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnClose = nullptr;

    // "Next >>" / "Start" and "<< Back".
    void NextClick();
    void BackClick();
    // Runs the ticked statements and closes the dialog.
    void Start();

private:
    QString m_dbVersion;
};
