#include "ui/dlg_SelCtR.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "ui/FormRoutines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kSelectOnStartup = QStringLiteral("SELECT COUNTER ON STARTUP");

TdmFBackEnd &BackEnd() {
    if (!dmFBackEnd) throw EPosError(QStringLiteral("The databases are not connected"));
    return *dmFBackEnd;
}

// Marks the workstation in use ("T") or free ("F"). Unlike the start-up's
// mark, a failure here is reported to the operator, who may pick again.
void MarkWorkstation(const QString &store, const QString &code, const QString &flag) {
    TQuery &q = BackEnd().qryTempApp;
    q.Close();
    q.SetSQL(QStringLiteral("Update Mas_WorkStation set m_Connect = :flag Where m_Store = :store and m_Code = :code"));
    q.ParamByName(QStringLiteral("flag"))->SetAsString(flag);
    q.ParamByName(QStringLiteral("store"))->SetAsString(store);
    q.ParamByName(QStringLiteral("code"))->SetAsString(code);
    q.ExecSQL();
}

class TCounterModel : public TDataSetModel {
public:
    using TDataSetModel::TDataSetModel;
    QVariant data(const QModelIndex &index, int role) const override {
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

void LoadCounters(TMemTable &counters) {
    TdmFBackEnd &be = BackEnd();
    TQuery &stores = be.qryTempGavSys;
    stores.Close();
    stores.SetSQL(QStringLiteral("Select m_Code, m_Desc, m_Region from mas_Store"));
    stores.Open();
    struct StoreRow {
        QString Desc;
        QVariant Region;
    };
    QHash<QString, StoreRow> storeOf;
    for (stores.First(); !stores.Eof(); stores.Next())
        storeOf.insert(stores.Fields(0)->AsString(), {stores.Fields(1)->AsString(), stores.Fields(2)->Value()});
    stores.Close();

    TQuery &ws = be.qryTempApp;
    ws.Close();
    ws.SetSQL(QStringLiteral("Select * from mas_Workstation Where m_WsType = :type Order By m_Store, m_Code"));
    ws.ParamByName(QStringLiteral("type"))->SetAsString(QStringLiteral("C"));
    ws.Open();
    counters.Close();
    counters.FieldDefs.clear();
    for (int i = 0; i < ws.FieldCount(); ++i) {
        const TField *f = ws.Fields(i);
        counters.FieldDefs.push_back({f->FieldName(), f->DataType(), f->Size()});
    }
    counters.FieldDefs.push_back({QStringLiteral("STORE"), TFieldType::ftString, 20});
    counters.FieldDefs.push_back({QStringLiteral("DESCRIPTION"), TFieldType::ftString, 100});
    counters.FieldDefs.push_back({QStringLiteral("REGION"), TFieldType::ftString, 20});
    counters.CreateDataSet();
    counters.DisableControls();
    for (ws.First(); !ws.Eof(); ws.Next()) {
        const QString store = ws.FieldByName(QStringLiteral("M_STORE"))->AsString();
        const auto it = storeOf.constFind(store);
        if (it == storeOf.constEnd()) continue;
        counters.Append();
        for (int i = 0; i < ws.FieldCount(); ++i) counters.Fields(i)->SetValue(ws.Fields(i)->Value());
        counters.FieldByName(QStringLiteral("STORE"))->SetAsString(store);
        counters.FieldByName(QStringLiteral("DESCRIPTION"))->SetAsString(it->Desc);
        counters.FieldByName(QStringLiteral("REGION"))->SetValue(it->Region);
        counters.Post();
    }
    ws.Close();
    counters.First();
    counters.EnableControls();
}

bool TakeCounter(const TTerminalInfo &counter, const QString &connected, bool selectOnStartup) {
    if (connected.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 &&
        ui::MessageBox(QStringLiteral("Terminal Currently Active,") + QStringLiteral("\r\n") +
                           QStringLiteral("Sharing Terminal May Cause Posting Error ! Continue ? "),
                       ui::MsgType::Warning, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return false;
    TdmFBackEnd &be = BackEnd();
    if (!TerminalInfo.Terminal.trimmed().isEmpty())
        MarkWorkstation(TerminalInfo.Store, TerminalInfo.Terminal, QStringLiteral("F"));
    TerminalInfo = counter;
    try {
        MarkWorkstation(TerminalInfo.Store, TerminalInfo.Terminal, QStringLiteral("T"));
    } catch (const EPosError &e) {
        const QString keep = TerminalInfo.StoreDescription;
        TerminalInfo = TTerminalInfo{};
        TerminalInfo.StoreDescription = keep;
        ui::ShowError(e.Message());
        return false;
    }
    be.ApplyTerminal();

    if (KelvIniFile) {
        KelvIniFile->WriteBool(kFrontPos, kSelectOnStartup, selectOnStartup);
        const QStringList parts = {TerminalInfo.Store.trimmed(), TerminalInfo.Terminal.trimmed(),
                                   TerminalInfo.Description.trimmed(), TerminalInfo.TerminalClass.trimmed(),
                                   TerminalInfo.StoreDescription.trimmed()};
        be.TerminalText = parts.join(QLatin1Char(','));
        KelvIniFile->WriteString(QStringLiteral("TERMINAL SETTING"), QStringLiteral("STORE / TERMINAL / DESCRIPTION"),
                                 be.TerminalText);
    }

    be.spUpdTerminal.Close();
    be.spUpdTerminal.Prepare();
    be.spUpdTerminal.ParamByName(QStringLiteral("ISTORE"))->SetAsString(TerminalInfo.Store);
    be.spUpdTerminal.ParamByName(QStringLiteral("ITERMINAL"))->SetAsString(TerminalInfo.Terminal);
    be.spUpdTerminal.ParamByName(QStringLiteral("ITERMINALDESC"))->SetAsString(TerminalInfo.Description);
    be.spUpdTerminal.ParamByName(QStringLiteral("ITERMINALCLASS"))->SetAsString(TerminalInfo.TerminalClass);
    be.spUpdTerminal.ExecProc();

    be.LoadStoreInfo();
    if (!TerminalInfo.Store.isEmpty() && !TerminalInfo.Terminal.isEmpty())
        be.ClearTerminalWork(TerminalInfo.Store, TerminalInfo.Terminal);
    return true;
}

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
    chkSelectOnStartup->setChecked(!KelvIniFile || KelvIniFile->ReadBool(kFrontPos, kSelectOnStartup, true));
    v->addWidget(chkSelectOnStartup);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    try {
        LoadCounters(qryCounter);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    m_model->SetDataSet(&qryCounter);
    grdCounter->setModel(m_model);
    if (m_model->CurrentRow() >= 0) grdCounter->selectRow(m_model->CurrentRow());

    connect(grdCounter->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) m_model->SetCurrentRow(current.row());
            });
    // A double click or Enter on a row.
    connect(grdCounter, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        m_model->SetCurrentRow(index.row());
        OKClick();
    });
    connect(btnOK, &QPushButton::clicked, this, &TdlgSelCtR::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgSelCtR::~TdlgSelCtR() {
    m_model->SetDataSet(nullptr);
    qryCounter.Close();
}

void TdlgSelCtR::OKClick() {
    if (!qryCounter.Active() || qryCounter.IsEmpty()) return;
    auto text = [this](const char *field) { return qryCounter.FieldByName(QString::fromLatin1(field))->AsString(); };
    const TTerminalInfo counter{text("M_STORE"), text("M_CODE"), text("M_DESC"), text("M_WSCLASS"), text("DESCRIPTION")};
    try {
        if (TakeCounter(counter, text("M_CONNECT"), chkSelectOnStartup->isChecked())) accept();
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

bool ExecSelectCounterDialog(QWidget *parent) {
    TdlgSelCtR dlg(parent);
    return dlg.exec() == QDialog::Accepted;
}
