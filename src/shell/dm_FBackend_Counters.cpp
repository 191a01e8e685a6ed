// Counter selection: the counters a PC may be bound to, and taking one.
#include "shell/dm_FBackend.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QHash>

namespace {
// This section is written by TakeCounter with the operator's choice, and SelectTerminal reads it
// at the next start, so the spelling here must match the one used there.
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kSelectOnStartup = QStringLiteral("SELECT COUNTER ON STARTUP");
} // namespace

// Writes "T" when a counter is taken and "F" when it is given up. It reuses the shared qryTempApp,
// so a result set the caller still has open there is lost. A store and code that match no row
// raise no error here, because the number of updated rows is not looked at.
void TdmFBackEnd::MarkWorkstation(const QString &store, const QString &code, const QString &flag) {
    TQuery &q = qryTempApp;
    q.Close();
    q.SetSQL(QStringLiteral("Update Mas_WorkStation set m_Connect = :flag Where m_Store = :store and m_Code = :code"));
    q.ParamByName(QStringLiteral("flag"))->SetAsString(flag);
    q.ParamByName(QStringLiteral("store"))->SetAsString(store);
    q.ParamByName(QStringLiteral("code"))->SetAsString(code);
    q.ExecSQL();
}

// All four values come from the session's TerminalInfo, so that must hold the new counter before
// this runs. SelectTerminal and TakeCounter both set it first.
void TdmFBackEnd::UpdateTerminalRow() {
    spUpdTerminal.Close();
    spUpdTerminal.Prepare();
    spUpdTerminal.ParamByName(QStringLiteral("ISTORE"))->SetAsString(SysSettings().Session.TerminalInfo.Store);
    spUpdTerminal.ParamByName(QStringLiteral("ITERMINAL"))->SetAsString(SysSettings().Session.TerminalInfo.Terminal);
    spUpdTerminal.ParamByName(QStringLiteral("ITERMINALDESC"))
        ->SetAsString(SysSettings().Session.TerminalInfo.Description);
    spUpdTerminal.ParamByName(QStringLiteral("ITERMINALCLASS"))
        ->SetAsString(SysSettings().Session.TerminalInfo.TerminalClass);
    spUpdTerminal.ExecProc();
}

// Joins workstations to their stores in memory, since the two lists are read through separate
// queries. The result has the workstation columns first, in their own order, followed by STORE,
// DESCRIPTION and REGION.
void TdmFBackEnd::LoadCounters(TMemTable &counters) {
    TQuery &stores = qryTempGavSys;
    stores.Close();
    stores.SetSQL(QStringLiteral("Select m_Code, m_Desc, m_Region from mas_Store"));
    stores.Open();
    struct StoreRow {
        QString Desc;
        QVariant Region;
    };
    // Keyed by the store code exactly as read. If a code occurred twice, the later row would
    // replace the earlier one.
    QHash<QString, StoreRow> storeOf;
    for (stores.First(); !stores.Eof(); stores.Next())
        storeOf.insert(stores.Fields(0)->AsString(), {stores.Fields(1)->AsString(), stores.Fields(2)->Value()});
    stores.Close();

    TQuery &ws = qryTempApp;
    ws.Close();
    ws.SetSQL(QStringLiteral("Select * from mas_Workstation Where m_WsType = :type Order By m_Store, m_Code"));
    ws.ParamByName(QStringLiteral("type"))->SetAsString(QStringLiteral("C"));
    ws.Open();
    counters.Close();
    counters.FieldDefs.clear();
    // Copying the definitions in order keeps column i the same in both data sets, and the value
    // copy further down relies on that. New columns therefore belong after this loop.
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
        // A workstation whose store is not in mas_Store is left out of the list, so it cannot be
        // chosen.
        if (it == storeOf.constEnd()) continue;
        counters.Append();
        for (int i = 0; i < ws.FieldCount(); ++i) counters.Fields(i)->SetValue(ws.Fields(i)->Value());
        counters.FieldByName(QStringLiteral("STORE"))->SetAsString(store);
        counters.FieldByName(QStringLiteral("DESCRIPTION"))->SetAsString(it->Desc);
        counters.FieldByName(QStringLiteral("REGION"))->SetValue(it->Region);
        counters.Post();
    }
    ws.Close();
    // Back to the top before the controls are switched on again, as the appends have left the
    // cursor on the last row.
    counters.First();
    counters.EnableControls();
}

// Returns false when the operator declines to share an active counter or when the new counter
// cannot be marked. The order matters: the old counter is released, the session is switched and
// the row marked, and only then are settings, terminal row and store data brought into line.
bool TdmFBackEnd::TakeCounter(const TTerminalInfo &counter, const QString &connected, bool selectOnStartup) {
    // Blanks and case are ignored, so "t " also counts as active. Any other value goes ahead
    // without a question.
    if (connected.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 &&
        ui::MessageBox(QStringLiteral("Terminal Currently Active,") + QStringLiteral("\r\n") +
                           QStringLiteral("Sharing Terminal May Cause Posting Error ! Continue ? "),
                       ui::MsgType::Warning, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return false;
    // Must come before the session is overwritten, because the old store and code are read from
    // it. When the same counter is taken again, its row goes to "F" here and back to "T" below.
    if (!SysSettings().Session.TerminalInfo.Terminal.trimmed().isEmpty())
        MarkWorkstation(SysSettings().Session.TerminalInfo.Store, SysSettings().Session.TerminalInfo.Terminal,
                        QStringLiteral("F"));
    SysSettings().Session.TerminalInfo = counter;
    try {
        MarkWorkstation(SysSettings().Session.TerminalInfo.Store, SysSettings().Session.TerminalInfo.Terminal,
                        QStringLiteral("T"));
    } catch (const EPosError &e) {
        // The old counter has already been released, so the session must not go on naming either
        // one. Resetting the whole structure would also lose the store description, hence the
        // copy.
        const QString keep = SysSettings().Session.TerminalInfo.StoreDescription;
        SysSettings().Session.TerminalInfo = TTerminalInfo{};
        SysSettings().Session.TerminalInfo.StoreDescription = keep;
        ui::ShowError(e.Message());
        return false;
    }
    // LoadStoreInfo further down looks the store up by SysUtil's code, which this call sets.
    ApplyTerminal();

    if (SysSettings().Paths.KelvIniFile) {
        SysSettings().Paths.KelvIniFile->WriteBool(kFrontPos, kSelectOnStartup, selectOnStartup);
        // The order is the one ParseTerminal reads back by position: store, terminal, description,
        // class, store description, for example "01,C1,Front,A,Main". WriteAuditRollFile also
        // takes the first two parts from this text.
        const QStringList parts = {SysSettings().Session.TerminalInfo.Store.trimmed(),
                                   SysSettings().Session.TerminalInfo.Terminal.trimmed(),
                                   SysSettings().Session.TerminalInfo.Description.trimmed(),
                                   SysSettings().Session.TerminalInfo.TerminalClass.trimmed(),
                                   SysSettings().Session.TerminalInfo.StoreDescription.trimmed()};
        TerminalText = parts.join(QLatin1Char(','));
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("TERMINAL SETTING"),
                                                     QStringLiteral("STORE / TERMINAL / DESCRIPTION"), TerminalText);
    }

    UpdateTerminalRow();

    LoadStoreInfo();
    if (!SysSettings().Session.TerminalInfo.Store.isEmpty() && !SysSettings().Session.TerminalInfo.Terminal.isEmpty())
        ClearTerminalWork(SysSettings().Session.TerminalInfo.Store, SysSettings().Session.TerminalInfo.Terminal);
    return true;
}

// Brings the next end-of-shift number in Kelv.ini up to the activities table and returns the
// number to use. KelvIniFile must be set before the call. With 5 in the settings and 7 as the
// highest recorded number, 8 is stored and returned; with 8 in the settings and 7 recorded,
// nothing changes.
int TdmFBackEnd::ReconcileShiftKeys(const QString &store, const QString &counter) {
    TIniFile &kelv = *SysSettings().Paths.KelvIniFile;
    const QString eos = QStringLiteral("EOS");
    const int next = kelv.ReadInteger(eos, QStringLiteral("EOS_NEXT_NO"), 1);
    // Without the connection or the table there is nothing to compare with, so the number from the
    // settings stands.
    if (!DBGavo.Connected() || !DBGavo.TableExists(QStringLiteral("POS_ACTIVITIES"))) return next;
    const QVariantList last = DBGavo.SelectKeptRow(
        QStringLiteral("Select first 1 OR_SEQNO, OR_SHIFT from POS_ACTIVITIES Where OR_CODE = ? and OR_STORE = ? "
                       "and OR_CTRNO = ? and OR_SEQNO > 0 Order By OR_SEQNO desc"),
        {eos, store, counter});
    // A recorded number equal to next means next is already used, so equality must go on to the
    // correction below.
    if (last.isEmpty() || last.value(0).toInt() < next) return next;
    const int following = last.value(0).toInt() + 1;
    // The shift of the last recorded row is stored along with the number, so the two keys describe
    // the same closing.
    kelv.WriteStrings(eos, {{QStringLiteral("EOS_NEXT_NO"), QString::number(following)},
                            {QStringLiteral("EOS_SHIFT_CLOSED"), last.value(1).toString().trimmed()}});
    WriteAuditRollFile(QStringLiteral("EOS #%1 Of Shift %2 Recorded In Settings")
                           .arg(last.value(0).toInt())
                           .arg(last.value(1).toString().trimmed()));
    return following;
}
