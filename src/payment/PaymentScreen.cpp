// The tender screen's list of payment types, the proposal of the amount due,
// the amount keys and leaving the screen.
#include "payment/PaymentScreen.h"
#include "payment/AmountText.h"
#include "payment/PaymentDb.h"
#include "payment/PaymentValidation.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/DBDataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/SaleWrite.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <stdexcept>

namespace payment {

namespace {

// Keeps the tender screen's state over the sale's header and payment datasets. LoadPaymentTypes
// fills the list, PreparePayment opens an empty payment row, and FillDueAmount turns the selected
// type and that row's amount into AmountText, which the keys then edit and Enter sends on to the
// checks. LastProposedAmount remembers the proposal, so the first digit replaces it instead of
// extending it. While a picked currency is converted, m_multi holds the entry and its result is
// copied back into AmountText. CloseScreen drops the open row and, after Escape, may undo the
// stored payments in one transaction.
bool FlagOn(const QString &flag) { return flag.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; }

TDatabase &Db(const char *alias) { return payment::ConnectedDb(alias); }

std::optional<double> Number(const QString &text) { return payment::AmountNumber(text); }

} // namespace

// No value means no amount, which is not the same as zero. A caller that wants to treat both alike
// has to say so, as SaleSettled does with value_or.
std::optional<Currency> ParseScreenAmount(const QString &text, int decimals) {
    const auto v = Number(text);
    if (!v) return std::nullopt;
    // A number beyond what an amount holds is no amount either; each caller
    // tells the cashier in its own words.
    try {
        return RoundAmount(decimals, Currency::FromDouble(*v));
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- list items

QString TPayTypeItem::ObjectText() const {
    // Round T, method N, step 0.05, no default and free text "A,B" give "T,N,0.05,0.00,0.05,A,B".
    // The step stands at places 2 and 4, and the free text starts at place 5.
    return QStringList{Round,        RoundMethod, RoundAmtText, FormatFloat(S("0.00"), DefaultValue.ToDouble()),
                       RoundAmtText, ODesc}
        .join(QLatin1Char(','));
}

// Counts from 0 and gives an empty text past the end. A comma in the free text opens a further
// field: with "A,B,C" field 5 is A, field 6 is B and C is field 7.
QString TPayTypeItem::Field(int n) const { return ObjectText().section(QLatin1Char(','), n, n); }

// ---------------------------------------------------------------- hooks

TBorrowedTenderView::TBorrowedTenderView(TdmKELV &sale, ITenderView &view)
    : m_sale(sale), m_before(&sale.TenderView()) {
    // The previous view was taken in the initialiser list; after this call the sale would name the
    // new one.
    m_sale.AttachTenderView(view);
}

// Puts back the view found at construction, so nested borrowings must end in reverse order and the
// earlier view must still exist.
TBorrowedTenderView::~TBorrowedTenderView() { m_sale.AttachTenderView(*m_before); }

TPaymentViews TPaymentViews::Headless() {
    static TNullPaymentView view;
    static TNullPaymentDevices devices;
    static TNullPaymentPrograms programs;
    return {&view, &devices, &programs};
}

bool TNullPaymentView::ShowVoucherEntry() {
    ui::ShowError(S(kMsgNoVoucherEntry));
    return false;
}

bool TNullPaymentView::GiftVoucherAction() {
    ui::ShowError(S(kMsgNoVoucherEntry));
    return false;
}

// Throws where an empty result could pass for a swipe without data; the caller has to handle it as
// an error.
std::optional<TCardRead> TNullPaymentDevices::SwipeCreditCard() { throw EPosError(S(kMsgNoCardReader)); }

namespace {

// Called from the constructor's initialiser list, so a screen with a null pointer is never built
// and the later calls through the views need no test.
const TPaymentViews &Required(const TPaymentViews &views) {
    if (!views.View || !views.Devices || !views.Programs)
        throw std::invalid_argument("the payment screen is built without its form, its devices or its programs");
    return views;
}

} // namespace

TPaymentScreen::TPaymentScreen(TdmKELV &sale, const TPaymentViews &views)
    : m_sale(sale), m_views(Required(views)), m_multi(sale) {
    AmountPicture = SysSettings().Formats.AmtPicture;
    AmountDecimals = SysSettings().Formats.AmtDecimals;
    DecimalEntry = NumberWithDecimalPlaces;
    // The tender keeps its own copy of the picture. AmountPicture may change after this, which is
    // why it is handed over again before amounts are proposed or a picked currency is shown.
    m_multi.AmountPicture = AmountPicture;
    m_multi.ChangeFigurePicture = SysSettings().Formats.BalancePicture;
}

TPaymentScreen::~TPaymentScreen() = default;

void TPaymentScreen::SetDepositEnabled(bool on) { View().SetDepositEnabled(on); }

void TPaymentScreen::ClosePaymentScreen() { View().CloseScreen(); }

void TPaymentScreen::FocusPaymentList() { View().FocusList(); }

void TPaymentScreen::ReadSettings() {
    Validation.UseCardReader = KelvBool(S("HARDWARE SETTING"), S("USE Magnetic Stripe Reader"), false);
    Validation.UseEdc = KelvBool(S("HARDWARE SETTING"), S("USE EDC"), false);
    Validation.CheckCardType = KelvBool(S("HARDWARE SETTING"), S("Check CreditCard Type"), false);
    // The two voucher values are copied from the sale's settings as they stand now, so those must
    // be loaded first and a later change there needs another call.
    Validation.VoucherTracking = m_sale.Settings.RunVoucherTracking;
    Validation.VoucherScanType = m_sale.Settings.VoucherScanType;
    PointCustPayType = KelvBool(S("FRONT POS SETTING"), S("POINT CUST PAY TYPE"), false);
}

// ---------------------------------------------------------------- payment types

void TPaymentScreen::LoadPaymentTypes(const QString &store) {
    TDatabase &app = Db("dbGavApp");
    TQuery list(S("qryPayTypes"));
    list.DatabaseName = S("dbGavApp");
    // A single row for the store in Mas_Payment_Store switches to the store's own list; with none
    // the whole master is offered.
    const bool storeList =
        app.SelectValue(S("Select count(*) from Mas_Payment_Store where m_store = ?"), {store}).toInt() > 0;
    if (storeList) {
        list.SetSQL(S("SELECT mas_payment.* FROM mas_payment JOIN mas_payment_store ON mas_payment.m_code = "
                      "mas_payment_store.m_code and mas_payment_store.m_store = :store Order by mas_payment.m_SeqNo"));
        list.ParamByName(S("store"))->SetAsString(store);
    } else {
        list.SetSQL(S("Select * from Mas_Payment Order by m_SeqNo"));
    }
    list.Open();

    // A column the table lacks reads as an empty text instead of raising an error.
    auto text = [&list](const char *f) {
        TField *fld = list.FindField(S(f));
        return fld ? fld->AsString() : QString();
    };
    // A missing column and a null both give an invalid QVariant, which the defaults below test
    // with isNull and which converts to 0 as a number.
    auto value = [&list](const char *f) {
        TField *fld = list.FindField(S(f));
        return fld && !fld->IsNull() ? fld->Value() : QVariant();
    };

    // The new list is gathered in locals and moved into the members after the local copy is
    // stored, so an error on the way leaves the screen's old list and captions standing.
    std::vector<TPayTypeItem> items;
    QString defaultDesc, creditDesc, prepaidDesc, edcDesc;
    struct LocalRow {
        QVariantList values;
    };
    std::vector<LocalRow> local;
    for (list.First(); !list.Eof(); list.Next()) {
        TPayTypeItem it;
        it.Caption = text("M_DESC");
        it.Code = text("M_CODE").trimmed();
        it.PayType = text("M_PAYTYPE").trimmed().toUpper();
        // Null becomes F here and N for the method below, but a method that is empty without being
        // null stays empty. FillDueAmount then proposes the row's amount unrounded.
        it.Round = value("M_ROUND").isNull() ? S("F") : text("M_ROUND").trimmed().toUpper();
        it.RoundMethod = value("M_ROUND_METHOD").isNull() ? S("N") : text("M_ROUND_METHOD");
        it.RoundAmt = Currency::FromDouble(value("M_ROUND_AMT").toDouble());
        it.RoundAmtText = FormatFloat(QString(), it.RoundAmt.ToDouble());
        it.DefaultValue = Currency::FromDouble(value("M_DEFAULT_VALUE").toDouble());
        it.ODesc = text("M_ODESC");
        it.IsDefault = FlagOn(text("M_DEFAULT"));
        // Types of "S+" are kept out of the cashier's list and cannot become a default. Where
        // several rows share a type or the default flag, the last one in the list order supplies
        // the caption.
        if (it.PayType != QLatin1String("S+")) {
            if (it.PayType == QLatin1String("EF")) edcDesc = it.Caption;
            if (it.IsDefault) defaultDesc = it.Caption;
            if (it.PayType == QLatin1String("CH")) creditDesc = it.Caption;
            if (it.PayType == QLatin1String("PP")) prepaidDesc = it.Caption;
            items.push_back(it);
        }
        // Every type goes into the front database's copy, "S+" included; the
        // copy keeps the list order in front of the free text.
        local.push_back(
            {{it.Code, it.Caption.toUpper(), it.PayType, text("M_DRAWER"), text("M_REMARK1"), text("M_REMARK2"),
              text("M_REMARK3"), S("F"), text("M_POINT"), it.DefaultValue.ToDouble(), it.Round, it.RoundMethod,
              it.RoundAmt.ToDouble(), QString::number(value("M_SEQNO").toInt()) + QLatin1Char('|') + it.ODesc,
              text("M_REMNOTE1"), text("M_REMNOTE2"), text("M_REMNOTE3")}});
    }
    list.Close();

    // Closed before its rows are stored anew; it is not opened again here.
    m_sale.tblMasLocPymt.Close();
    std::vector<QVariantList> rows;
    for (LocalRow &r : local) rows.push_back(std::move(r.values));
    StoreLocalPayments(Db("DBData"), rows);
    m_items = std::move(items);
    DefaultPayTypeDesc = defaultDesc;
    CreditPayTypeDesc = creditDesc;
    PrepaidPayTypeDesc = prepaidDesc;
    EdcPayTypeDesc = edcDesc;
    // The old index belonged to the old list, so the selection starts again at the first type, or
    // at -1 when there is none.
    m_selected = m_items.empty() ? -1 : 0;
}

// An index outside the list becomes -1, for which Current returns null.
void TPaymentScreen::Select(int index) { m_selected = index >= 0 && index < int(m_items.size()) ? index : -1; }

// The match is exact and case-sensitive, and the first of equal captions wins. Without a match the
// selection stays as it was. An empty caption matches nothing, so an unset default cannot pick a
// type that has no description.
bool TPaymentScreen::SelectCaption(const QString &caption) {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!caption.isEmpty() && m_items[i].Caption == caption) {
            m_selected = int(i);
            return true;
        }
    return false;
}

// The pointer leads into m_items and is invalid once LoadPaymentTypes has replaced the list.
const TPayTypeItem *TPaymentScreen::Current() const {
    return m_selected >= 0 && m_selected < int(m_items.size()) ? &m_items[size_t(m_selected)] : nullptr;
}

void TPaymentScreen::SelectDefaultPayType() {
    View().FocusList();
    QString caption = DefaultPayTypeDesc;
    const QString customer = m_sale.tblSales.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed();
    // The customer's own type is considered when the setting is on, the sale names a customer and
    // the customer query is open; otherwise the list's default stands.
    if (PointCustPayType && !customer.isEmpty() && dmFCustomer && dmFCustomer->qryCustomer.Active()) {
        TQuery &c = dmFCustomer->qryCustomer;
        auto field = [&c](const char *f) {
            TField *fld = c.FindField(S(f));
            return fld ? fld->AsString().trimmed() : QString();
        };
        // A limit type of D is tested before the prepaid flag, so it wins when both apply. Each is
        // passed over when the list has no type to match it.
        if (field("M_LIMITTYPE") == QLatin1String("D") && !CreditPayTypeDesc.isEmpty())
            caption = CreditPayTypeDesc;
        else if (field("M_PREPAID") == QLatin1String("T") && !PrepaidPayTypeDesc.isEmpty())
            caption = PrepaidPayTypeDesc;
    }
    // A caption that is no longer in the list falls back to the first type.
    if (!SelectCaption(caption)) Select(m_items.empty() ? -1 : 0);
}

// ---------------------------------------------------------------- one sale

void TPaymentScreen::PreparePayment() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    // Must be cleared before FillDueAmount below, which returns at once while a paid sale is
    // shown.
    m_paidSaleShown = false;
    EnsureEdit(h);
    m_sale.UpdateNet(nullptr);
    // A header being inserted gets the status NS; one that was already stored keeps its own, such
    // as the SP that CheckDepositComplete looks for.
    if (h.State() == TDataSetState::dsInsert) h.FieldByName(S("SALES_STATUS"))->SetAsString(S("NS"));
    if (!p.Active()) p.Open();
    // The unposted row of an earlier call is dropped before a new one is appended, so repeated
    // calls do not pile up open rows.
    if (Editing(p)) p.Cancel();
    p.Append();
    m_sale.DepositAmount = m_sale.DepositAmount2 = Currency();
    DepositRequired = Currency();
    View().SetDetailCaption(S("Detail"));
    View().ShowGrid(true);
    // Comes after Append because hiding all three remarks also blanks their columns, which needs a
    // row in edit.
    ShowRemarkFields(false, false, false);
    m_sale.ClearPymtVoucher();
    SelectDefaultPayType();
    LastProposedAmount = AmountText;
    DepositMode = false;
    // A new tender converts the memo only once a currency is picked for it.
    m_multi.SetConverting(false);
    // Comes last: it needs the selected type, the appended row and the conversion switched off,
    // which the steps above provide.
    FillDueAmount();
}

Currency TPaymentScreen::RowAmount() const {
    return RoundAmount(AmountDecimals, m_sale.tblsPymt.FieldByName(S("PYMT_PAYAMT"))->AsCurrency());
}

void TPaymentScreen::FillDueAmount() {
    if (m_paidSaleShown) return;
    const TPayTypeItem *it = Current();
    if (!it || !m_sale.tblsPymt.Active()) return;
    if (it->RoundMethod.isEmpty() || it->RoundAmtText.isEmpty()) {
        SetDueAmount(AmountPicture, Currency());
        return;
    }
    // Without rounding the type's fixed amount is proposed, or the row's amount when there is
    // none.
    if (it->Round != QLatin1String("T")) {
        SetDueAmount(AmountPicture, it->DefaultValue);
        return;
    }
    // A type that rounds starts from the row's amount; its DefaultValue is not looked at on this
    // path.
    const double rounded = RoundCurrency(it->RoundMethod, it->RoundAmt, RowAmount());
    AmountText = FormatFloat(AmountPicture, rounded);
    // Kept equal to the text shown, which is how AmountKey knows that the next digit starts a new
    // amount.
    LastProposedAmount = AmountText;
    View().AmountChanged();
    if (m_multi.Active()) {
        m_multi.AmountPicture = AmountPicture;
        m_multi.ProposeRounded(AmountText, it);
        ShowMultiCurrency();
    }
    View().ShowTotalDue(AmountText);
}

void TPaymentScreen::SetDueAmount(const QString &picture, Currency defaultValue) {
    // A default of zero stands for no fixed amount: a default of 50 proposes 50 whatever the row
    // says, while 0 proposes the row's 37.20.
    AmountText = FormatFloat(picture, (defaultValue != Currency() ? defaultValue : RowAmount()).ToDouble());
    LastProposedAmount = AmountText;
    View().AmountChanged();
    if (m_multi.Active()) {
        m_multi.AmountPicture = AmountPicture;
        m_multi.ProposeDue(AmountText, Current());
        ShowMultiCurrency();
    }
    View().ShowTotalDue(AmountText);
}

// LastProposedAmount is left alone, so a text of a different value counts as typed. While a paid
// sale is shown the call does nothing.
void TPaymentScreen::SetAmountText(const QString &text) {
    if (m_paidSaleShown) return;
    AmountText = text;
    View().AmountChanged();
}

void TPaymentScreen::ShowPaidSale() {
    TDataSet &h = m_sale.tblSales;
    // The rounding adjustment belongs to what was paid: a net of 99.98 and an adjustment of 0.02
    // show 100.00.
    const Currency total =
        h.FieldByName(S("SALES_NETSALES"))->AsCurrency() + h.FieldByName(S("SALES_ROUND_ADJ"))->AsCurrency();
    AmountText = FormatFloat(AmountPicture, total.ToDouble());
    LastProposedAmount = AmountText;
    // From here SetAmountText and FillDueAmount do nothing until PreparePayment clears the flag.
    // The text is assigned directly above because a second call would otherwise be refused.
    m_paidSaleShown = true;
    View().AmountChanged();
}

void TPaymentScreen::ResetPaymentEntry() {
    View().FocusList();
    m_sale.FillTenderAmount();
    ClearPaymentType();
    // Whatever text now stands counts as a proposal, so the next digit replaces it.
    LastProposedAmount = AmountText;
}

void TPaymentScreen::ClearPaymentType() {
    TDataSet &p = m_sale.tblsPymt;
    if (!p.Active()) return;
    EnsureEdit(p);
    for (const char *f :
         {"PYMT_PAYBYCODEDESC", "PYMT_PAYBYCODE", "PYMT_MASTCODE", "PYMT_VCTYPE", "PYMT_VCID", "PYMT_VCREFNO"})
        p.FieldByName(S(f))->SetAsString(QString());
    p.FieldByName(S("PYMT_VCEXPIRY"))->Clear(); // a zero date is no date
    p.FieldByName(S("PYMT_ROUND_ADJ"))->SetAsFloat(0);
    // Enter does nothing while this is false. With the payment dataset closed the method has
    // returned earlier and left the flag as it was.
    PaymentReady = true;
}

// ---------------------------------------------------------------- amount keys

bool TPaymentScreen::AmountKey(QChar key) {
    // True tells the caller that the key was used, even where it changed nothing; false hands it
    // back. Blanks and control characters are handed back, as is a key for a type with a fixed
    // amount.
    const TPayTypeItem *it = Current();
    const bool amountKey = key.isDigit() || key == QLatin1Char('.');
    if (!amountKey && (!key.isPrint() || key.isSpace())) return false;
    // A type with a fixed amount takes no typed one.
    if (!it || it->DefaultValue != Currency()) return false;
    if (m_multi.Active() && !amountKey) return false;
    if (!amountKey || TypedNotAmount()) {
        // No part of an amount: shown as typed, never dropped, so that the
        // conclusion refuses what the cashier sees. Typed over the amount
        // proposed it starts the entry; keys after it are shown as typed.
        QString shown = AmountText;
        shown.remove(QLatin1Char(','));
        // Compared as numbers, because the proposal may be written "1,234.50" and the entry
        // "1234.50".
        if (!TypedNotAmount() && Number(LastProposedAmount) && Number(shown) &&
            *Number(LastProposedAmount) == *Number(shown))
            AmountText.clear();
        AmountText += key;
        m_notAmountText = AmountText;
        View().AmountChanged();
        return true;
    }
    if (m_multi.Active()) {
        // The amount is typed in the picked currency, into the memo.
        m_multi.Key(key, it);
        ShowMultiCurrency();
        return true;
    }
    TypedAmount = AmountText;
    TypedAmount.remove(QLatin1Char(','));
    const double typed = Number(TypedAmount).value_or(0);
    // A negative amount on show takes no digits; the key is used up without effect.
    if (typed < 0) return true;
    // The variable typed keeps the old value and still chooses the branch below. With 12.50
    // proposed, key 5 turns "0000" into "00005", which the cents step makes 0.05. Without
    // DecimalEntry the "0" is cleared and "5" stands.
    if (Number(LastProposedAmount) && Number(TypedAmount) && *Number(LastProposedAmount) == typed) {
        AmountText = DecimalEntry ? S("0000") : S("0");
        LastProposedAmount = AmountText;
    }
    if (typed >= 1) {
        if (AmountText == QLatin1String("0")) AmountText.clear();
        AmountText += key;
    } else {
        // Below one the digits shift in from the right, as on a register.
        const Currency shown = Currency::FromDouble(Number(AmountText).value_or(0));
        // With 0.05 shown, key 0 makes 5 into "50", which is shown as 0.50; another 0 makes it
        // 5.00, and from there the branch above appends.
        const QString shifted = FormatFloat(QString(), (shown * Currency(100)).ToDouble()) + key;
        const auto v = Number(shifted);
        if (!v) return true;
        AmountText = FormatFloat(S("#0.00"), (Currency::FromDouble(*v) / Currency(100)).ToDouble());
    }
    if (DecimalEntry) {
        // The last two digits typed are the cents: shown with their point.
        QString digits = AmountText;
        // With 5.00 shown, key 0 gives "5.000", the digits 5000 and so 50.00. A point typed by the
        // cashier is taken out here too and has no effect in this mode.
        digits.remove(QLatin1Char('.'));
        if (digits.size() >= 3) {
            while (digits.size() > 3 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
            AmountText = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
        }
    }
    // An amount no register holds starts the entry again.
    const double limit = DecimalEntry ? 99999999.99 : 999999999.0;
    // The key that goes past the limit is lost together with the entry, and the payment type's
    // fields are cleared with it.
    if (Number(AmountText).value_or(0) > limit) {
        ResetPaymentEntry();
        return true;
    }
    View().AmountChanged();
    return true;
}

void TPaymentScreen::DeleteKey() {
    if (m_multi.Active()) {
        m_multi.Delete(Current());
        ShowMultiCurrency();
        return;
    }
    TDataSet &p = m_sale.tblsPymt;
    // Stored rows stay: only a tender that stored nothing starts again.
    if (p.RecordCount() > 0) return; // the row being appended is not counted
    m_sale.DepositAmount = Currency();
    DepositRequired = Currency();
    // The open row and the pending changes go before PreparePayment; the other way round the row
    // it appends would be thrown away.
    if (Editing(p)) p.Cancel();
    p.CancelUpdates();
    PreparePayment();
    m_sale.FillTenderAmount();
}

std::optional<Currency> TPaymentScreen::TypedAmountValue() const {
    QString t = AmountText;
    t.remove(QLatin1Char(','));
    const auto v = Number(t);
    if (!v) return std::nullopt;
    Currency c = Currency::FromDouble(*v);
    // Digits without a point are cents in this mode: "1250" is 12.50, while "12.50" is taken as
    // written.
    if (DecimalEntry && !t.contains(QLatin1Char('.'))) c = c / Currency(100);
    return RoundAmount(AmountDecimals, c);
}

// ---------------------------------------------------------------- multi-currency

void TPaymentScreen::ShowMultiCurrency() {
    View().ShowMemoText(m_multi.MemoText);
    View().ShowConvertText(m_multi.ConvertText, m_multi.Message);
    // The amount edit and the convert are one field of the payment row.
    if (m_multi.Converting() && AmountText != m_multi.ConvertText) SetAmountText(m_multi.ConvertText);
}

void TPaymentScreen::MultiCurrencyPicked() {
    if (!m_multi.Active()) return;
    m_multi.AmountPicture = AmountPicture;
    m_multi.ShowPicked(AmountText);
    View().ShowMultiCurrencyEntry(m_multi.TotalCaption());
    ShowMultiCurrency();
}

void TPaymentScreen::MultiCurrencyMemoChanged(const QString &text) {
    // The last test stops an echo: ShowMultiCurrency writes the memo itself, and an edit that
    // reports this write comes back with the text already held.
    if (!m_multi.Active() || !m_multi.Converting() || text == m_multi.MemoText) return;
    m_multi.MemoChanged(text, Current());
    ShowMultiCurrency();
}

void TPaymentScreen::RecordForeignTender() {
    if (!m_multi.Active()) return;
    // An amount that could not be converted is never paid, in any currency.
    if (m_multi.Converting() && m_multi.ConvertText.trimmed().isEmpty())
        throw EPosError(m_multi.Message.isEmpty()
                            ? QStringLiteral("Type the amount in %1 first.").arg(m_sale.MultiCurrencyCode.trimmed())
                            : m_multi.Message);
    // When no foreign tender was recorded, the amount on show stays.
    if (!m_multi.RecordForeignTender(m_sale.tblsPymt)) return;
    SetAmountText(m_multi.ConvertText);
}

bool TPaymentScreen::ListHighlightMoved() {
    // A refused move goes back to the first entry and leaves the amount as it was. On an empty
    // list Select(0) ends at no selection.
    const std::optional<QString> refusal =
        m_multi.ListRule(m_selected, m_items.empty() ? QString() : m_items.front().Caption);
    if (refusal) {
        ui::ShowError(*refusal);
        Select(0);
        return false;
    }
    FillDueAmount();
    return true;
}

// ---------------------------------------------------------------- balance

QString TPaymentScreen::ChangeField() const { return DepositMode ? S("SALES_DEPCHANGE") : S("SALES_CHANGE"); }

QString TPaymentScreen::BalanceText() const {
    return FormatFloat(AmountPicture, m_sale.tblSales.FieldByName(ChangeField())->AsFloat());
}

bool TPaymentScreen::SaleHasLines() const { return m_sale.TblSalesDtl.Active() && !m_sale.TblSalesDtl.IsEmpty(); }

bool TPaymentScreen::SaleSettled() const {
    TDataSet &h = m_sale.tblSales;
    const Currency net = RoundAmount(AmountDecimals, h.FieldByName(S("SALES_NETSALES"))->AsCurrency());
    // The change is read back from its displayed text, so what the cashier sees decides: 0.004
    // shown as 0.00 counts as no change. An unreadable text counts as 0 too, and a net of zero is
    // not settled in either case.
    const Currency change = ParseScreenAmount(BalanceText(), AmountDecimals).value_or(Currency());
    return net != Currency() && change == Currency();
}

QString TPaymentScreen::RemarkText(int n) const {
    // A number outside 1 to 3 or a closed dataset gives an empty text, so no unknown field is
    // asked for.
    if (n < 1 || n > 3 || !m_sale.tblsPymt.Active()) return QString();
    return m_sale.tblsPymt.FieldByName(QStringLiteral("PYMT_REMARK%1").arg(n))->AsString();
}

void TPaymentScreen::ShowRemarkFields(bool r1, bool r2, bool r3) {
    RemarkVisible[0] = r1;
    RemarkVisible[1] = r2;
    RemarkVisible[2] = r3;
    TDataSet &p = m_sale.tblsPymt;
    // Hiding the three together blanks their columns in an open row; hiding one or two keeps the
    // texts.
    if (!r1 && !r2 && !r3 && p.Active() && Editing(p))
        for (const char *f : {"PYMT_REMARK1", "PYMT_REMARK2", "PYMT_REMARK3"})
            p.FieldByName(S(f))->SetAsString(QString());
    View().ShowRemarkFields(r1, r2, r3);
}

TPaymentScreen::TAfterEnter TPaymentScreen::Enter() {
    if (!PaymentReady || !EntryOpen()) return TAfterEnter::Nothing;
    // Comes before the check because it may replace AmountText with the converted amount, or throw
    // when there is none.
    RecordForeignTender();
    if (!ValidatePayType(true)) return TAfterEnter::Nothing;
    // A filled first remark concludes at once, even when the second or third is visible. Those two
    // get the focus when the first is hidden, whether or not they hold text.
    if (RemarkVisible[0]) return RemarkText(1).trimmed().isEmpty() ? TAfterEnter::FocusRemark1 : TAfterEnter::Conclude;
    if (RemarkVisible[1]) return TAfterEnter::FocusRemark2;
    if (RemarkVisible[2]) return TAfterEnter::FocusRemark3;
    return TAfterEnter::Conclude;
}

// ---------------------------------------------------------------- leaving

bool TPaymentScreen::CheckDepositComplete() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    // Sales of another status, or rows without a positive PYMT_SPLINK, have no deposit to complete
    // and pass.
    if (h.FieldByName(S("SALES_STATUS"))->AsString() != QLatin1String("SP") || !p.Active() ||
        p.FieldByName(S("PYMT_SPLINK"))->AsInteger() <= 0)
        return true;
    try {
        const QVariant sum = Db("DBData").SelectValue(
            S("Select sum( Pymt_actPaid ) from Pos_Payment where  Pymt_Store = ? and Pymt_CTRNO = ? and "
              "Pymt_TRANSNO = ? and Pymt_Splink = ?"),
            {h.FieldByName(S("SALES_STORE"))->AsString(), h.FieldByName(S("SALES_CTRNO"))->AsString(),
             h.FieldByName(S("SALES_TRANSNO"))->AsInteger(), p.FieldByName(S("PYMT_SPLINK"))->AsInteger()});
        // Without stored rows the sum is null and counts as 0, so a required deposit above zero
        // keeps the screen open. A failed query does the same through the handler below.
        if (Currency::FromDouble(sum.toDouble()) < DepositRequired) {
            ui::ShowWarning(S("Incomplete Deposit Payment !"));
            return false;
        }
    } catch (const EPosError &) {
        ui::ShowError(S("SQL Operation Error !"));
        return false;
    }
    return true;
}

bool TPaymentScreen::CloseScreen(IStoredPaymentReversal &reversal) {
    auto status = [this](const char *text) { View().ShowStatusText(S(text)); };
    status("Check Complete Deposit");
    // Runs before the open row is cancelled, because it reads PYMT_SPLINK from that row. On false
    // nothing has been changed yet.
    if (!CheckDepositComplete()) return false;
    UsedVoucherNumbers.clear();
    status("Set Payment");
    TDataSet &p = m_sale.tblsPymt;
    // With the open row and the pending changes gone, an empty dataset means that no payment was
    // stored, which the Escape branch relies on.
    if (Editing(p)) p.Cancel();
    p.CancelUpdates();
    // When a stop is requested and nothing was stored, the header's amounts are still zeroed. An
    // error while reversing leaves this method before the focus goes back to the sale.
    if (EscapePressed == 1) {
        // Leaving with Escape goes back to the open sale: it never ends it.
        AppendNextSale = false;
        // A stop request takes nothing back: the money taken is in the
        // drawer, and the sale comes back with it at the next start.
        if (!ui::StopRequested() || p.IsEmpty()) EscapeStoredPayments(reversal);
    }
    status("Set Completed Bill");
    // False after Escape, so the next sale is started on the other ways out alone.
    if (AppendNextSale) {
        status("Appending Sales");
        m_sale.StartNextSale();
    }
    status("Set Focus");
    View().FocusSalesEntry();
    status("");
    return true;
}

void TPaymentScreen::EscapeStoredPayments(IStoredPaymentReversal &reversal) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    // Puts the header in edit if needed and leaves it there; posting is up to the caller.
    auto zeroHeader = [&h] {
        if (!Editing(h)) h.Edit();
        for (const char *f : {"SALES_CHANGE", "SALES_PAID", "SALES_SUBTOTALDISCPCN", "SALES_SUBTOTALDISCMNY"})
            h.FieldByName(S(f))->SetAsFloat(0);
    };
    // With no stored payment there is nothing to undo in the databases, so the header is changed
    // in memory without a transaction.
    if (p.IsEmpty()) {
        zeroHeader();
        return;
    }
    // Copied before the rows are deleted, since the vouchers and the customer balances are
    // reversed from these values.
    std::vector<TStoredPayment> stored;
    for (p.First(); !p.Eof(); p.Next()) {
        TStoredPayment s;
        s.SeqNo = p.FieldByName(S("PYMT_SEQNO"))->AsInteger();
        s.PayByCode = p.FieldByName(S("PYMT_PAYBYCODE"))->AsString();
        s.MastCode = p.FieldByName(S("PYMT_MASTCODE"))->AsString();
        s.CustomerId = p.FieldByName(S("PYMT_CUSTID"))->AsString();
        s.VoucherId = p.FieldByName(S("PYMT_VCID"))->AsString().trimmed();
        s.PayAmt = p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency();
        s.ActPaid = p.FieldByName(S("PYMT_ACTPAID"))->AsCurrency();
        stored.push_back(s);
    }
    const int transNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();

    // The rows, the header and what the payments changed in the stock
    // database are undone together or not at all: one transaction over both
    // databases, committed in two phases; on any failure it rolls back and
    // the sale in memory is put back as it was.
    TDatabase &front = *m_sale.tblSales.Database();
    // Opened before the write begins over both databases; Db does the same for the stock database.
    if (!front.Connected()) front.Open();
    TDatabase &stock = Db("dbGavStk");
    {
        // A failure anywhere leaves the payments and the sale as they were,
        // stored and in memory: the write puts the sale back.
        TSaleWrite write(m_sale, {&front, &stock});
        // Rows without a voucher number are skipped. Two rows with the same voucher set the same
        // status twice, which changes nothing.
        for (const TStoredPayment &s : stored)
            if (!s.VoucherId.isEmpty())
                stock.ExecSQL(S("Update mas_Voucher set m_Status = 'T' Where m_ID = ?"), {s.VoucherId});
        reversal.ReverseCustomerBalances(stored, front, stock);
        // Deletes from the front until none is left; stepping on with Next after a delete could
        // skip the row that moved up.
        while (!p.IsEmpty()) {
            p.First();
            p.Delete();
        }
        // Zeroed and posted ahead of WriteRows, so the header that is written carries the zeros.
        zeroHeader();
        h.Post();
        write.WriteRows(false);
        write.Commit();
    }
    // Logged after the commit and outside the transaction, so a failing log cannot bring the
    // payments back.
    try {
        m_sale.WritePluSalesLog(S("#") + QString::number(transNo) + S(" Tender -> ESCAPE"));
    } catch (const EPosError &) {
        // The log line is a trace; the sale is already put back.
    }
}

} // namespace payment
