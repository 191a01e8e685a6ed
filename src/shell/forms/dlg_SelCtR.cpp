/*
 * Shows the counters the back end loads into qryCounter and passes the chosen one to TakeCounter,
 * closing only when that returns true. The grid, the model and the table share one current row:
 * moving in the grid sets it through the model, and OKClick reads the fields of that record, not
 * the grid's selection. Load and take errors are shown as messages and leave the dialog usable.
 */
#include "shell/forms/dlg_SelCtR.h"

#include "platform/Errors.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "platform/forms/FormRoutines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kSelectOnStartup = QStringLiteral("SELECT COUNTER ON STARTUP");

// Turns a missing back end into an EPosError, which both the constructor and OKClick catch and
// show, so neither dereferences a null pointer.
TdmFBackEnd &BackEnd() {
    if (!dmFBackEnd) throw EPosError(QStringLiteral("The databases are not connected"));
    return *dmFBackEnd;
}

// Draws M_CONNECT as a check box in place of its letter: "T" or " t " is checked, while "F" or an
// empty value is unchecked. Other columns pass straight through to the base model.
class TCounterModel : public TDataSetModel {
public:
    using TDataSetModel::TDataSetModel;
    QVariant data(const QModelIndex &index, int role) const override {
        // The column is found by field name, so reordering the list given to SetColumns does not
        // break the check box.
        const bool connected = index.isValid() && index.column() == ColumnOfField(QStringLiteral("M_CONNECT"));
        if (!connected) return TDataSetModel::data(index, role);
        const QString flag = TDataSetModel::data(index, Qt::DisplayRole).toString();
        if (role == Qt::CheckStateRole)
            return flag.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole) return QVariant();
        return TDataSetModel::data(index, role);
    }
};
} // namespace

TdlgSelCtR::TdlgSelCtR(QWidget *parent) : QDialog(parent) {
    InstallFormBehaviour();
    setObjectName(QStringLiteral("dlgSelCtR"));
    setWindowTitle(QStringLiteral("Select Counter..."));
    resize(640, 400);
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Select Counter ..."), this);
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    heading->setFont(hf);
    v->addWidget(heading);

    m_model = new TCounterModel(this);
    m_model->SetColumns({{QStringLiteral("M_STORE"), QStringLiteral("Store")},
                         {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                         {QStringLiteral("M_CODE"), QStringLiteral("Counter")},
                         {QStringLiteral("M_DESC"), QStringLiteral("Counter Desc")},
                         {QStringLiteral("M_CONNECT"), QStringLiteral("Connected")}});
    grdCounter = new QTableView(this);
    grdCounter->setObjectName(QStringLiteral("grdCounter"));
    grdCounter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCounter->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCounter->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCounter->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdCounter, 1);

    chkSelectOnStartup = new QCheckBox(QStringLiteral("Select Counter On Startup"), this);
    // Ticking the box stores nothing by itself; its state goes to TakeCounter on OK, so Cancel
    // drops the change.
    chkSelectOnStartup->setChecked(KelvBool(kFrontPos, kSelectOnStartup, true));
    v->addWidget(chkSelectOnStartup);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter on a row reaches OKClick through the grid's activated signal; an auto-default button
    // would be pressed by the same key as well.
    for (QPushButton *b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    // A failed load does not stop the constructor: the message is shown and the dialog still
    // opens, and OKClick does nothing while the table is closed or empty.
    try {
        BackEnd().LoadCounters(qryCounter);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    m_model->SetDataSet(&qryCounter);
    grdCounter->setModel(m_model);
    if (m_model->CurrentRow() >= 0) grdCounter->selectRow(m_model->CurrentRow());

    // The selection model exists only once setModel has run, so this connection cannot move
    // further up. Coming after selectRow, it also leaves the initial selection out of the
    // write-back.
    connect(grdCounter->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) m_model->SetCurrentRow(current.row());
            });
    // A double click or Enter on a row.
    connect(grdCounter, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        // The row is made current first because OKClick reads the table's current record.
        m_model->SetCurrentRow(index.row());
        OKClick();
    });
    connect(btnOK, &QPushButton::clicked, this, &TdlgSelCtR::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The model is a child object and outlives the member qryCounter, since children are deleted in
// the QObject base destructor. It must therefore let go of the table here, before the table is
// closed and destroyed.
TdlgSelCtR::~TdlgSelCtR() {
    m_model->SetDataSet(nullptr);
    qryCounter.Close();
}

void TdlgSelCtR::OKClick() {
    if (!qryCounter.Active() || qryCounter.IsEmpty()) return;
    auto text = [this](const char *field) { return qryCounter.FieldByName(QString::fromLatin1(field))->AsString(); };
    // M_WSCLASS has no column in the grid but is read here, so the loaded table has to carry it.
    const TTerminalInfo counter{text("M_STORE"), text("M_CODE"), text("M_DESC"), text("M_WSCLASS"),
                                text("DESCRIPTION")};
    try {
        // When TakeCounter returns false or throws, the dialog stays open for another choice.
        if (BackEnd().TakeCounter(counter, text("M_CONNECT"), chkSelectOnStartup->isChecked())) accept();
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

bool ExecSelectCounterDialog(QWidget *parent) {
    TdlgSelCtR dlg(parent);
    return dlg.exec() == QDialog::Accepted;
}
