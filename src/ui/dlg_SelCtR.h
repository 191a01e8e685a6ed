#pragma once
// The "Select Counter..." dialog: binds this PC to one counter (a
// workstation of type 'C') of the application database.
#include "platform/data/DataSet.h"
#include "shell/u_SysUtil.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;
class TDataSetModel;

// Fills counters with every workstation of type 'C' of the application
// database and its store's M_CODE as STORE, M_DESC as DESCRIPTION and
// M_REGION as REGION from the system database, by workstation store and
// code. The two databases are separate connections, so the join is made
// here; a workstation without its store is left out.
void LoadCounters(TMemTable &counters);

// Binds this PC to the counter: asks first when another till has it in use
// (connected "T"), frees the old counter, marks the new one, applies it,
// stores it in Kelv.ini, registers it with the front POS database, loads the
// store and clears the counter's unfinished work. False when the cashier
// declined or the counter could not be marked (then the terminal record is
// left without store and terminal and the error was shown).
bool TakeCounter(const TTerminalInfo &counter, const QString &connected, bool selectOnStartup);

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
