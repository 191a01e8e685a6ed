// The customer routines of the customer module: loading a customer or member
// card with its balance row, the derived balance figures, code resolution,
// the item lookup texts, lockers and the GST reference number.
#include "platform/Latin1.h"
#include "promotions/dm_FCustomer.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace {

// Database aliases, not file names: datasets take them as DatabaseName, and NextGstRefNo finds its
// connection by one. OpenCustomer swaps kApp and kStock for the remote pair together, so a
// customer and its balance row come from the same side.
const QString kApp = QStringLiteral("dbGavApp");
const QString kStock = QStringLiteral("dbGavStk");
const QString kRemoteApp = QStringLiteral("RemoteApp");
const QString kRemoteStk = QStringLiteral("RemoteStk");
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
// Key (S_STORE_FROM) of the one STK_REFERENCE row that holds the GST counter. It carries no store
// code, so the stores on this database share a single number series.
const QString kGstSource = QStringLiteral("GST-");

// A missing column reads as empty text, so flag tests such as M_PREPAID = "T" simply fail instead
// of raising an error.
QString Text(TDataSet &ds, const char *name) {
    TField *f = ds.FindField(S(name));
    return f ? f->AsString() : QString();
}

// Null for an empty or missing column.
QVariant Value(TDataSet &ds, const char *name) {
    // A closed or empty dataset counts as null too. That lets a customer without a balance row go
    // through the calculations with zeros.
    if (!ds.Active() || ds.IsEmpty()) return QVariant();
    TField *f = ds.FindField(S(name));
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// Null becomes 0 here. Use Value where "no value" must stay distinct from zero, as the expiry date
// and the expired sales amount do.
double Number(TDataSet &ds, const char *name) { return Value(ds, name).toDouble(); }

// Half away from zero to cents.
double Cents(double x) { return RoundAmount(2, Currency::FromDouble(x)).ToDouble(); }

// The item and price columns of the item lookups.
const char *const kLookupItemColumns =
    "Mas_Stock.M_SHORTDESC, Mas_Stock.M_SALEUNIT, Mas_Stock.M_SHELF, Mas_Stock.M_REMARK, Mas_Stock.M_DESC, "
    "Mas_Stock.M_ODESC, Mas_Stock.M_POINT, Mas_Stock.M_LINKCODE, Mas_Stock.M_SALEPACK, Mas_Stock.M_ACTIVE, "
    "Mas_Stock.M_PLULINKID, ";
// Ends without a comma because "from" follows directly, while kLookupItemColumns ends with one
// because more columns follow. Keep both endings, and the trailing blanks, when adding columns.
const char *const kLookupPriceColumns =
    "mas_Stock_Price.M_LEVEL, mas_Stock_Price.M_PRICE, mas_Stock_Price.M_DATEFROM, mas_Stock_Price.M_DATETO, "
    "mas_Stock_Price.M_TIMEFROM, mas_Stock_Price.M_TIMETO, mas_Stock_Price.M_DISCPRICE, "
    "mas_Stock_Price.M_DATEACTIVE, mas_Stock_Price.M_TIMEACTIVE, mas_Stock_Price.M_QTY, mas_Stock_Price.M_OFQTY, "
    "mas_Stock_Price.M_DISCPERC, mas_Stock_Price.M_DISCAMT ";
// Single-unit price rows of the level (parameter "level", upper case).
const char *const kLookupLevelCondition = "and Upper(mas_Stock_Price.m_Level) = :level "
                                          "and mas_Stock_Price.m_Qty = 1 and mas_Stock_Price.m_OfQty = 1 ";

// A write that lost a race with another counter and may simply be tried again.
bool LostRace(const QString &message) {
    // The error is recognised by its message text, compared in lower case. A primary key violation
    // counts as a lost race because two counters may both find no GST row and both insert the
    // first number; the loser finds the row on its next try.
    const QString m = message.toLower();
    return m.contains(QLatin1String("update conflicts")) || m.contains(QLatin1String("deadlock")) ||
           m.contains(QLatin1String("lock conflict")) || m.contains(QLatin1String("violation of primary")) ||
           m.contains(QLatin1String("violation of primary or unique key"));
}

} // namespace

// Gives the datasets their fixed texts and aliases without opening any. qryCustomer and
// qryCustBalance are left out of the alias loop because their database is chosen at each load,
// shop or remote.
void TdmFCustomer::SetUpCustomerDatasets() {
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&qrySubMember, &qryStocksdw, &qryMultipleBarcode,
                                                          &qryRedeemStk, &qryCategory, &tblMeasure, &TblMasPymt,
                                                          &tblMasPymtSdw, &tblUser, &tblShift, &qryTerminal, &qryDisc})
        static_cast<TDBDataSet *>(ds)->DatabaseName = kApp;
    qryCustomer.SetSQL(S("Select * from mas_Customer Where m_Code = :code"));
    qryCustBalance.SetSQL(S("Select * from Sal_Customer_Bal Where cb_Code = :m_Code "));
    // The balance query follows the M_CODE of the customer row; no routine here binds its m_Code
    // by hand. The customer therefore has to be open before the balance query is opened.
    qryCustBalance.SetMasterSource(&qryCustomer, S("M_CODE"), S("CB_CODE"));
    for (const char *name : {"Balance", "DebtAmt", "PrepaidAmt", "Point", "PointAvail"})
        qryCustomer.AddCalcField(S(name), TFieldType::ftFloat);
    // Nothing is worked out here: the handler copies m_figures into the row, and a null figure
    // shows as an empty field. Changing m_figures alone changes nothing on screen until
    // ShowFigures has the row read again.
    qryCustomer.OnCalcFields = [this](TDataSet *ds) {
        ds->FieldByName(S("Balance"))->SetValue(m_figures.balance);
        ds->FieldByName(S("DebtAmt"))->SetValue(m_figures.debtAmt);
        ds->FieldByName(S("PrepaidAmt"))->SetValue(m_figures.prepaidAmt);
        ds->FieldByName(S("Point"))->SetValue(m_figures.point);
        ds->FieldByName(S("PointAvail"))->SetValue(m_figures.pointAvail);
    };
    // The formats are set on the opened dataset's fields, so they are applied again after each
    // opening. Amounts get thousands separators, points do not: 1234.5 shows as 1,234.50 or as
    // 1234.50.
    qryCustomer.AfterOpen = [](TDataSet *ds) {
        for (const char *name : {"Balance", "DebtAmt", "PrepaidAmt"})
            ds->FieldByName(S(name))->DisplayFormat = S("#,0.00");
        for (const char *name : {"Point", "PointAvail"}) ds->FieldByName(S(name))->DisplayFormat = S("#0.00");
    };

    qryRedeemStk.SetSQL(S("Select * from Mas_Stock Where m_Point > 0 Order by m_PluLinkID"));
    qryCategory.SetSQL(S("Select * from MAS_CATEGORY order by m_code"));
    tblMeasure.TableName = S("MAS_MEASUREMENT_LINK");
    tblMeasure.ReadOnly = true;
    TblMasPymt.TableName = S("MAS_PAYMENT");
    TblMasPymt.ReadOnly = true;
    tblMasPymtSdw.TableName = S("MAS_PAYMENT");
    tblMasPymtSdw.ReadOnly = true;
    tblUser.TableName = S("MAS_USER");
    tblUser.ReadOnly = true;
    tblShift.TableName = S("MAS_SHIFT");
    tblShift.ReadOnly = true;
    qryTerminal.SetSQL(S("Select * from mas_WorkStation Where m_Store = :m_Code "));

    // Up to three statuses, each a bound value; a shorter list repeats its
    // first so the statement stays one and the same. The store is a
    // parameter too, never part of the text.
    DiscountQueryText = S("Select * From Mas_Discount Where m_Status in (:Status1, :Status2, :Status3) "
                          "and m_Discount_Type = :DiscountType And M_Code in (Select M_DiscCode From "
                          "Mas_Discount_Store Where M_Store = 'ALL' or M_Store = :Store)");
    qryDisc.SetSQL(DiscountQueryText);
    qryDisc.ParamByName(S("Store"))->SetAsString(SysUtil ? SysUtil->StoreCode : QString());
}

void TdmFCustomer::OpenDiscountList(const QStringList &statuses, const QString &discountType) {
    // Checked before the query is closed, so a wrong call leaves the list opened before as it was.
    // It also guarantees that statuses.first() below has an element.
    if (statuses.isEmpty() || statuses.size() > 3) throw EPosError(S("A discount list takes one to three statuses."));
    // Every list of the line discounts and of the tender screen reads the
    // master through this one query: each opening sets the statement and
    // every parameter, so none takes over what the one before left.
    qryDisc.Close();
    qryDisc.SetSQL(DiscountQueryText);
    // With {"D", "S"} the three parameters become D, S, D. The repeated value adds no rows, since
    // it stands in an "in" list.
    for (int i = 0; i < 3; ++i)
        qryDisc.ParamByName(S("Status") + QString::number(i + 1))->SetAsString(statuses.value(i, statuses.first()));
    qryDisc.ParamByName(S("DiscountType"))->SetAsString(discountType);
    qryDisc.ParamByName(S("Store"))->SetAsString(SysUtil ? SysUtil->StoreCode : QString());
    qryDisc.Open();
    // The rates and amounts with the amount decimals, in every list alike.
    ShowAmounts(qryDisc, {"M_DISCOUNT"});
}

// ---------------------------------------------------------------- customers

bool TdmFCustomer::FindCustomerCode(TQuery &customerQuery, TQuery &cardQuery, QString &code) {
    // A code longer than a column is none of its values: it is looked for
    // only where it fits (a member card's code may be longer than a
    // customer's).
    const auto key = customerQuery.Database()->FitToColumn(S("MAS_CUSTOMER"), S("M_CODE"), code);
    // Closed even when the code does not fit the column, so the rows of an earlier customer cannot
    // be mistaken for a result. The query passed in must already hold a statement with the
    // parameter "code".
    customerQuery.Close();
    if (key) {
        customerQuery.ParamByName(S("code"))->SetAsString(*key);
        customerQuery.Open();
        // A direct hit wins over a card code of the same text. The code stays as the caller gave
        // it, and the query stays open on the customer.
        if (!customerQuery.IsEmpty()) return true;
    }
    const auto card = cardQuery.Database()->FitToColumn(S("MAS_CUSTOMER_SUB"), S("M_SUBCODE"), code);
    if (!card) return false;
    cardQuery.Close();
    // The statement is set on every call because the card query may be a shared scratch query;
    // LoadCustomer passes qrytemp.
    cardQuery.SetSQL(S("Select * from mas_Customer_Sub where m_SubCode = :code"));
    cardQuery.ParamByName(S("code"))->SetAsString(*card);
    cardQuery.Open();
    if (cardQuery.IsEmpty()) return false;
    // The customer's code has to be taken before the card query is closed, as its row is gone
    // afterwards.
    const QString main = cardQuery.FieldByName(S("M_CODE"))->AsString();
    cardQuery.Close();
    customerQuery.Close();
    customerQuery.ParamByName(S("code"))->SetAsString(main);
    customerQuery.Open();
    // A card whose customer no longer exists counts as not found. The caller's code is replaced
    // only after this test, so it is unchanged whenever the result is false.
    if (customerQuery.IsEmpty()) return false;
    code = main;
    return true;
}

// The card code is resolved in a local copy, so the caller's text does not change; the customer's
// real code is M_CODE of qryCustomer. Whatever qrytemp held may be lost, since it serves as the
// card query.
bool TdmFCustomer::LoadCustomer(const QString &alias, const QString &code) {
    qryCustomer.Close();
    qryCustomer.DatabaseName = alias;
    qryCustomer.SetSQL(S("Select * from mas_Customer Where m_Code = :code"));
    QString resolved = code;
    // Card codes are always looked up in the shop's own database.
    return FindCustomerCode(qryCustomer, qrytemp, resolved);
}

// The order matters: old figures and balance row go first, then the customer is loaded, then its
// balance row, which follows it. The expiry refusal comes before the other boxes and the
// calculation, so a refused member gets neither. The reminders never stop the load.
bool TdmFCustomer::OpenCustomer(const QString &code, bool useRemote) {
    // The search list follows every load, whatever its outcome.
    struct ReopenSearchList {
        TTable &table;
        bool wasOpen;
        ~ReopenSearchList() {
            // The destructor also runs while a database error is on its way to the caller. An
            // exception leaving it would end the program, so a failed reopening is swallowed here.
            try {
                table.Close();
                if (wasOpen) table.Open();
            } catch (const std::exception &) {
                // The load's own outcome or error is what the caller needs.
            }
        }
    } reopen{tblCustomerSdw, tblCustomerSdw.Active()};

    // Cleared before anything can fail, so neither the balance nor the available points of the
    // customer before can show under the new one.
    m_figures = {};
    QString appAlias = kApp, stockAlias = kStock;
    // When remote redeem is not enabled, a request for it quietly falls back to the shop's own
    // databases.
    if (useRemote && dmFBackEnd && dmFBackEnd->UseRemoteRedeem) {
        dmFBackEnd->ConnectRemoteRedeem();
        appAlias = kRemoteApp;
        stockAlias = kRemoteStk;
    }
    qryCustBalance.Close();
    if (!LoadCustomer(appAlias, code)) {
        qryCustomer.Close();
        return false;
    }
    qryCustBalance.DatabaseName = stockAlias;
    // A customer without a balance row is still loaded; the figures then start from zero amounts.
    qryCustBalance.Open();

    const QDate today = Clock::Today();
    const QVariant expireValue = Value(qryCustomer, "M_EXPIRE");
    // A null expiry gives an invalid date, which switches off both the refusal and the reminder
    // below. The expiry day itself still counts as valid: with 10 March the refusal starts on 11
    // March.
    const QDate expire = expireValue.isValid() ? expireValue.toDateTime().date() : QDate();
    // A member without an expiry date is taken as not expiring.
    if (Text(qryCustomer, "M_CHECKDATE").trimmed().toUpper() == QLatin1String("T") && expire.isValid() &&
        today > expire) {
        ui::MessageBox(S("Membership Expired Since \"") + expire.toString(S("dd/MM/yyyy")) + S("\""),
                       ui::MsgType::Information);
        // Nothing of a refused member stays loaded for the sale to pick up.
        qryCustBalance.Close();
        qryCustomer.Close();
        return false;
    }

    if (expire.isValid() && KelvBool(kFrontPos, S("PROMPT CUSTOMER EXPIRY DATE"), false)) {
        const qint64 daysLeft = today.daysTo(expire);
        // A setting of 30 brings the reminder with 30 days left but not with 31. With the default
        // 0 it does not come before the expiry day itself.
        if (KelvInt(kFrontPos, S("CUSTOMER BALANCE OF DAY"), 0) >= daysLeft) {
            const QVariant expSales = Value(qryCustBalance, "CB_EXPSALESAMT");
            const QString amount =
                expSales.isValid() ? FormatFloat(S("#,0.00"), Cents(expSales.toDouble())) : S("0.00");
            // The second arg call fills %2 to %5 in one pass, so a "%1"-like mark inside the
            // configured message is printed as it stands and not replaced by a later value.
            ui::MessageBox(
                S("Membership will expire within %1 day(s) on %2.\r\n%3\r\n%4 = %5")
                    .arg(daysLeft)
                    .arg(expire.toString(S("dd/MM/yyyy")),
                         KelvString(kFrontPos, S("CUSTOMER EXPIRE MESSAGE"), S("Please renew your membership")),
                         S("Expired Sales Amount"), amount),
                ui::MsgType::Information);
        }
    }

    // Only the month is compared, so a birthday of 14 May brings the box at every load during May,
    // whatever the day or year.
    const QVariant birthday = Value(qryCustomer, "M_BIRTHDAY");
    if (birthday.isValid() && birthday.toDateTime().date().month() == today.month() &&
        KelvBool(kFrontPos, S("PROMPT CUSTOMER BIRTHDAY MONTH"), false))
        ui::MessageBox(KelvString(kFrontPos, S("PROMPT CUSTOMER BIRTHDAY MONTH MESSAGE"), S("Customer Birthday Month")),
                       ui::MsgType::Information);

    CalcCustomerBalance();
    return true;
}

// Example: period M, type D, M_LIMIT 500 and CB_MDEBTAMT 120.50 give Balance 379.50 and DebtAmt
// 120.50. With type S and CB_MSALESAMT 200, Balance is 300 and DebtAmt 0. A Balance below zero is
// possible and is not cut off.
void TdmFCustomer::CalcCustomerBalance() {
    if (!qryCustomer.Active() || qryCustomer.IsEmpty()) return;
    // The balances as they are now (tender calls this after a sale).
    if (qryCustBalance.Active()) qryCustBalance.Refresh();
    const QString period = Text(qryCustomer, "M_LIMITDAY").trimmed().toUpper();
    // Both pointers stay null for an unknown period, which is how the block below is skipped and
    // the earlier figures are kept.
    const char *debt = nullptr;
    const char *sales = nullptr;
    if (period == QLatin1String("D")) {
        debt = "CB_DEBTAMT";
        sales = "CB_SALESAMT";
    } else if (period == QLatin1String("M")) {
        debt = "CB_MDEBTAMT";
        sales = "CB_MSALESAMT";
    } else if (period == QLatin1String("Y")) {
        debt = "CB_YDEBTAMT";
        sales = "CB_YSALESAMT";
    } else if (period == QLatin1String("T")) {
        debt = "CB_TDEBTAMT";
        sales = "CB_TSALESAMT";
    }
    if (debt) {
        const QString type = Text(qryCustomer, "M_LIMITTYPE").trimmed().toUpper();
        // An empty M_LIMIT counts as 0, not as "no limit": a debt of 20 then gives a Balance of
        // -20.
        const double limit = Number(qryCustomer, "M_LIMIT");
        if (type == QLatin1String("D")) {
            m_figures.balance = Cents(limit - Number(qryCustBalance, debt));
            m_figures.debtAmt = Cents(Number(qryCustBalance, debt));
        } else if (type == QLatin1String("S")) {
            m_figures.balance = Cents(limit - Number(qryCustBalance, sales));
            m_figures.debtAmt = 0.0;
        }
        // The prepaid amount comes from the same total column whichever period the limit uses.
        m_figures.prepaidAmt = Text(qryCustomer, "M_PREPAID").trimmed().toUpper() == QLatin1String("T")
                                   ? Cents(Number(qryCustBalance, "CB_TPREPAIDAMT"))
                                   : 0.0;
    }
    // Stands outside the period test, so points are worked out even for a customer whose limit
    // period is unknown.
    m_figures.point = Cents(Number(qryCustBalance, "CB_TPOINT"));
    ShowFigures();
}

void TdmFCustomer::SetPointAvail(double points) {
    // Kept apart from the calculated figures: CalcCustomerBalance does not touch it, so it
    // survives a recalculation and goes when another customer is loaded or selected.
    m_figures.pointAvail = points;
    ShowFigures();
}

void TdmFCustomer::ShowFigures() {
    // Calculated fields keep what they worked out until the row is read
    // again; the row is one customer by its key.
    if (qryCustomer.Active() && qryCustomer.State() == TDataSetState::dsBrowse) qryCustomer.Refresh();
}

// Works on qryCustomerSdw and qrySubMember, so the customer loaded for the sale in qryCustomer is
// not disturbed. After true, qryCustomerSdw stays open on the customer found.
bool TdmFCustomer::ResolveCustomerCode(QString &code) {
    qryCustomerSdw.Close();
    qryCustomerSdw.DatabaseName = kApp;
    qryCustomerSdw.SetSQL(S("Select m_code, m_desc, m_limit, m_memo, m_class, m_type, m_limitDay, m_discount, "
                            "m_expire, m_checkDate, m_PriceLevel, m_prepaid, m_limitType from mas_customer "
                            "where m_Code = :code"));
    return FindCustomerCode(qryCustomerSdw, qrySubMember, code);
}

void TdmFCustomer::SelectCustomerByCode(const QString &code) {
    qryCustomer.Close();
    qryCustBalance.Close();
    // Both aliases are set back to the shop's databases, since an earlier OpenCustomer may have
    // left them on the remote ones.
    qryCustomer.DatabaseName = kApp;
    qryCustBalance.DatabaseName = kStock;
    qryCustomer.SetSQL(S("Select * from mas_customer Where m_Code = :code"));
    qryCustomer.ParamByName(S("code"))->SetAsString(code);
    // The derived fields stay empty after the caller opens the queries, until CalcCustomerBalance
    // is run.
    m_figures = {};
}

// ---------------------------------------------------------------- services

void TdmFCustomer::PrepareItemLookupQuery(const QString &level) {
    qryStocksdw.Close();
    qryStocksdw.UnPrepare();
    const QString userFilter = dmFBackEnd ? dmFBackEnd->UserStockFilter() : QString();
    // The user's restriction and ItemLookupFilter are appended behind a finished where clause, so
    // a text that is not empty has to begin with "and".
    qryStocksdw.SetSQL(QStringList{
        S("Select Mas_Stock.M_PLUCODE, Mas_Stock.M_BARCODE, Mas_Stock.M_ALU, Mas_Stock.M_UNITCOST, ") +
            S(kLookupItemColumns) + S("Mas_Stock.M_COLOR, Mas_Stock.M_SIZE, ") + S(kLookupPriceColumns) +
            S("from Mas_Stock, mas_Stock_Price Where Mas_Stock.m_PlulinkID = mas_Stock_Price.m_PlulinkID ") +
            S(kLookupLevelCondition),
        userFilter, ItemLookupFilter});
    // The condition compares Upper(m_Level), so a level passed in lower case would find nothing
    // without this.
    qryStocksdw.ParamByName(S("level"))->SetAsString(level.toUpper());
    // Binds the restriction's values after the text is set. The code behind ItemLookupFilter is
    // not bound here; the search that sets the filter has to do it before opening.
    if (dmFBackEnd) dmFBackEnd->BindUserStockFilter(qryStocksdw);
}

void TdmFCustomer::PrepareMultiBarcodeQuery(const QString &level) {
    qryMultipleBarcode.Close();
    qryMultipleBarcode.UnPrepare();
    const QString userFilter = dmFBackEnd ? dmFBackEnd->UserStockFilter() : QString();
    // The join yields one row per extra bar code and price row, so an item with three extra codes
    // appears three times and an item with none is absent. ItemLookupFilter is not applied to this
    // list.
    qryMultipleBarcode.SetSQL(QStringList{S("Select Mas_Stock_BarCode.M_BARCODE, ") + S(kLookupItemColumns) +
                                              S(kLookupPriceColumns) +
                                              S("from Mas_Stock, Mas_Stock_BarCode, mas_Stock_Price "
                                                "Where Mas_Stock.m_PlulinkID = Mas_Stock_BarCode.m_PlulinkID "
                                                "and Mas_Stock.m_PlulinkID = mas_Stock_Price.m_PlulinkID ") +
                                              S(kLookupLevelCondition),
                                          userFilter});
    qryMultipleBarcode.ParamByName(S("level"))->SetAsString(level.toUpper());
    if (dmFBackEnd) dmFBackEnd->BindUserStockFilter(qryMultipleBarcode);
}

void TdmFCustomer::ReopenPaymentMaster() {
    TblMasPymt.Close();
    TblMasPymt.Open();
}

// Freeing a locker writes the store, counter and transaction number passed in just as taking one
// does; they are not cleared. An unknown locker updates no row, and the caller is not told.
void TdmFCustomer::SetLockerInUse(const QString &locker, bool inUse, const QString &store, const QString &ctrNo,
                                  const QString &transNo) {
    qryTempStk.Close();
    qryTempStk.SetSQL(S("Update Pos_Locker set m_InUse = :inUse, m_Store = :store, m_CtrNo = :ctrNo, "
                        "m_TransNo = :transNo Where m_Locker = :locker"));
    qryTempStk.ParamByName(S("inUse"))->SetAsString(inUse ? S("T") : S("F"));
    qryTempStk.ParamByName(S("store"))->SetAsString(store);
    qryTempStk.ParamByName(S("ctrNo"))->SetAsString(ctrNo);
    qryTempStk.ParamByName(S("transNo"))->SetAsString(transNo.isEmpty() ? S("0") : transNo);
    qryTempStk.ParamByName(S("locker"))->SetAsString(locker);
    qryTempStk.ExecSQL();
}

QString TdmFCustomer::NextGstRefNo() {
    TDatabase *db = TDatabase::FindByAlias(kStock);
    if (!db) {
        ui::ShowError(S("The GST reference number cannot be taken: the stock database is not connected."));
        return QString();
    }
    // The number is raised inside the database and read back by the same
    // statement, so the row is held from reading to writing; a counter that
    // loses the race to another one tries again with the new value.
    const QString raise = S("Update STK_REFERENCE set S_REFNO = lpad(cast(cast(trim(S_REFNO) as bigint) + 1 as "
                            "varchar(20)), 10, '0') Where S_STORE_FROM = ? returning S_REFNO");
    // Inside a caller's transaction the number becomes part of it: this routine then neither
    // commits, rolls back nor tries again, and the number stands or falls with the caller's work.
    const bool own = !db->InTransaction();
    constexpr int kTries = 50;
    for (int attempt = 1;; ++attempt) {
        try {
            if (own) db->StartTransaction();
            // A stored "0000000041" becomes 42 and is padded back to "0000000042". An empty result
            // means that no counter row exists yet, and the first number is then inserted.
            QString number = db->SelectValue(raise, {kGstSource}).toString().trimmed();
            if (number.isEmpty()) {
                number = S("0000000001");
                db->ExecSQL(S("Insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values (?, '0', ?)"),
                            {kGstSource, number});
            }
            // The number is handed out only after the commit. A conflict reported by the commit
            // itself also lands in the handler below and is tried again.
            if (own) db->Commit();
            return number;
        } catch (const EPosError &e) {
            if (own && db->InTransaction()) {
                try {
                    db->Rollback();
                } catch (const std::exception &) {
                    // The failure below is the one to report.
                }
            }
            // The failed transaction has been rolled back by now, so the next round starts a fresh
            // one. A lost race is retried until the 50th attempt; any other error is shown at
            // once.
            if (own && attempt < kTries && LostRace(e.Message())) continue;
            ui::ShowError(S("The GST reference number could not be taken; nothing was saved.\r\n") + e.Message());
            return QString();
        }
    }
}
