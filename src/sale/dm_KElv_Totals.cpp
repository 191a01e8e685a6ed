// The header's net amount, change and display fields, the subtotal discount
// spread over the lines and the pre-filled tender amount.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// Runs a field's change handler with the handler of another field detached.
class Detached {
public:
    // The handler is copied before the field's own is cleared. The destructor puts it back even
    // when an exception leaves the block, so the field must outlive this object.
    explicit Detached(TField *f) : m_field(f), m_saved(f->OnChange) { f->OnChange = nullptr; }
    ~Detached() { m_field->OnChange = m_saved; }

private:
    TField *m_field;
    std::function<void(TField *)> m_saved;
};

} // namespace

// The handlers form a chain: a change of gross, premium, tax or subtotal discount recomputes the
// net, a new net recomputes the change, and a new change refills the tender amount. Setting one of
// these fields in code can therefore set off the rest, so values that belong together need a
// deliberate order.
void TdmKELV::WireFieldEvents() {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    for (const char *f :
         {"SALES_GROSS", "SALES_PREMIUM", "SALES_TAXAMT", "SALES_SUBTOTALDISCPCN", "SALES_SUBTOTALDISCMNY"})
        h(f)->OnChange = [this](TField *sender) { UpdateNet(sender); };
    for (const char *f : {"SALES_NETSALES", "SALES_PAID", "SALES_DEPAMT"})
        h(f)->OnChange = [this](TField *) { UpdateChange(); };
    h("SALES_CHANGE")->OnChange = [this](TField *) {
        // FillTenderAmount would put the payment row in edit by itself. The check keeps a mere
        // change of the header from opening a payment row nobody is entering.
        const auto st = tblsPymt.State();
        if (tblsPymt.Active() && (st == TDataSetState::dsEdit || st == TDataSetState::dsInsert)) FillTenderAmount();
    };
    // The premium is taken on the gross after the subtotal discount: 10 percent of gross 200 less
    // discount 50 gives 15. Writing SALES_PREMIUM then starts UpdateNet through its own handler.
    h("SALES_PREMIUMPCN")->OnChange = [this, h](TField *) {
        h("SALES_PREMIUM")
            ->SetAsCurrency(Rounded(Currency::FromDouble(
                h("SALES_PREMIUMPCN")->AsFloat() / 100.0 *
                (h("SALES_GROSS")->AsCurrency() - h("SALES_SUBTOTALDISCMNY")->AsCurrency()).ToDouble())));
    };
    h("SALES_SUBTOTALDISCPCN")->OnValidate = [](TField *f) {
        // Out of range the discount is reset, and the edit goes on.
        if (!IsPercentInRange(f->AsFloat())) {
            f->DataSet()->SetFieldValue(f, 0.0);
            ui::ShowError(QStringLiteral("Invalid Discount"));
        }
    };
    // Unlike the discount percent, a deposit above the net is refused by aborting the edit. A
    // deposit equal to the net is accepted.
    h("SALES_DEPAMT")->OnValidate = [h](TField *f) {
        if (f->AsCurrency() > h("SALES_NETSALES")->AsCurrency())
            ShowErrorAndAbort(QStringLiteral("Deposit amount cannot more than selling price"));
    };
    h("SALES_RCPTNO")->OnChange = [this](TField *f) {
        ScreenView().ShowReceiptCount(f->AsInteger() - ReceiptCountBase.toInt());
    };
}

void TdmKELV::WirePaymentFieldEvents() {
    tblsPymt.FieldByName(S("PYMT_PAYAMT"))->OnValidate = [](TField *f) {
        // Only a missing amount is refused; zero passes.
        if (f->IsNull()) ShowErrorAndAbort(QStringLiteral("Invalid Amount !"));
    };
}

void TdmKELV::WireLineFieldEvents() {
    TblSalesDtl.FieldByName(S("SDTL_DISCBYPCN"))->OnChange = [this](TField *) { TblSalesDtlSDTL_DISCBYPCNChange(); };
    TblSalesDtl.FieldByName(S("SDTL_QTY"))->OnValidate = [this](TField *) { TblSalesDtlSDTL_QTYValidate(); };
    TblSalesDtl.FieldByName(S("SDTL_QTY"))->OnChange = [this](TField *) { TblSalesDtlSDTL_QTYChange(); };
    TblSalesDtl.FieldByName(S("SDTL_PROMOTERID"))->OnValidate = [](TField *f) {
        const QString code = f->AsString();
        // A promoter is optional, so clearing the field needs no lookup.
        if (code.isEmpty()) return;
        if (!dmFCustomer || !dmFCustomer->FindPromoter(code)) throw EPosError(QStringLiteral("Invalid Promoter"));
        // Reads the promoter row that FindPromoter has just made current, so the lookup must come
        // first. Only an exact "F" blocks the promoter; a blank value passes.
        if (dmFCustomer->TblPromoter.FieldByName(S("M_ACTIVE"))->AsString() == QLatin1String("F")) {
            ui::ShowInfo(QStringLiteral("Inactive Promoter !"));
            Abort();
        }
    };
}

// ---------------------------------------------------------------- sums of the lines

TdmKELV::TLineSums &TdmKELV::TLineSums::operator+=(const TLineSums &line) {
    net += line.net;
    disc += line.disc;
    qty += line.qty;
    for (int n = 0; n < 4; ++n) {
        taxable[n] += line.taxable[n];
        exempt[n] += line.exempt[n];
        exemptTot[n] += line.exemptTot[n];
        gst[n] += line.gst[n];
    }
    // Tax on tax has three slots where the other sums have four, hence the separate loop.
    for (int n = 0; n < 3; ++n) taxOnTax[n] += line.taxOnTax[n];
    return *this;
}

// Reads the line the table stands on and does not move it. The field names are built once and
// kept, because this runs line by line. With India GST off, gst keeps its initial value.
TdmKELV::TLineSums TdmKELV::CurrentLineSums() {
    static const auto names = [] {
        struct {
            QString taxable[4], exempt[4], exemptTot[4], taxOnTax[3];
        } n;
        for (int k = 1; k <= 4; ++k) {
            n.taxable[k - 1] = QStringLiteral("SDTL_TAXABLEAMT%1").arg(k);
            n.exempt[k - 1] = QStringLiteral("SDTL_TAXEXEMPT%1").arg(k);
            n.exemptTot[k - 1] = QStringLiteral("SDTL_TAXEXEMPT%1TOT").arg(k);
        }
        for (int k = 1; k <= 3; ++k) n.taxOnTax[k - 1] = QStringLiteral("SDTL_TAXONTAX%1").arg(k);
        return n;
    }();
    TDataSet &lines = TblSalesDtl;
    TLineSums line;
    line.net = lines.FieldByName(S("SDTL_NETPRICE"))->AsCurrency();
    line.disc = lines.FieldByName(S("DiscAmt"))->AsCurrency();
    line.qty = lines.FieldByName(S("SDTL_QTY"))->AsFloat();
    for (int n = 0; n < 4; ++n) {
        line.taxable[n] = lines.FieldByName(names.taxable[n])->AsCurrency();
        line.exempt[n] = lines.FieldByName(names.exempt[n])->AsCurrency();
        line.exemptTot[n] = lines.FieldByName(names.exemptTot[n])->AsCurrency();
    }
    for (int n = 0; n < 3; ++n) line.taxOnTax[n] = lines.FieldByName(names.taxOnTax[n])->AsCurrency();
    if (Settings.EnableIndiaGst) LineIndiaGst(lines, line.gst);
    return line;
}

// Adds up the parts of all lines walked by m_lineSums; with reuseKept false the kept parts are
// forgotten first. The key holds the decimals in bits 0 to 15, the tax mode in bits 16 to 31 and
// the India GST switch in bit 32, so 2 decimals, mode 1 and the switch on give 2 + 65536 +
// 4294967296. A further setting that affects CurrentLineSums has to go into the key too.
TdmKELV::TLineSums TdmKELV::SumLines(bool reuseKept) {
    if (!reuseKept) m_lineSums.Forget();
    // Besides its values a line's part depends on the rounding of its
    // discount and, for its GST, on the tax mode.
    const uint64_t key = uint64_t(uint16_t(m_sysSettings.Formats.AmtDecimals)) |
                         uint64_t(uint16_t(TdmFCustomer::TaxMode)) << 16 | uint64_t(Settings.EnableIndiaGst) << 32;
    TLineSums sums;
    m_lineSums.Walk(
        TblSalesDtl, key, [this] { return CurrentLineSums(); }, [&sums](const TLineSums &line) { sums += line; });
    return sums;
}

// Moves the sums of the lines into the header. FillGstBuckets copies several of these fields, so
// it has to run after this method to see the new values.
void TdmKELV::PutLineTaxes(const TLineSums &sums) {
    static const auto names = [] {
        struct {
            QString taxable[4], ctot[4], exempt[4], exemptTot[4], tax[4], taxOnTax[3];
        } n;
        for (int k = 1; k <= 4; ++k) {
            n.taxable[k - 1] = QStringLiteral("SALES_TAXABLEAMT%1").arg(k);
            n.ctot[k - 1] = QStringLiteral("SALES_TAXABLE%1CTOT").arg(k);
            n.exempt[k - 1] = QStringLiteral("SALES_TAXEXEMPT%1").arg(k);
            n.exemptTot[k - 1] = QStringLiteral("SALES_TAXEXEMPT%1TOT").arg(k);
            n.tax[k - 1] = QStringLiteral("SALES_TAX%1").arg(k);
        }
        for (int k = 1; k <= 3; ++k) n.taxOnTax[k - 1] = QStringLiteral("SALES_TAXONTAX%1").arg(k);
        return n;
    }();
    PutHeaderInEdit();
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    for (int n = 0; n < 4; ++n) {
        h(names.taxable[n])->SetAsCurrency(sums.taxable[n]);
        h(names.ctot[n])->SetAsCurrency(sums.taxable[n]);
        h(names.exempt[n])->SetAsCurrency(sums.exempt[n]);
        h(names.exemptTot[n])->SetAsCurrency(sums.exemptTot[n]);
        // Without India GST the sums carry no tax for the slots, so the header's SALES_TAX fields
        // must keep what they hold.
        if (Settings.EnableIndiaGst) h(names.tax[n])->SetAsCurrency(sums.gst[n]);
    }
    for (int n = 0; n < 3; ++n) h(names.taxOnTax[n])->SetAsCurrency(sums.taxOnTax[n]);
}

// Brings the discount's percent and amount in line with each other, depending on which of them
// changed, and then recomputes the net. Other senders, such as the gross, leave both discount
// fields alone.
void TdmKELV::UpdateNet(TField *sender) {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    TField *pcn = h("SALES_SUBTOTALDISCPCN");
    TField *mny = h("SALES_SUBTOTALDISCMNY");
    // This is the net from before the change. At zero the percent could not be derived, so percent
    // and amount are then both left as they are.
    const Currency net = h("SALES_NETSALES")->AsCurrency();
    if (net != Currency()) {
        // The percent follows the amount against the current net; the amount
        // follows the percent against the discountable amount.
        // An amount given off the subtotal stays as given: its percent is
        // only derived from it, never the other way round.
        if (sender == pcn && SubtotalDiscIsAmount()) sender = mny;
        if (sender == mny && !mny->IsNull()) {
            // Without detaching, writing the percent would call UpdateNet again with the percent
            // as sender and work the amount out anew. An amount of 20 on a net of 200 gives 10
            // percent.
            Detached d(pcn);
            pcn->SetAsFloat(mny->AsCurrency().ToDouble() / net.ToDouble() * 100.0);
        } else if (sender == pcn && !pcn->IsNull()) {
            // Detached for the same reason in the other direction: 10 percent of a discountable
            // amount of 150 writes 15 without a nested UpdateNet.
            Detached d(mny);
            mny->SetAsCurrency(Rounded(
                Currency::FromDouble(pcn->AsFloat() / 100.0 * h("SALES_DISCOUNTABLEAMT")->AsCurrency().ToDouble())));
        }
    }
    // Each part is rounded on its own, so the net equals the sum of the rounded parts. Writing it
    // starts UpdateChange.
    h("SALES_NETSALES")
        ->SetAsCurrency(Rounded(h("SALES_GROSS")->AsCurrency()) + Rounded(h("SALES_TAXAMT")->AsCurrency()) +
                        Rounded(h("SALES_PREMIUM")->AsCurrency()) - Rounded(mny->AsCurrency()));
}

// Only the last character after trimming decides, in either case. A blank type therefore counts as
// a percent.
bool TdmKELV::SubtotalDiscIsAmount() {
    // The discount's kind: its status then "A" (amount) or "P" (percent).
    return tblSales.FieldByName(S("SALES_SUBDISCTYPE"))
        ->AsString()
        .trimmed()
        .endsWith(QLatin1Char('A'), Qt::CaseInsensitive);
}

// Walks all lines, so it belongs before anything that relies on the discountable amount: UpdateNet
// takes a percent of it and SpreadSubtotalDisc divides by it. The total is rounded once, after
// adding.
void TdmKELV::UpdateDiscountableAmt() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    Currency discountable;
    {
        TDisabledControls quiet(TblSalesDtl, true);
        for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next())
            if (l("SDTL_DISCOUNTABLE")->AsString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                discountable += l("SDTL_NETPRICE")->AsCurrency();
    }
    PutHeaderInEdit();
    tblSales.FieldByName(S("SALES_DISCOUNTABLEAMT"))->SetAsCurrency(Rounded(discountable));
}

// The change is negative while money is still due. In status NS, 100 paid on a net of 80 without
// deposit gives 20. Statuses other than NS and SP leave the field untouched.
void TdmKELV::UpdateChange() {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    const QString status = h("SALES_STATUS")->AsString();
    if (status == QLatin1String("NS")) {
        h("SALES_CHANGE")
            ->SetAsCurrency(Rounded(h("SALES_PAID")->AsCurrency() - h("SALES_DEPAMT")->AsCurrency() -
                                    h("SALES_NETSALES")->AsCurrency()));
    } else if (status == QLatin1String("SP")) {
        // Only the payments outside any split or deposit step count.
        const QVariant a = tblSales.Database()->SelectValue(
            QStringLiteral("Select Sum(Pymt_ActPaid) from Pos_Payment where  Pymt_Store = ? and Pymt_CtrNo = ? "
                           "and Pymt_TransNo = ? and Pymt_spLink = 0 "),
            {CounterStore(), h("SALES_CTRNO")->AsString(), h("SALES_TRANSNO")->AsInteger()});
        h("SALES_CHANGE")
            ->SetAsCurrency(Rounded(h("SALES_DEPAMT")->AsCurrency() - h("SALES_NETSALES")->AsCurrency() +
                                    Currency::FromDouble(a.toDouble())));
    }
}

// Proposes the amount for the payment row, putting that row in edit if needed. A change of -25
// without a payment screen means 25 is due, and 25 is filled in.
void TdmKELV::FillTenderAmount() {
    if (!tblsPymt.Active()) return;
    const auto st = tblsPymt.State();
    if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert) tblsPymt.Edit();
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    TField *payAmt = tblsPymt.FieldByName(S("PYMT_PAYAMT"));
    const Currency change = h("SALES_CHANGE")->AsCurrency();
    // Without a payment screen the balance is what is still due.
    Currency b = -change;
    if (const std::optional<QString> shown = TenderView().ShownBalance()) {
        // The shown balance is display text, so "1,234.50" loses its comma before parsing. Text
        // that cannot be parsed counts as zero and so takes one of the branches below for nothing
        // due.
        QString text = *shown;
        text.remove(QLatin1Char(','));
        b = Currency::Parse(text.trimmed()).value_or(Currency());
    }
    // The balance only decides the branch here; the amount itself comes from SALES_CHANGE, not
    // from the text on screen.
    if (b > Currency()) {
        payAmt->SetAsCurrency(-change);
    } else if (h("SALES_NETSALES")->AsCurrency() > Currency()) {
        // With nothing due on a positive net, the size of the balance is proposed, unless the
        // screen shows change there; then the size of SALES_CHANGE replaces it.
        payAmt->SetAsCurrency(b.Abs());
        if (TenderView().BalanceShowsChange()) payAmt->SetAsCurrency(change.Abs());
        if (payAmt->AsCurrency() != Currency()) TenderView().FillDueAmount();
    } else {
        payAmt->SetAsCurrency(-change);
    }
}

// Gives each discountable line its share of the subtotal discount in proportion to its net price,
// then recomputes the tax. SALES_DISCOUNTABLEAMT must match the current lines, because it is both
// the divisor and the measure of when the loop may stop.
void TdmKELV::SpreadSubtotalDisc() {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    if (h("SALES_SUBTOTALDISCMNY")->AsCurrency() == Currency()) return;
    const Currency b = Rounded(h("SALES_DISCOUNTABLEAMT")->AsCurrency());
    const Currency d = Rounded(h("SALES_SUBTOTALDISCMNY")->AsCurrency());
    Progress().ShowStartLoad(QStringLiteral(" * Data * ") + QStringLiteral("Discount in progress") +
                             QStringLiteral("..."));
    SpreadingSubtotalDisc = true;
    // Cleans up on every way out, exceptions included, so the table does not stay without its
    // controls and the progress text does not stay on screen.
    struct Done {
        TdmKELV *m;
        ~Done() {
            m->TblSalesDtl.EnableControls();
            m->SpreadingSubtotalDisc = false;
            m->Progress().ShowStartLoad(QString());
        }
    };
    TblSalesDtl.DisableControls();
    Done done{this};
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    TblSalesDtl.Last();
    const int last = l("SDTL_SEQNO")->AsInteger();
    TblSalesDtl.First();
    // g is the discount not yet given out, rest the discountable amount not yet visited. Once rest
    // reaches zero the remaining lines are not visited.
    Currency g = d, rest = b;
    while (!TblSalesDtl.Eof() && rest != Currency()) {
        if (l("SDTL_DISCOUNTABLE")->AsString() == QLatin1String("T")) {
            const Currency linePrice = l("SDTL_NETPRICE")->AsCurrency();
            TblSalesDtl.Edit();
            // The last line takes what is left instead of a share of its own, which absorbs the
            // rounding. With a discount of 10 over three lines of 10 and two decimals, the first
            // two get 3.33 and the last 3.34.
            if (l("SDTL_SEQNO")->AsInteger() == last) {
                l("SDTL_DISCSUBTOTAL")->SetAsCurrency(g);
            } else {
                // Shares are taken in ten-thousandths of the exact proportion.
                const Currency share = b == Currency()
                                           ? Currency()
                                           : Rounded(Currency::FromRaw(static_cast<int64_t>(
                                                 static_cast<__int128>(linePrice.Raw()) * d.Raw() / b.Raw())));
                // The share was multiplied in 128 bits: a price and a discount of 1,000,000.00 are
                // each 10^10 in ten-thousandths, and their product 10^20 does not fit 64 bits.
                l("SDTL_DISCSUBTOTAL")->SetAsCurrency(share);
                g = Rounded(g - share);
            }
            TblSalesDtl.Post();
            rest = rest - Rounded(linePrice);
        }
        TblSalesDtl.Next();
    }
    // Runs before done is destroyed, so SpreadingSubtotalDisc is still set and the controls are
    // still off during the tax calculation.
    CalcSaleTax();
}

void TdmKELV::ClearSubtotalDisc() {
    PutHeaderInEdit();
    // The percent goes first. For a discount given as an amount, UpdateNet derives the percent
    // again from the amount still standing; zeroing the amount next brings the percent to zero as
    // well.
    tblSales.FieldByName(S("SALES_SUBTOTALDISCPCN"))->SetAsFloat(0);
    tblSales.FieldByName(S("SALES_SUBTOTALDISCMNY"))->SetAsFloat(0);
    TDisabledControls quiet(TblSalesDtl);
    for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
        TblSalesDtl.Edit();
        TblSalesDtl.FieldByName(S("SDTL_DISCSUBTOTAL"))->SetAsFloat(0);
        TblSalesDtl.Post();
    }
}

// Clears only the chosen fields of the current line and leaves the line in edit, so posting is up
// to the caller. An empty table in browse state has no line to clear, while a line being inserted
// is handled.
void TdmKELV::ClearLineDiscFields(bool percent, bool money, bool amount) {
    if (TblSalesDtl.IsEmpty() && TblSalesDtl.State() == TDataSetState::dsBrowse) return;
    TblSalesDtl.Edit();
    if (percent) TblSalesDtl.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(0);
    if (money) TblSalesDtl.FieldByName(S("SDTL_DISCBYMNY"))->SetAsFloat(0);
    if (amount) TblSalesDtl.FieldByName(S("SDTL_DISCAMT"))->SetAsFloat(0);
}

// ---------------------------------------------------------------- display fields

void TdmKELV::SalesCalcFields() {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    h("RecCount")->SetAsInteger(TblSalesDtl.Active() ? TblSalesDtl.RecordCount() : 0);
    h("RcptNo")->SetAsString(DisplayReceiptNo(h("SALES_RCPTNO")->AsInteger()));
    // Adds the line discounts back onto the gross: gross 90 with line discounts of 10 shows 100.
    h("TotalGross")
        ->SetAsCurrency(Rounded(h("SALES_GROSS")->AsCurrency()) + Rounded(h("SALES_SUMDISCBYMNY")->AsCurrency()));
    h("GrossPlusTaxAmt")
        ->SetAsCurrency(Rounded(h("SALES_GROSS")->AsCurrency()) + Rounded(h("SALES_TAXAMT")->AsCurrency()));
    // The words include the rounding adjustment, so they can differ from SALES_NETSALES: 99.98
    // with an adjustment of 0.02 is spelled out as 100.00.
    h("NetSalesToWords")
        ->SetAsString(NetAmountInWords(h("SALES_NETSALES")->AsCurrency() + h("SALES_ROUND_ADJ")->AsCurrency(),
                                       DollarWord, CentsWord));
    // The setting decides whether line discounts are shown together with the subtotal discount: 5
    // and 10 show as 15 with it on, otherwise as the 10 off the subtotal.
    h("AllTotalDIsc")
        ->SetAsCurrency(Settings.ShowAllDiscountInTender
                            ? h("SALES_SUMDISCBYMNY")->AsCurrency() + h("SALES_SUBTOTALDISCMNY")->AsCurrency()
                            : h("SALES_SUBTOTALDISCMNY")->AsCurrency());
}

void TdmKELV::SalesSdwCalcFields() {
    auto h = [this](const char *f) { return tblSalesSdw.FieldByName(S(f)); };
    h("DisplayRcpt")->SetAsString(DisplayReceiptNo(h("SALES_RCPTNO")->AsInteger()));
    // Worked out from the header alone, as the net less the deposit; payment rows are not read.
    h("ActualPaid")->SetAsCurrency(h("SALES_NETSALES")->AsCurrency() - h("SALES_DEPAMT")->AsCurrency());
}
