// Customer payments: the type list, the cash-register amount entry, the
// entry rules of a type, the conclusion of each payment row with its one
// write over both databases, and the slip.
#include "payment/CustomerPayment.h"

#include "payment/CustomerBalance.h"
#include "platform/Latin1.h"

#include "payment/ChangeInTwoCurrencies.h"
#include "payment/PaymentDb.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/SaleWrite.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace payment {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only the first argument is trimmed, so the literal must come without blanks; database columns
// padded to a fixed width then still match.
bool SameText(const QString &a, const char *b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The box text as a value: blanks and commas ignored; none when no number.
std::optional<double> TextValue(const QString &text) {
    // "1,234.50" becomes 1234.5. An empty box has no value at all, which differs from a zero, and
    // each caller picks its own substitute for it.
    QString t = text;
    t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// Empty when the customer module is missing, its query is closed or without rows, or the column
// does not exist, so the slip can ask for a field without checking first.
QString CustomerField(const char *field) {
    if (!dmFCustomer || !dmFCustomer->qryCustomer.Active() || dmFCustomer->qryCustomer.IsEmpty()) return QString();
    TField *f = dmFCustomer->qryCustomer.FindField(S(field));
    return f ? f->AsString() : QString();
}

Currency CustomerAmount(const char *field) {
    if (!dmFCustomer || !dmFCustomer->qryCustomer.Active() || dmFCustomer->qryCustomer.IsEmpty()) return Currency();
    TField *f = dmFCustomer->qryCustomer.FindField(S(field));
    return f ? f->AsCurrency() : Currency();
}

} // namespace

// The lower bound of one cent matters to RoundingRefused, which divides by the step in whole
// cents: a type flagged "T" with an empty or zero step counts as one that does not round.
bool TCustPayMaster::Rounds() const { return SameText(Round, "T") && RoundAmt >= Currency::FromDouble(0.01); }

// ---------------------------------------------------------------- settings

TCustomerPaymentSettings TCustomerPaymentSettings::Read() {
    // Each call reads the settings afresh into a plain copy; the second argument group's last
    // value is what applies when a key is not set, for example a 40-column receipt.
    TCustomerPaymentSettings s;
    const QString hw = S("HARDWARE SETTING"), front = S("FRONT POS SETTING"), rc = S("RECEIPT SETTING");
    s.UseCardReader = KelvBool(hw, S("USE Magnetic Stripe Reader"), false);
    s.CheckCardType = KelvBool(hw, S("Check CreditCard Type"), false);
    s.KickDrawer = KelvBool(hw, S("KickDrawer"), false);
    s.ReceiptColumn = KelvInt(rc, S("RECEIPT COLUMN"), 40);
    s.AskPrintReceipt = KelvBool(rc, S("ASKING FOR PRINT RECEIPT"), false);
    s.OnLinePrinting = KelvBool(front, S("ON-LINE PRINTING"), false);
    s.Receipt40ColOnLpt = KelvBool(front, S("40COL_RECEIPT_ON LPT"), false);
    s.DisplayCurrencySymbol = KelvString(front, S("DISPLAY CURRENCY SYMBOL"), QString());
    s.PoleWidth = devices::PoleDisplayWidth();
    s.AmountDecimals = SysSettings().Formats.AmtDecimals;
    return s;
}

// ---------------------------------------------------------------- start

// A tender screen left from an earlier sale does not answer for this
// payment's rows: the payment's own tender view does.
TCustomerPayment::TCustomerPayment(TdmKELV &sale, ICustomerPaymentView &view, IPaymentDevices &devices)
    : m_sale(sale), m_view(view), m_devices(devices) {}

TCustomerPayment::~TCustomerPayment() = default;

// Both sides of an amount comparison go through this rounding, so that digits below the shown
// decimals cannot decide whether a payment is short, exact or over.
Currency TCustomerPayment::Round(Currency v) const { return RoundAmount(Settings.AmountDecimals, v); }

QString TCustomerPayment::Fmt(const char *picture, Currency v) const { return FormatFloat(S(picture), v.ToDouble()); }

Currency TCustomerPayment::RowAmount() const { return m_sale.tblsPymt.FieldByName(S("PYMT_PAYAMT"))->AsCurrency(); }

// Text that is no number counts as zero here; Conclude therefore checks the text itself with
// IsValidAmount before it takes this value as the tender.
Currency TCustomerPayment::BoxAmount() const { return Currency::FromDouble(TextValue(AmountText).value_or(0)); }

QString TCustomerPayment::Caption() const { return Refund ? S("Customer Top-Up Refund") : S("Customer Payment"); }

// The order matters: the type list must be loaded before a type is selected, and the row must hold
// the amount before FillDueAmount, which reads it back from the row and rounds it for the selected
// type.
void TCustomerPayment::Start(const QString &kind, bool refund, double amount) {
    Kind = kind;
    Refund = refund;
    AmountAsked = Currency::FromDouble(amount);
    AmountRemaining = AmountAsked;
    Ready = true;
    StoredRows = 0;
    LoadPayTypes();

    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    // Only a header still being inserted gets its status here. One that was put into edit just
    // above keeps its status until WriteRow sets it with the first stored row.
    if (h.State() == TDataSetState::dsInsert) h.FieldByName(S("SALES_STATUS"))->SetAsString(Kind);
    if (!p.Active()) p.Open();
    // The default type is highlighted first, otherwise the first entry; an empty list leaves no
    // selection, and Conclude then refuses.
    if (!SelectCaption(DefaultPayTypeDesc)) Select(m_items.empty() ? -1 : 0);
    // With rows already present the drawer flag is kept, since one of their types may have asked
    // for the drawer.
    if (p.IsEmpty()) m_sale.DrawerToOpen = false;
    AppendRow(AmountAsked);
    FillDueAmount();
}

void TCustomerPayment::AppendRow(Currency amount) {
    TDataSet &p = m_sale.tblsPymt;
    // A row already in edit or insert is reused, so calling this again after a failed write does
    // not leave a second open row.
    if (!Editing(p)) p.Append();
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(amount);
    p.FieldByName(S("PYMT_STATUS"))->SetAsString(Kind);
    AmountText = Fmt("0.00", amount);
    // The box equals the proposal from here on, which tells DigitKey that the first digit starts a
    // new amount instead of extending this one.
    ProposalText = AmountText;
    m_view.AmountChanged();
}

// ---------------------------------------------------------------- the type list

void TCustomerPayment::LoadPayTypes() {
    // Clearing the list invalidates pointers handed out by Current, so the selection is dropped
    // with it.
    m_items.clear();
    m_selected = -1;
    DefaultPayTypeDesc.clear();
    TDatabase &app = ConnectedDb("dbGavApp");
    TQuery q(S("qryCustPayTypes"));
    q.SetDatabase(&app);
    q.SetSQL(S("Select * from Mas_Payment Order by m_SeqNo "));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString payType = q.FieldByName(S("M_PAYTYPE"))->AsString().trimmed();
        // The types CH and PP are left out of the list. Because they are skipped before the
        // default flag is read, neither can become the default.
        if (SameText(payType, "CH") || SameText(payType, "PP")) continue;
        TCustPayType t;
        t.Caption = q.FieldByName(S("M_DESC"))->AsString();
        t.Round = q.FieldByName(S("M_ROUND"))->AsString().trimmed();
        t.RoundMethod = q.FieldByName(S("M_ROUND_METHOD"))->AsString().trimmed();
        // A missing step stays empty text rather than "0"; FillDueAmount sees the empty piece and
        // leaves the amount unrounded.
        t.RoundAmtText = q.FieldByName(S("M_ROUND_AMT"))->IsNull()
                             ? QString()
                             : FormatFloat(QString(), q.FieldByName(S("M_ROUND_AMT"))->AsFloat());
        // If several listed types carry the flag, the last one in sequence order wins.
        if (SameText(q.FieldByName(S("M_DEFAULT"))->AsString(), "T")) DefaultPayTypeDesc = t.Caption;
        m_items.push_back(t);
    }
    q.Close();
}

// An index outside the list clears the selection instead of keeping the former one.
void TCustomerPayment::Select(int index) { m_selected = index >= 0 && index < int(m_items.size()) ? index : -1; }

bool TCustomerPayment::SelectCaption(const QString &caption) {
    // The match is exact, including case and blanks. When nothing matches, the selection stays as
    // it was and the caller decides on a fallback.
    for (int i = 0; i < int(m_items.size()); ++i)
        if (!caption.isEmpty() && m_items[i].Caption == caption) {
            m_selected = i;
            return true;
        }
    return false;
}

const TCustPayType *TCustomerPayment::Current() const {
    return m_selected >= 0 && m_selected < int(m_items.size()) ? &m_items[m_selected] : nullptr;
}

std::optional<TCustPayMaster> TCustomerPayment::Lookup(const QString &caption) const {
    // The master row is read again for each lookup, so limits, drawer flag and rounding come from
    // the table as it is now and not from the list loaded at the start. The description is the
    // key; with duplicates the first row returned counts.
    TQuery q(S("qryCustPayMaster"));
    q.SetDatabase(&ConnectedDb("dbGavApp"));
    q.SetSQL(S("Select * from MAS_PAYMENT Where M_DESC = :desc"));
    q.ParamByName(S("desc"))->SetAsString(caption);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    auto f = [&q](const char *n) { return q.FieldByName(S(n)); };
    TCustPayMaster m;
    m.Code = f("M_CODE")->AsString().trimmed();
    m.Desc = f("M_DESC")->AsString();
    // Upper case here lets the later comparisons with "CR" be exact ones.
    m.PayType = f("M_PAYTYPE")->AsString().trimmed().toUpper();
    m.Drawer = f("M_DRAWER")->AsString().trimmed();
    m.Round = f("M_ROUND")->AsString().trimmed();
    m.RoundMethod = f("M_ROUND_METHOD")->AsString().trimmed();
    m.RoundAmt = f("M_ROUND_AMT")->AsCurrency();
    m.LowLimit = f("M_LOWLIMIT")->AsCurrency();
    m.HighLimit = f("M_HIGHLIMIT")->AsCurrency();
    // A type without a high limit takes any amount above its low one.
    if (f("M_HIGHLIMIT")->IsNull()) m.HighLimit = Currency::FromDouble(9999999999999.99);
    for (const char *r : {"M_REMARK1", "M_REMARK2", "M_REMARK3"})
        if (SameText(f(r)->AsString(), "T")) m.AsksRemark = true;
    return m;
}

// ---------------------------------------------------------------- the amount box

void TCustomerPayment::SetAmountText(const QString &text) {
    // The last two characters are always the cents once there are more than two: "1234" becomes
    // "12.34", and "12.345" loses its point and becomes "123.45". One or two characters stay as
    // typed.
    QString t = text;
    if (t.size() > 2) {
        t.remove(QLatin1Char('.'));
        t.insert(t.size() - 2, QLatin1Char('.'));
    }
    const std::optional<double> v = TextValue(t);
    // An amount beyond the largest accepted value falls back to the row's amount, marked as a
    // proposal so that the next digit starts afresh.
    if (v && *v > 9999999999999.99) {
        t = Fmt("0.00", RowAmount());
        ProposalText = t;
    }
    AmountText = t;
    m_view.AmountChanged();
}

bool TCustomerPayment::DigitKey(QChar key) {
    // False tells the caller that the key was not used. A point is accepted but adds no digit,
    // because the cents position is fixed.
    if (!key.isDigit() && key != QLatin1Char('.')) return false;
    const double before = TextValue(AmountText).value_or(0);
    // A negative amount, as in a refund, cannot be extended by digits; the key is swallowed.
    if (before < 0) return true;
    // The first key over an untouched proposal clears the box. The proposal is then set to zero as
    // well, otherwise a typed amount that happens to equal the old proposal would be wiped by the
    // next key. The -1 keeps a proposal without a number from matching.
    if (before == TextValue(ProposalText).value_or(-1)) {
        ProposalText = S("0000");
        SetAmountText(ProposalText);
    }
    // The test uses the value from before the clearing. With a proposal of 12.00, key 5 goes this
    // way: "00.00" plus "5" is regrouped to "000.05".
    if (before >= 1) {
        SetAmountText(AmountText + key);
    } else {
        // Below one the digits are shifted through whole cents, which drops leading zeros: 0.05
        // and key 0 give "50" cents, so 0.50, and another 0 gives "500", so 5.00. From there on
        // the digits are simply appended.
        const double now = TextValue(AmountText).value_or(0);
        const QString cents = QString::number(qint64(std::llround(now * 100)));
        const double v = TextValue(cents + key).value_or(0) * 0.01;
        SetAmountText(FormatFloat(S("##0.00"), v));
    }
    return true;
}

void TCustomerPayment::DeleteKey() {
    // Deleting does not empty the box: it brings back the row's amount, without the type's
    // rounding, as a new proposal.
    AmountText = Fmt("0.00", RowAmount());
    ProposalText = AmountText;
    m_view.AmountChanged();
}

void TCustomerPayment::FillDueAmount() {
    const TCustPayType *t = Current();
    if (!t) return;
    Currency due = Round(RowAmount());
    // The type's text is split at commas into flag, method and step. All of them must be present
    // before the due amount is rounded; otherwise it is shown as it stands.
    const QStringList pieces = t->ObjectText().split(QLatin1Char(','));
    if (pieces.size() >= 3 && !pieces[1].isEmpty() && !pieces[2].isEmpty() && pieces[0] == QLatin1String("T"))
        due = Currency::FromDouble(RoundCurrency(pieces[1], Currency::FromDouble(pieces[2].toDouble()), due));
    // Only the box and the displays get the rounded figure. The row keeps its amount until
    // ValidatePayType records the rounding difference beside it.
    AmountText = Fmt("#0.00", due);
    ProposalText = AmountText;
    m_view.AmountChanged();
    // The pole shows the amount without its sign, while the customer display and the log receive
    // it signed.
    const QString shown = CurrencyText(due.Abs(), 2, false);
    m_devices.PoleDisplay(S("Total Due") + kCrLf + PadLeft(shown, Settings.PoleWidth));
    m_devices.CustomerDisplay(S("Total Due"), due.ToDouble());
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(S("Total Due ") + Settings.DisplayCurrencySymbol + AmountText);
}

void TCustomerPayment::ResetPaymentEntry() {
    m_view.FocusList();
    TDataSet &p = m_sale.tblsPymt;
    if (!Editing(p)) p.Edit();
    // The row must be reset before FillDueAmount, which takes its figure from there. This also
    // discards an amount that ValidatePayType had rounded.
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(AmountRemaining);
    if (AmountRemaining != Currency()) FillDueAmount();
    // Conclude relies on this when it returns after a refusal: without it the next attempt would
    // end as NotRun.
    Ready = true;
    ProposalText = AmountText;
}

// ---------------------------------------------------------------- entry rules

bool TCustomerPayment::ValidatePayType(bool fromList) {
    // Checks the highlighted type against the master table and fills the current row from it; the
    // row is not posted here. It runs when a type is picked from the list and again from Conclude
    // when the row does not yet fit the highlighted type.
    const TCustPayType *t = Current();
    if (!t) return false;
    TDataSet &p = m_sale.tblsPymt;
    auto pf = [&p](const char *f) { return p.FieldByName(S(f)); };
    auto focusList = [this] { m_view.FocusList(); };
    const std::optional<TCustPayMaster> m = Lookup(t->Caption);
    // A fresh choice drops the card of the previous one. Since a card is read only while number
    // and type are empty, this is also what makes a second card payment ask for its own card; a
    // call from Conclude keeps the card already read.
    if (fromList) {
        if (!Editing(p)) p.Edit();
        for (const char *f : {"PYMT_PAYBYCODEDESC", "PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER"})
            pf(f)->SetAsString(QString());
    }
    if (!Editing(p)) p.Edit();
    const QString caption = t->Caption.toUpper();
    if (m && m->PayType == QLatin1String("CR") && pf("PYMT_CC_NO")->AsString().isEmpty() &&
        pf("PYMT_CC_TYPE")->AsString().isEmpty()) {
        if (Settings.UseCardReader) {
            // Shared by the abort, the reader error and the empty read: the row must not keep part
            // of a card, and the entry must be ready for another choice.
            auto emptyCard = [&] {
                focusList();
                Ready = true;
                for (const char *f : {"PYMT_PAYBYCODEDESC", "PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER"})
                    pf(f)->SetAsString(QString());
            };
            std::optional<TCardRead> card;
            try {
                card = m_devices.SwipeCreditCard();
            } catch (const EAbort &) {
                emptyCard();
                // The abort travels on to the caller, silently, after the row has been tidied.
                throw;
            } catch (const std::exception &e) {
                // No reader (or a reader that failed): the card is refused.
                emptyCard();
                ui::ShowError(QString::fromUtf8(e.what()));
                return false;
            }
            if (!card) {
                emptyCard();
                ui::ShowError(S("Credit Card Validation Error."));
                return false;
            }
            pf("PYMT_PAYBYCODEDESC")->SetAsString(caption);
            // Only the masked number is kept: the full number never reaches
            // the database, the slip or the logs.
            pf("PYMT_CC_NO")->SetAsString(m_sale.MaskCardNumber(TdmKELV::DigitsOnly(card->Number)));
            pf("PYMT_CC_TYPE")->SetAsString(card->TypeLabel.toUpper());
            pf("PYMT_CC_HOLDER")->SetAsString(card->Holder.toUpper());
            if (Settings.CheckCardType) {
                // The first three letters of the caption's first word must occur in the card's
                // type label: for a caption "VISA CARD" the label has to contain "VIS".
                const QString word = pf("PYMT_PAYBYCODEDESC")->AsString().trimmed().section(QLatin1Char(' '), 0, 0);
                if (!pf("PYMT_CC_TYPE")->AsString().toUpper().contains(word.left(3).toUpper())) {
                    focusList();
                    Ready = true;
                    ui::ShowError(S("Credit Card Mismatch"));
                    return false;
                }
            }
        } else {
            // Without a reader the row still needs its description, as the general assignment near
            // the end leaves out CR types.
            pf("PYMT_PAYBYCODEDESC")->SetAsString(caption);
            for (const char *f : {"PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER"}) pf(f)->SetAsString(QString());
        }
    }
    if (!m) {
        // The entry stays usable: the cashier picks another type.
        Ready = true;
        ui::ShowError(S("Payment Type Not Found In Master Table"));
        return false;
    }
    // Remembered so that Conclude can apply this type's rounding rule without another lookup.
    m_located = m;
    const Currency typed = Round(BoxAmount());
    // Both limits are themselves allowed amounts. The check comes before the drawer flag and the
    // codes are set, so a refused amount leaves those untouched.
    if (typed < Round(m->LowLimit) || typed > Round(m->HighLimit)) {
        ResetPaymentEntry();
        ui::ShowError(S("Amount Below or Over Low And High Limit !"));
        return false;
    }
    // The flag is only ever raised here. In a payment split over several types, one that wants the
    // drawer is enough, and PrintPaymentSlip lowers it again.
    if (SameText(m->Drawer, "T")) m_sale.DrawerToOpen = true;
    pf("PYMT_PAYBYCODE")->SetAsString(m->PayType);
    pf("PYMT_MASTCODE")->SetAsString(m->Code);
    if (m->Rounds()) {
        // Three cases, with a type that rounds 10.02 to 10.00. Typed 20.00: only the adjustment of
        // -0.02 is noted, as change is worked out later. Typed 10.00: the tender equals the
        // rounded due, so it settles and the adjustment is noted. Typed 5.00: a part payment, no
        // adjustment yet. Typed 10.02: row and box both move to 10.00.
        const Currency due = Round(RowAmount());
        const Currency r = Currency::FromDouble(RoundCurrency(m->RoundMethod, m->RoundAmt, due));
        if (typed > due) {
            if (r != due) pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - due);
        } else if (typed < due) {
            if (typed == r) {
                if (r != due) pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - due);
                pf("PYMT_PAYAMT")->SetAsCurrency(r);
            }
        } else {
            if (r != due) pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - due);
            pf("PYMT_PAYAMT")->SetAsCurrency(r);
            AmountText = Fmt("0.00", r);
            m_view.AmountChanged();
        }
    }
    if (m->PayType != QLatin1String("CR")) pf("PYMT_PAYBYCODEDESC")->SetAsString(caption);
    if (!m->AsksRemark) m_view.ShowDetailGrid();
    return true;
}

// True means refused, with the entry already reset and the cashier told; the caller only has to
// return.
bool TCustomerPayment::RoundingRefused(const TCustPayMaster &m, Currency due, Currency typed, bool clearDiscount) {
    if (!m.Rounds()) return false;
    const QString message = S("Amount Must Round To ") + FormatFloat(QString(), m.RoundAmt.ToDouble()) + S(" Cents !");
    // When the step is larger than the whole due, say 0.05 against 0.03, the subtotal discount is
    // taken back before the entry is reset. An abort while clearing it does not stop the refusal.
    if (clearDiscount && m.RoundAmt > due && due > Currency()) {
        try {
            m_sale.ClearSubtotalDisc();
        } catch (const EAbort &) {}
        ResetPaymentEntry();
        ui::ShowError(message + kCrLf + S("- Discount Reset To 0"));
        return true;
    }
    // The step in whole cents is at least one: Rounds() leaves out steps
    // below a cent.
    const qint64 step = qint64(std::trunc(m.RoundAmt.ToDouble() * 100 + 1e-9));
    const qint64 cents = std::llround(typed.ToDouble() * 100);
    // With a step of 5 cents, 10.03 leaves a remainder of 3 and is refused, while 10.05 passes.
    // Dues of zero or less are not checked.
    if (due > Currency() && step > 0 && cents % step != 0) {
        ResetPaymentEntry();
        ui::ShowError(message);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the conclusion

TCustomerPayment::TResult TCustomerPayment::Conclude() {
    // Ready guards against a second call while one is running, such as a repeated key press. The
    // refusals below raise it again, directly or through ResetPaymentEntry.
    if (!Ready) return TResult::NotRun;
    Ready = false;
    // -1 stands for "no change given"; the later tests ask for more than zero, so it is never
    // shown or stored as an amount.
    Change = Currency::FromDouble(-1);
    try {
        AppendLine(AppFile(S("Log/TraceTenderCust.txt")), S("Start"), true);
    } catch (const std::exception &) {
        // A trace only: the payment goes on without it.
    }
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto pf = [&p](const char *f) { return p.FieldByName(S(f)); };
    TransNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    if (!Editing(p)) p.Edit();

    const TCustPayType *t = Current();
    if (!t) {
        Ready = true;
        return TResult::Refused;
    }
    // The rounding of the type applied last, or of the highlighted one.
    const std::optional<TCustPayMaster> master = m_located ? m_located : Lookup(t->Caption);
    if (master && RoundingRefused(*master, Round(RowAmount()), Round(BoxAmount()), true)) return TResult::Refused;

    const QString desc = pf("PYMT_PAYBYCODEDESC")->AsString().trimmed();
    // The row is validated here if no type was applied yet, or if the highlight has moved to
    // another type since.
    if (desc.isEmpty() || pf("PYMT_PAYBYCODE")->AsString().trimmed().isEmpty() || desc != t->Caption.trimmed()) {
        if (!ValidatePayType(false)) {
            Ready = true;
            return TResult::Refused;
        }
    }
    if (!IsValidAmount(AmountText)) {
        ResetPaymentEntry();
        return TResult::Refused;
    }
    const Currency tendered = BoxAmount();
    const Currency roundAdj = pf("PYMT_ROUND_ADJ")->AsCurrency();
    // The rounding difference belongs to what is owed. With 10.02 remaining and an adjustment of
    // -0.02, owed is 10.00; a tender of 20.00 gives 10.00 change and nothing remains.
    const Currency owed = Round(roundAdj + AmountRemaining);
    Currency actPaid, remaining, change = Currency::FromDouble(-1);
    if (Round(tendered) > owed) {
        change = tendered - owed;
        actPaid = owed;
        remaining = Currency();
    } else {
        actPaid = tendered;
        // A part payment lowers the rest: 50.00 remaining and 20.00 tendered without rounding
        // leave 30.00.
        remaining = Round(AmountRemaining - tendered + roundAdj);
    }
    // The row keeps both figures: PYMT_PAYAMT is the money handed over, change included, and
    // PYMT_ACTPAID is the part that was kept.
    pf("PYMT_PAYAMT")->SetAsCurrency(tendered);
    pf("PYMT_DATETIME")->SetAsDateTime(Clock::Now());
    pf("PYMT_CUSTID")->SetAsString(h.FieldByName(S("SALES_CUSTOMERID"))->AsString());
    pf("PYMT_STATUS")->SetAsString(Kind);
    pf("PYMT_ACTPAID")->SetAsCurrency(actPaid);
    // The account moves by the amount before rounding: 10.00 kept with an adjustment of -0.02
    // settles 10.02 of the balance.
    const Currency applied = Round(actPaid - roundAdj);

    try {
        WriteRow(tendered, applied, change, remaining <= Currency());
    } catch (const EAbort &) {
        Ready = true;
        throw;
    } catch (const std::exception &) {
        // Nothing of this row is stored: the rows before it stay, and the
        // same amount can be tendered again.
        AppendRow(AmountRemaining);
        FillDueAmount();
        Ready = true;
        throw;
    }
    // The running figures change only after the write has succeeded, so a failed row leaves them
    // fit for another tender. AfterRow reads them and must come last.
    AmountRemaining = remaining;
    Change = change;
    ++StoredRows;
    AfterRow(tendered);
    Ready = true;
    return AmountRemaining <= Currency() ? TResult::Finished : TResult::PartPaid;
}

// Stores one row, the header and the customer's balance as one write over both databases. It
// either commits all of them or throws; the caller's running amounts are left alone.
void TCustomerPayment::WriteRow(Currency tendered, Currency applied, Currency change, bool settles) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    TDatabase &front = *m_sale.tblSales.Database();
    if (!front.Connected()) front.Open();
    TDatabase &stock = ConnectedDb("dbGavStk");
    const QString customer = hf("SALES_CUSTOMERID")->AsString().trimmed();
    // The hook is told after each stage. An exception from it before the commit takes the same
    // failure path as a database error.
    auto step = [this](const char *name) {
        if (OnWriteStep) OnWriteStep(S(name));
    };
    // What is being written, for the cashier when the database refuses it;
    // the sale as it is before the attempt, put back on any failure.
    QString part = S("the payment");
    try {
        // Declared inside the try block, so it is destroyed before a handler below runs, and the
        // handlers see the state after its clean-up.
        TSaleWrite write(m_sale, {&front, &stock});
        // The row is posted first because the loop below must count it along with the earlier
        // rows.
        p.Post();
        step("payment");
        part = S("the sale");

        // The header: the kind, what the rows paid and rounded, the change.
        Currency paid, roundAdj;
        for (p.First(); !p.Eof(); p.Next()) {
            paid += p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency();
            roundAdj += p.FieldByName(S("PYMT_ROUND_ADJ"))->AsCurrency();
        }
        p.Last();
        if (!Editing(h)) h.Edit();
        hf("SALES_STATUS")->SetAsString(Kind);
        hf("SALES_DATETIME")->SetAsDateTime(Clock::Now());
        // The sum is of money handed over, so 20.00 tendered against 10.00 owed gives 20.00 paid,
        // with the change in its own column.
        hf("SALES_PAID")->SetAsCurrency(Round(paid));
        hf("SALES_ROUND_ADJ")->SetAsCurrency(Round(roundAdj));
        // The -1 that stands for no change is stored as zero.
        hf("SALES_CHANGE")->SetAsCurrency(change > Currency() ? change : Currency());
        // The row that pays what was asked completes the sale in the same
        // write: a till that stops after it never leaves the sale open.
        if (settles) hf("SALES_COMPLETE")->SetAsString(S("T"));
        write.WriteSale();
        if (change > Currency()) {
            TStoredProc &sp = m_sale.spUpdSalesChange;
            sp.ParamByName(S("ISTORE"))->SetAsString(SysUtil ? SysUtil->StoreCode : hf("SALES_STORE")->AsString());
            sp.ParamByName(S("ICTRNO"))->SetAsString(hf("SALES_CTRNO")->AsString());
            sp.ParamByName(S("ITRANSNO"))->SetAsInteger(TransNo);
            sp.ParamByName(S("IVALUE"))->SetAsFloat(change.ToDouble());
            sp.ExecProc();
            sp.Close();
        }
        step("sale");

        // The customer's balance and its log entry.
        part = S("the customer's balance");
        // A sale without a customer is stored without touching any balance.
        if (!customer.isEmpty()) {
            // The row is dated today, as the back office reads it.
            const QVariant today = QDateTime(Clock::Today(), QTime(0, 0));
            // Paying a debt lowers it, hence the minus sign; a top-up raises the prepaid balance.
            // Other kinds move neither.
            if (SameText(Kind, "D-"))
                AddToCustomerAccount(stock, customer, TAccountKind::Debt, -applied, today);
            else if (SameText(Kind, "P+"))
                AddToCustomerAccount(stock, customer, TAccountKind::Prepaid, applied, today);
        }
        step("balance");
        // From here a failure concerns the write as a whole, so the message names the payment
        // again.
        part = S("the payment");
        write.Commit();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The sale, its rows and the row being paid are as before; the
        // database's own text is for the tender log.
        if (dmFBackEnd) dmFBackEnd->WriteTenderLog(S("PAYMENT: not stored: ") + QString::fromUtf8(e.what()));
        throw EPosError(S("The payment was not stored: ") + SaleWriteRefusal(e, part) +
                        S(". Nothing of it was changed; please tender again."));
    }
    // This call lies outside the try block: the payment is committed, and an exception here is not
    // reported as "not stored".
    step("commit");
    Q_UNUSED(tendered);
    // The figures are recalculated after the commit because ComposeSlip works back from the new
    // balance to the previous one.
    if (dmFCustomer && dmFCustomer->qryCustomer.Active()) {
        try {
            dmFCustomer->CalcCustomerBalance();
        } catch (const std::exception &) {
            // The figures are shown again when the customer is loaded next.
        }
    }
}

void TCustomerPayment::AfterRow(Currency tendered) {
    TDataSet &p = m_sale.tblsPymt;
    // The payment is already stored, so trouble with a log, display or printer must not look like
    // a failed payment. Each step is wrapped on its own, and the next one still runs.
    auto report = [](const std::function<void()> &run) {
        try {
            run();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            ui::ShowError(S("The payment is stored. ") + QString::fromUtf8(e.what()));
        }
    };
    report([&] {
        if (dmFBackEnd) {
            // The log entry comes before AppendRow, which replaces AmountText with the rest still
            // to be paid.
            p.Last();
            dmFBackEnd->WriteTovLog(p.FieldByName(S("PYMT_PAYBYCODEDESC"))->AsString().trimmed() + S(" ") +
                                    Settings.DisplayCurrencySymbol + AmountText);
        }
    });
    // The next row is opened for the rest in any case, so the type list works at once for a part
    // payment; a finished payment cancels it below.
    AppendRow(AmountRemaining);
    if (AmountRemaining > Currency()) {
        m_view.FocusList();
        FillDueAmount();
    }
    report([&] {
        if (Change > Currency()) {
            m_view.HideForm();
            const int w = Settings.PoleWidth;
            m_devices.PoleDisplay(LabelledAmount(S("Tendered"), CurrencyText(tendered, 2, false), w) + kCrLf +
                                  LabelledAmount(S("Change"), CurrencyText(Change, 2, false), w));
            const QString caption = S("Change");
            m_devices.CustomerDisplay(caption, Round(Change).ToDouble());
            if (dmFBackEnd)
                dmFBackEnd->WriteTovLog(caption + S(" ") + Settings.DisplayCurrencySymbol + Fmt("#0.00", Change));
        } else {
            m_devices.PoleDisplay(S("THANK YOU !"));
            m_devices.CustomerDisplay(QString(), 0);
        }
    });
    if (AmountRemaining <= Currency()) {
        // The row appended for a rest that is not there.
        if (Editing(p)) p.Cancel();
        report([&] {
            // Only a width of exactly 80 uses the receipt printer's own layout; other widths get
            // the 40-column slip.
            if (Settings.ReceiptColumn == 80) {
                TDataSet &h = m_sale.tblSales;
                m_sale.Printer().Print80ColReceipt(
                    0, false, SysUtil ? SysUtil->StoreCode : QString(), h.FieldByName(S("SALES_CTRNO"))->AsString(),
                    QString::number(TransNo), h.FieldByName(S("SALES_CUSTOMERID"))->AsString(), false);
            } else {
                PrintPaymentSlip();
            }
        });
    }
}

// ---------------------------------------------------------------- the slip

QStringList TCustomerPayment::ComposeSlip() {
    TDataSet &h = m_sale.tblSales;
    const QString sym = Settings.DisplayCurrencySymbol;
    auto money = [&](const char *picture, Currency v) { return sym + FormatFloat(S(picture), v.ToDouble()); };
    QStringList lines;
    lines << m_sale.ComposeReceiptHeader();
    lines << QString(40, QLatin1Char('-'));
    if (!h.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed().isEmpty()) {
        lines << (S("[CUSTOMER]") + StrLeft(S("[") + CustomerField("M_CODE") + S("]"), 30));
        lines << PadRight(CustomerField("M_DESC"), 40);
        const QString ptc = CustomerField("M_PTC");
        if (!ptc.trimmed().isEmpty()) lines << PadRight(ptc, 40);
        // Label and padding add up to 40 characters on each amount line, here 5 and 35; a changed
        // label needs its padding changed too.
        lines << S("TOTAL") + PadLeft(money(" #,##0.00", AmountAsked), 35);
        const Currency roundAdj = h.FieldByName(S("SALES_ROUND_ADJ"))->AsCurrency();
        if (roundAdj != Currency())
            lines << PadRight(S("ROUNDING ADJUSTMENT"), 20) + PadLeft(money(" #,0.00", roundAdj), 20);

        // The rows are read back from the database, so the slip lists what was stored, in its
        // stored order.
        TQuery q(S("qryCustPaySlip"));
        q.SetDatabase(m_sale.tblSales.Database());
        q.SetSQL(S("Select * from POS_PAYMENT Where PYMT_STORE = :store and PYMT_CTRNO = :ctrno and "
                   "PYMT_TRANSNO = :transno Order by PYMT_SEQNO"));
        q.ParamByName(S("store"))->SetAsString(h.FieldByName(S("SALES_STORE"))->AsString());
        q.ParamByName(S("ctrno"))->SetAsString(h.FieldByName(S("SALES_CTRNO"))->AsString());
        q.ParamByName(S("transno"))->SetAsInteger(h.FieldByName(S("SALES_TRANSNO"))->AsInteger());
        q.Open();
        for (; !q.Eof(); q.Next()) {
            auto f = [&q](const char *n) { return q.FieldByName(S(n))->AsString(); };
            lines << PadRight(f("PYMT_PAYBYCODEDESC").trimmed(), 20) +
                         PadLeft(money(" #,##0.00", q.FieldByName(S("PYMT_PAYAMT"))->AsCurrency()), 20);
            // Card lines appear only for rows with a card type, and the number passes through the
            // mask once more on its way to the slip.
            if (!f("PYMT_CC_TYPE").trimmed().isEmpty()) {
                lines << m_sale.MaskCardNumber(f("PYMT_CC_NO"));
                lines << f("PYMT_CC_HOLDER");
            }
            for (const char *r : {"PYMT_REMARK1", "PYMT_REMARK2", "PYMT_REMARK3"})
                if (!f(r).isEmpty()) lines << f(r);
        }
        q.Close();
        if (Change > Currency()) lines << S("CHANGE") + PadLeft(money(" #,##0.00", Change), 34);
        lines << kCrLf;
        const Currency debt = CustomerAmount("DebtAmt");
        const Currency prepaid = CustomerAmount("PrepaidAmt");
        // The stored balance already includes this payment, so the previous one is derived from
        // it: a debt of 80.00 after paying 20.00 prints as 100.00, 20.00 and 80.00. For a top-up
        // the amount is subtracted instead. A customer with limit type D gets the debt block even
        // if the prepaid flag is set.
        if (SameText(CustomerField("M_LIMITTYPE"), "D")) {
            lines << S("PREVIOUS DEBT") + PadLeft(money(" ##,##0.00", debt + AmountAsked), 27);
            lines << S("TOTAL PAYMENT") + PadLeft(money(" ##,##0.00", AmountAsked), 27);
            lines << QString(40, QLatin1Char('-'));
            lines << S("NEW DEBT") + PadLeft(money(" ##,##0.00", debt), 32);
        } else if (SameText(CustomerField("M_PREPAID"), "T")) {
            lines << S("PREVIOUS BALANCE") + PadLeft(money(" ##,##0.00", prepaid - AmountAsked), 24);
            lines << S("TOTAL TOP UP") + PadLeft(money(" ##,##0.00", AmountAsked), 28);
            lines << QString(40, QLatin1Char('-'));
            lines << S("New Balance") + PadLeft(money(" ##,##0.00", prepaid), 29);
        }
    }
    lines << m_sale.ComposeReceiptIdLines(false);
    return lines;
}

void TCustomerPayment::PrintPaymentSlip() {
    // The flag is lowered whether or not the drawer is kicked, so that it does not carry over to
    // the next sale.
    if (Settings.KickDrawer && m_sale.DrawerToOpen) m_devices.KickDrawer();
    m_sale.DrawerToOpen = false;
    const QStringList lines = ComposeSlip();
    QString text;
    for (const QString &l : lines) text += l + kCrLf;

    // The slip goes with the stored payment first, so that it can be
    // printed again whatever happens to the file or the printer.
    TDataSet &h = m_sale.tblSales;
    m_sale.tblSales.Database()->ExecSQL(
        S("Update POS_SALES set SALES_RCPT = ? Where SALES_STORE = ? and SALES_CTRNO = ? and "
          "SALES_TRANSNO = ?"),
        {text, h.FieldByName(S("SALES_STORE"))->AsString(), h.FieldByName(S("SALES_CTRNO"))->AsString(), TransNo});
    const QString file = AppFile(S("Log/TempRcpt.Txt"));
    {
        // QSaveFile replaces the target only at commit, so an interrupted write leaves no half
        // slip. If the file cannot be opened, printing still goes ahead with the lines.
        QSaveFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            f.commit();
        }
    }
    TSlipPrinting how;
    how.OnPage = Settings.Receipt40ColOnLpt;
    how.OnLine = Settings.OnLinePrinting;
    how.AskFirst = Settings.AskPrintReceipt;
    const bool printed = m_devices.PrintSlip(lines, file, how);
    // When the cashier is asked first, a slip that was not printed may simply have been declined,
    // so no warning is shown.
    if (!printed && !Settings.AskPrintReceipt)
        ui::ShowWarning(S("The payment is stored, but its slip was not printed."));
}

bool TCustomerPayment::CloseQuery() {
    // Once a row is stored the payment must be completed before the window closes. With nothing
    // stored it may be left at any time, and the open row is discarded.
    if (AmountRemaining > Currency() && StoredRows > 0) {
        ui::ShowInfo(S("Incomplete Payment !"));
        return false;
    }
    TDataSet &p = m_sale.tblsPymt;
    if (Editing(p)) p.Cancel();
    return true;
}

} // namespace payment
