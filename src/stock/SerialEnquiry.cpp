/*
 * Checks a serial-number request, finds the item in the item master, builds one statement with
 * named parameters for the chosen type and opens it on that type's database. The statement text
 * and its parameter list are built side by side from the same conditions, so a change to one needs
 * the same change to the other. The status word is not selected: it is calculated for a row from
 * its code columns, by the rules of the answer type last set in Run.
 */
#include "stock/SerialEnquiry.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"

#include <QTime>

namespace {

QString Sn(const char *s) { return QString::fromLatin1(s); }

const QString kSerialStatusField = Sn("STATUS");

// One select of a sales answer: the rows of the item itself, or those where
// it is a component of a packaging item.
QString SalesSelect(const TSerialRequest &r, const QString &itemColumn) {
    // The date column depends on the type and must agree with the one SerialAnswerColumns names.
    const bool periodic = r.Type == sePeriodicSales;
    QString sql = Sn("Select sd_Store, sd_CtrNo, ") + (periodic ? Sn("sd_CloseDate") : Sn("sd_DateTime")) +
                  Sn(", sd_OperID, sd_RcptNo, sd_CustomerID, sd_SN, sd_PluNo, sd_Barcode, sd_Alu, sd_ShortDesc, "
                     "sd_Status, sd_Qty, sd_Stk_Color, sd_Stk_Size from Pos_SubDtl Where ");
    if (periodic && r.UseDates) sql += Sn("sd_CloseDate between :DateFrom and :DateTo and ");
    sql += itemColumn + Sn(" = :Link");
    // A row without a serial number is no answer; the empty string is a
    // literal, never a name.
    sql += r.Serial.isEmpty() ? Sn(" and sd_SN <> ''") : Sn(" and sd_SN = :Serial");
    sql += Sn(" and sd_Store between :StoreFrom and :StoreTo");
    if (!r.Customer.trimmed().isEmpty()) sql += Sn(" and sd_CustomerID = :Customer");
    return sql;
}

} // namespace

QStringList SerialEnquiryTypes() { return {Sn("Movement"), Sn("Daily Sales"), Sn("Periodic Sales")}; }

// A code not listed gives an empty word here, whereas SalesStatusWord gives NIL.
QString MovementStatusWord(const QString &code) {
    if (code == QLatin1String("F")) return Sn("AVAILABLE");
    if (code == QLatin1String("T")) return Sn("SOLD");
    if (code == QLatin1String("S")) return Sn("SUSPENDED / COMMITTED");
    if (code == QLatin1String("L")) return Sn("WRITE OFF");
    return QString();
}

QString SalesStatusWord(const QString &code, double qty) {
    const QString c = code.toUpper();
    // The quantity matters for NS alone: ns with -1 is a refund, but SV with -1 stays a suspend
    // void.
    if (c == QLatin1String("NS")) return qty < 0 ? Sn("REFUND") : Sn("NORMAL SALES");
    if (c == QLatin1String("RD")) return Sn("REDEEM");
    if (c == QLatin1String("SP")) return Sn("SUSPENDED / COMMITTED");
    if (c == QLatin1String("SV")) return Sn("SUSPEND VOID");
    if (c == QLatin1String("TV")) return Sn("TRANSACTION VOID");
    if (c == QLatin1String("AV")) return Sn("ALL VOID");
    return Sn("NIL");
}

// The hidden status and quantity columns are the ones the calculated STATUS is worked out from, so
// they must stay in the statements although they are not shown. A type other than movement and
// periodic gets the daily columns.
QList<TSerialColumn> SerialAnswerColumns(int type) {
    if (type == seMovement)
        return {{Sn("S_STORE"), Sn("STORE"), 6, true},
                {Sn("S_SN"), Sn("SERIAL NUMBER"), 40, true},
                {kSerialStatusField, Sn("STATUS"), 30, true},
                {Sn("S_STATUS"), QString(), 1, false},
                {Sn("S_PLULINKID"), QString(), 60, false}};
    const bool periodic = type == sePeriodicSales;
    return {{Sn("SD_STORE"), Sn("STORE"), 6, true},
            {Sn("SD_CTRNO"), Sn("COUNTER"), 6, true},
            {periodic ? Sn("SD_CLOSEDATE") : Sn("SD_DATETIME"), Sn("DATE"), periodic ? 15 : 22, true},
            {Sn("SD_OPERID"), Sn("OPERATOR"), 6, true},
            {Sn("SD_RCPTNO"), Sn("RECEIPT"), 9, true},
            {Sn("SD_CUSTOMERID"), Sn("CUST #"), 6, true},
            {Sn("SD_SN"), Sn("SERIAL NUMBER"), 40, true},
            {kSerialStatusField, Sn("STATUS"), 30, true},
            {Sn("SD_PLUNO"), Sn("PLU CODE"), 15, true},
            {Sn("SD_BARCODE"), Sn("BAR CODE"), 40, true},
            {Sn("SD_ALU"), Sn("ALU CODE"), 40, true},
            // The daily answer's title has always been spelt so.
            {Sn("SD_SHORTDESC"), periodic ? Sn("DESCRIPTION") : Sn("DESRIPTION"), 40, true},
            {Sn("SD_STK_COLOR"), Sn("COLOR"), 10, true},
            {Sn("SD_STK_SIZE"), Sn("SIZE"), 10, true},
            {Sn("SD_STATUS"), QString(), 2, false},
            {Sn("SD_QTY"), QString(), 10, false}};
}

// Blanks count as empty in this test only; the values themselves go to the database untrimmed.
bool SerialRequestComplete(const TSerialRequest &r) {
    return !r.StoreFrom.trimmed().isEmpty() && !r.StoreTo.trimmed().isEmpty() && !r.Code.trimmed().isEmpty();
}

std::optional<QString> FindSerialItem(TDatabase &app, const QString &code) {
    // One code may be one item's PLU code and another's bar code: the PLU
    // code wins, then the bar code, then the ALU code, so the answer never
    // depends on the order the database reads the rows in.
    TQuery q(Sn("qryFindSN"));
    q.SetDatabase(&app);
    q.SetSQL(Sn("Select first 1 m_PluLinkID from mas_Stock Where m_PluCode = :Code or m_BarCode = :Code or "
                "m_Alu = :Code order by case when m_PluCode = :Code then 0 when m_BarCode = :Code then 1 else 2 "
                "end, m_PluLinkID"));
    q.ParamByName(Sn("Code"))->SetAsString(code);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName(Sn("M_PLULINKID"))->AsString();
}

// The optional values are added only when their marker is in the SQL. For a movement enquiry
// without a serial number the list is Link, StoreFrom and StoreTo.
TSerialStatement SerialAnswerStatement(const TSerialRequest &r, const QString &linkId) {
    TSerialStatement st;
    st.Params.append({Sn("Link"), linkId});
    if (!r.Serial.isEmpty()) st.Params.append({Sn("Serial"), r.Serial});
    st.Params.append({Sn("StoreFrom"), r.StoreFrom});
    st.Params.append({Sn("StoreTo"), r.StoreTo});
    if (r.Type == seMovement) {
        st.Sql = Sn("Select S_Store, s_SN, S_STATUS, s_PluLinkID from STK_MOVEMENT_SN Where s_PluLinkID = :Link");
        // Without a serial number this lists the item's rows with no test on s_SN, unlike the
        // sales answers, which leave out empty ones.
        if (!r.Serial.isEmpty()) st.Sql += Sn(" and s_SN = :Serial");
        st.Sql += Sn(" and s_Store between :StoreFrom and :StoreTo order by S_Store, S_SN");
        return st;
    }
    // The first half finds sales of the item itself, the second those where it is a component.
    // Union drops duplicates, so a row that meets both conditions comes back once. Both halves use
    // the same parameter names, hence a single value for each.
    st.Sql = SalesSelect(r, Sn("sd_PluLinkID")) + Sn(" Union ") + SalesSelect(r, Sn("sd_HMPluLinkID"));
    if (!r.Customer.trimmed().isEmpty()) st.Params.append({Sn("Customer"), r.Customer});
    // This must be the same test as in SalesSelect, or a date marker would go without a value.
    // Both bounds are midnights and are included.
    if (r.Type == sePeriodicSales && r.UseDates) {
        st.Params.append({Sn("DateFrom"), QDateTime(r.DateFrom, QTime(0, 0))});
        st.Params.append({Sn("DateTo"), QDateTime(r.DateTo, QTime(0, 0))});
    }
    return st;
}

// ---------------------------------------------------------------- the enquiry

TSerialEnquiry::TSerialEnquiry(const TTillContext &till) : m_till(till) {
    qryEnqSN.AddCalcField(kSerialStatusField, TFieldType::ftString, 30);
    // The handler reads m_answerType when a row is calculated, not when it is installed, so one
    // handler serves all three types. It holds this, so the object must not be copied; the deleted
    // copy operations see to that.
    qryEnqSN.OnCalcFields = [this](TDataSet *ds) {
        QString word;
        if (m_answerType == seMovement) {
            word = MovementStatusWord(ds->FieldByName(Sn("S_STATUS"))->AsString());
        } else {
            word =
                SalesStatusWord(ds->FieldByName(Sn("SD_STATUS"))->AsString(), ds->FieldByName(Sn("SD_QTY"))->AsFloat());
        }
        ds->FieldByName(kSerialStatusField)->SetAsString(word);
    };
}

void TSerialEnquiry::Clear() { qryEnqSN.Close(); }

bool TSerialEnquiry::Run(const TSerialRequest &request) {
    if (!SerialRequestComplete(request)) {
        ui::ShowError(Sn("Invalid Entry !"));
        return false;
    }
    Clear();
    try {
        const std::optional<QString> link = FindSerialItem(m_till.BackEnd.dbGavAppData, request.Code);
        if (!link) {
            ui::ShowError(Sn("Item Not Found !"));
            return false;
        }
        const TSerialStatement st = SerialAnswerStatement(request, *link);
        // Set before Open, because calculating the rows picks the status columns by it: S_STATUS
        // is only in a movement answer, SD_STATUS and SD_QTY only in a sales answer.
        m_answerType = request.Type;
        qryEnqSN.SetDatabase(request.Type == seDailySales ? &m_till.BackEnd.DBGavo : &m_till.BackEnd.dbGavStkData);
        qryEnqSN.SetSQL(st.Sql);
        for (const auto &[name, value] : st.Params) qryEnqSN.ParamByName(name)->Value = value;
        qryEnqSN.Open();
        return true;
    } catch (const EPosError &e) {
        Clear();
        ui::ShowError(e.Message());
        return false;
    }
}
