#pragma once
// The "Select Counter..." dialog: binds this PC to one counter (a
// workstation of type 'C') of the application database. The back-end module
// lists the counters and takes the one chosen.
#include "platform/data/DataSet.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;
class TDataSetModel;

class TdlgSelCtR : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSelCtR(QWidget *parent = nullptr);
    ~TdlgSelCtR() override;

    TMemTable qryCounter{QStringLiteral("qryCounter")};
    TDataSetModel *Model() const { return m_model; }

    QTableView *grdCounter = nullptr;
    QCheckBox *chkSelectOnStartup = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Takes the counter of the current row.
    void OKClick();

private:
    TDataSetModel *m_model = nullptr;
};

// Shows the dialog modally; true when a counter was taken.
bool ExecSelectCounterDialog(QWidget *parent);
