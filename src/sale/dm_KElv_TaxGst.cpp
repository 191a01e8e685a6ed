// The GST summary buckets of the sale and India GST.
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "promotions/dm_FCustomer.h"
#include "sale/tax/TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

using namespace taxcalc;

namespace {

// Builds the name of a numbered field so that a loop can walk the slots: N("SDTL_TAX", 2, "PCN")
// gives SDTL_TAX2PCN.
QString N(const char *prefix, int n, const char *suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

// The query's text and parameters must be set before the call. The result is the first column of
// the first row, or zero when no row comes back. The query is closed again so that the next sum
// can reuse it.
Currency SumOf(TQuery &q) {
    q.Open();
    const Currency v = q.IsEmpty() ? Currency() : q.Fields(0)->AsCurrency();
    q.Close();
    return v;
}

// A rate of the item's price row as stored; "0" when blank.
QString RateText(TField *f) {
    // Text keeps its own digits, so " 2.50 " is handed on as "2.50"; every other stored type goes
    // through Currency and ShortestText.
    const QVariant v = f->Value();
    if (v.isNull()) return QStringLiteral("0");
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t;
    }
    return ShortestText(f->AsCurrency());
}

} // namespace

// ---------------------------------------------------------------- GST summary

void TdmKELV::FillGstBuckets() {
    // An empty header table in browse state has no record to write to. A header still being
    // inserted passes, even though the table may count as empty.
    if (!tblSales.Active() || (tblSales.State() == TDataSetState::dsBrowse && tblSales.IsEmpty())) return;
    PutHeaderInEdit();
    auto h = [this](const char *f) { return tblSales.FieldByName(QString::fromLatin1(f)); };
    // The buckets are copies of the header's slot totals, so they hold only as long as those
    // totals do not change afterwards. Slot 3 feeds the exempt bucket; with EnableBir the first
    // exemption's amount and tax are added on top.
    Currency exemptAmt = h("SALES_TAXABLEAMT3")->AsCurrency();
    Currency exemptTax = h("SALES_TAX3")->AsCurrency();
    if (Settings.EnableBir) {
        exemptAmt += h("SALES_TAXEXEMPT1TOT")->AsCurrency();
        exemptTax += h("SALES_TAXEXEMPT1")->AsCurrency();
    }
    h("SALES_GSTAMT_S")->SetAsCurrency(h("SALES_TAXABLEAMT1")->AsCurrency());
    h("SALES_GSTTAX_S")->SetAsCurrency(h("SALES_TAX1")->AsCurrency());
    h("SALES_GSTAMT_Z")->SetAsCurrency(h("SALES_TAXABLEAMT2")->AsCurrency());
    h("SALES_GSTTAX_Z")->SetAsCurrency(h("SALES_TAX2")->AsCurrency());
    h("SALES_GSTAMT_E")->SetAsCurrency(exemptAmt);
    h("SALES_GSTTAX_E")->SetAsCurrency(exemptTax);
    h("SALES_GSTAMT_O")->SetAsCurrency(h("SALES_TAXABLEAMT4")->AsCurrency());
    h("SALES_GSTTAX_O")->SetAsCurrency(h("SALES_TAX4")->AsCurrency());
}

// Sums quantity times selling price over the sale's NS lines that have a nonzero amount in the
// bucket's column. It reads POS_SALESDTL, so line changes not yet written to the database do not
// count. A bucket outside 1 to 4 gives zero without running a query.
Currency TdmKELV::GstBucketGross(int bucket) {
    QString condition;
    switch (bucket) {
    case 1: condition = QStringLiteral(" AND SDTL_TAXABLEAMT1 <> 0 "); break;
    case 2: condition = QStringLiteral(" AND SDTL_TAXABLEAMT2 <> 0 "); break;
    case 3: condition = QStringLiteral(" AND SDTL_TAXEXEMPT1TOT <> 0 "); break;
    case 4: condition = QStringLiteral(" AND SDTL_TAXABLEAMT3 <> 0 "); break;
    default: return Currency();
    }
    qrytemp.Close();
    qrytemp.UnPrepare();
    qrytemp.SetSQL(QStringLiteral(" Select SUM(SDTL_QTY * SDTL_SELLPRICE) GROSS_AMT  From POS_SALESDTL "
                                  " Where SDTL_Store = :STORE AND SDTL_CtrNo = :CTRNO AND SDTL_TRANSNO = :TRANSNO "
                                  " AND SDTL_STATUS = 'NS' ") +
                   condition);
    qrytemp.ParamByName(QStringLiteral("STORE"))->Value = CounterStore();
    qrytemp.ParamByName(QStringLiteral("CTRNO"))->Value =
        tblSales.FieldByName(QStringLiteral("SALES_CTRNO"))->AsString();
    qrytemp.ParamByName(QStringLiteral("TRANSNO"))->Value =
        tblSales.FieldByName(QStringLiteral("SALES_TRANSNO"))->AsInteger();
    return Rounded(SumOf(qrytemp));
}

// Takes buckets 1 to 3 only: the exempt fields hold what GstBucketGross splits into buckets 3 and
// 4, so the caller adds those two first. Any other number returns before the header is put in
// edit.
void TdmKELV::SetGstBucket(int bucket, Currency tax, Currency amount) {
    const char *amt = nullptr, *taxField = nullptr;
    switch (bucket) {
    case 1:
        amt = "SALES_GSTAMT_S";
        taxField = "SALES_GSTTAX_S";
        break;
    case 2:
        amt = "SALES_GSTAMT_Z";
        taxField = "SALES_GSTTAX_Z";
        break;
    case 3:
        amt = "SALES_GSTAMT_E";
        taxField = "SALES_GSTTAX_E";
        break;
    default: return;
    }
    PutHeaderInEdit();
    tblSales.FieldByName(QString::fromLatin1(taxField))->SetAsCurrency(tax);
    tblSales.FieldByName(QString::fromLatin1(amt))->SetAsCurrency(amount);
}

// Corrects the buckets of a sale paid at least partly by voucher, pay code VC. The excess of the
// vouchers over what they had to cover is shared over the four grosses in proportion, each result
// is split into net and tax, and the excess itself is noted in SALES_FUNCSTATUS.
void TdmKELV::CalcGstSummary() {
    auto h = [this](const char *f) { return tblSales.FieldByName(QString::fromLatin1(f)); };
    const QString store = CounterStore();
    const QString ctrNo = h("SALES_CTRNO")->AsString();
    const int transNo = h("SALES_TRANSNO")->AsInteger();
    bool voucher = false;
    {
        // Locate moves the payment table to the row it finds, so the current row is remembered and
        // restored for whoever is working on it.
        const TBookmark at = tblsPymt.GetBookmark();
        voucher = tblsPymt.Locate(QStringLiteral("PYMT_STORE;PYMT_CTRNO;PYMT_TRANSNO;PYMT_PAYBYCODE"),
                                  QVariantList{store, ctrNo, transNo, QStringLiteral("VC")});
        if (at && tblsPymt.BookmarkValid(at)) tblsPymt.GotoBookmark(at);
    }
    if (!voucher) return;

    // The column and the comparison go into the SQL text because a parameter can only stand for a
    // value. Both come from the fixed literals below.
    auto paid = [&](const char *column, const char *codeTest) {
        qrytemp.Close();
        qrytemp.UnPrepare();
        qrytemp.SetSQL(QStringLiteral(" Select SUM(%1) PYMT_AMT  From POS_PAYMENT "
                                      " Where Pymt_Store = :STORE AND Pymt_CtrNo = :CTRNO AND Pymt_TransNo = :TRANSNO "
                                      " AND PYMT_PAYBYCODE %2 'VC' ")
                           .arg(QString::fromLatin1(column), QString::fromLatin1(codeTest)));
        qrytemp.ParamByName(QStringLiteral("STORE"))->Value = store;
        qrytemp.ParamByName(QStringLiteral("CTRNO"))->Value = ctrNo;
        qrytemp.ParamByName(QStringLiteral("TRANSNO"))->Value = transNo;
        return SumOf(qrytemp);
    };
    const Currency v = paid("PYMT_PAYAMT", "=");
    const Currency o = paid("PYMT_ACTPAID", "<>");
    Currency g[4], gross;
    for (int k = 0; k < 4; ++k) {
        g[k] = GstBucketGross(k + 1);
        gross += g[k];
    }
    // What the other payments leave of the gross is the vouchers' share. With gross 100, other
    // payments 30 and vouchers 80, they had to cover 70 and the excess is 10. A negative excess
    // means they covered less than that.
    const Currency excess = v - (gross - o);
    // With the setting on, which is the default, a zero or negative excess ends here and leaves
    // buckets and flags as they were. With it off, a negative excess goes on and makes the buckets
    // smaller.
    const bool applyWhenExcess =
        KelvBool(QStringLiteral("RECEIPT SETTING"), QStringLiteral("APPLY WHEN EXCESS GC"), true);
    if (applyWhenExcess && excess <= Currency()) return;

    // Without any taxable or exempt gross there is nothing to share the
    // excess over: the buckets keep what the tender filled in.
    if (gross != Currency()) {
        const Currency rate = h("SALES_TAX1PCN")->AsCurrency();
        Currency net[4], tax[4];
        for (int k = 0; k < 4; ++k) {
            // With excess 10, gross 100 and a bucket of 60, b becomes 10 * 60 / 100 + 60 = 66. The
            // product is taken in 128 bits because two raw amounts multiplied can outgrow 64.
            const Currency b =
                RoundRatio(__int128(excess.Raw()) * g[k].Raw(), gross.Raw(), m_sysSettings.Formats.AmtDecimals) + g[k];
            // The divisor is 100 plus the rate in raw units, so b is treated as including tax: 66
            // at rate 10 gives 66 * 100 / 110 = 60 net and 6 tax. A rate of -100 or below would
            // leave no positive divisor, and b then counts wholly as net.
            const __int128 divisor = __int128(100) * Currency::Scale + rate.Raw();
            net[k] = divisor > 0 ? RoundRatio(__int128(b.Raw()) * 100 * Currency::Scale, divisor,
                                              m_sysSettings.Formats.AmtDecimals)
                                 : Rounded(b);
            tax[k] = Hd(b - net[k], m_sysSettings.Formats.AmtDecimals);
        }
        SetGstBucket(1, tax[0], net[0]);
        SetGstBucket(2, tax[1], net[1]);
        SetGstBucket(3, tax[2] + tax[3], net[2] + net[3]);
    }

    PutHeaderInEdit();
    TField *func = h("SALES_FUNCSTATUS");
    // Raw times 100 turns the amount into cents: an excess of 12.50 becomes 1250 and is padded to
    // "001250".
    const QString cents = PadLeft(ShortestText(Currency::FromRaw(excess.Abs().Raw() * 100)), 6, QStringLiteral("0"));
    // Abs has taken the sign off the digits, so a flag character carries it: 0 for zero or more, 1
    // for a negative excess. The 34 characters kept and six digits make 40.
    const QString flags =
        SetFlagChar(func->AsString(), 40, 34, excess >= Currency() ? QLatin1Char('0') : QLatin1Char('1'));
    func->SetAsString(StrLeft(flags, 34) + cents);
}

// ---------------------------------------------------------------- India GST

QString TdmKELV::GetIndiaGstRates(const QString &pluCode, const QString &linkCode, const QString &level) {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    // This is the customer module's own shared query, so a result it still held is dropped here.
    TQuery &q = dmFCustomer->qrytemp;
    q.Close();
    q.UnPrepare();
    q.SetSQL(QStringLiteral(" Select * from mas_Stock_Price  where M_PLUCODE = :PLUCODE and M_LINKCODE = :LINKCODE "
                            " and m_Level = :LVL Order by m_OfQty "));
    q.ParamByName(QStringLiteral("PLUCODE"))->Value = pluCode;
    q.ParamByName(QStringLiteral("LINKCODE"))->Value = linkCode;
    q.ParamByName(QStringLiteral("LVL"))->Value = level;
    q.Prepare();
    q.Open();
    // An item without a price row gives the same four parts, with an empty first part and zero
    // rates, so the caller can split the record without a special case.
    QString record = QStringLiteral("|0|0|0");
    if (!q.IsEmpty()) {
        // Of several rows for the same item and level, the one with the lowest m_OfQty supplies
        // the rates.
        q.First();
        record = q.FieldByName(QStringLiteral("M_TAX_HSN_O"))->AsString().trimmed() + QLatin1Char('|') +
                 RateText(q.FieldByName(QStringLiteral("M_SGST_O"))) + QLatin1Char('|') +
                 RateText(q.FieldByName(QStringLiteral("M_CGST_O"))) + QLatin1Char('|') +
                 RateText(q.FieldByName(QStringLiteral("M_IGST_O")));
    }
    q.Close();
    return record;
}

// Works on the line the dataset currently stands on. The results are zeroed first, so a tax mode
// outside 1 to 3 and slots without a positive rate yield zero.
void TdmKELV::LineIndiaGst(TDataSet &lines, Currency (&gst)[4]) {
    for (Currency &g : gst) g = Currency();
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return;
    // Five places let the index match the field numbers 1 to 4; place 0 stays unused, while gst
    // counts from 0.
    Currency rate[5], amount[5];
    QString status[5];
    for (int n = 1; n <= 4; ++n) {
        rate[n] = lines.FieldByName(N("SDTL_TAX", n, "PCN"))->AsCurrency();
        amount[n] = lines.FieldByName(N("SDTL_TAXABLEAMT", n))->AsCurrency();
        status[n] = lines.FieldByName(N("SDTL_TAX", n, "STATUS"))->AsString();
    }
    const QString modeText = mode == 2 ? QStringLiteral("2") : QStringLiteral("13");
    // Slots 1 and 2 sit in the same price, so an inclusive price must be relieved of both rates at
    // once. With rates 9 and 9, each slot gets base rate 18 and its own rate 9. Slot 3 is its own
    // base.
    const Currency pair = rate[1] + rate[2];
    for (int n = 1; n <= (mode == 2 ? 4 : 3); ++n) {
        if (rate[n] <= Currency()) continue;
        gst[n - 1] = GstOfSlot(modeText, status[n], n == 3 ? rate[3] : pair, rate[n], amount[n],
                               m_sysSettings.Formats.AmtDecimals);
    }
}

QString TdmKELV::CalcLineIndiaGst(TDataSet &lines) {
    Currency gst[4];
    LineIndiaGst(lines, gst);
    QStringList parts;
    // Slots that were skipped still hold zero, so the text has four parts in slot order for any
    // line.
    for (const Currency &g : gst) parts << ShortestText(g);
    return parts.join(QLatin1Char('|'));
}

// The status holds two things: its method decides how the tax is derived from the amount, its code
// which rounding follows. An unknown method, code or mode text gives zero. amtDecimals matters
// only in mode "2".
Currency TdmKELV::GstOfSlot(const QString &modeText, const QString &status, Currency baseRate, Currency rate,
                            Currency amount, int amtDecimals) {
    const int code = StatusCode(status);
    const int method = StatusMethod(status);
    TFine x;
    // An exclusive amount is taxed directly. For method 3 the amount contains the tax, so the base
    // is worked out with baseRate first and only then taxed with the slot's own rate.
    if (IsExclusiveMethod(method))
        x = PercentOf(amount, rate);
    else if (method == 3)
        x = PercentOf(InclusiveBase(amount, baseRate), rate);
    else
        return Currency();
    if (modeText == QLatin1String("13")) {
        switch (code) {
        case 0: return T2(x);
        case 4: return MT(x);
        case 500: return H2(x);
        case 504: return MN(x);
        case 900: return C(x);
        case 904: return MU(x);
        default: return Currency();
        }
    }
    if (modeText == QLatin1String("2")) {
        switch (code) {
        case 0: return T2(x);
        case 4: return U5(T2(x));
        case 500: return Hd(x, amtDecimals);
        case 504: return U5(Hd(x, amtDecimals));
        case 900: return C(x);
        case 904: return U5(Hd(x, amtDecimals));
        default: return Currency();
        }
    }
    return Currency();
}

// Chooses the rounding by tax mode and status code as GstOfSlot does, but with its own table, and
// takes a finished tax or a pair of amounts instead of a rate. A mode outside 1 to 3 gives zero.
Currency TdmKELV::TaxByStatusCode(const QString &status, Currency a, Currency b, int amtDecimals) {
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return Currency();
    const int code = StatusCode(status);
    const int method = StatusMethod(status);
    // For exclusive methods b is the tax itself; neither a nor the status code plays a part.
    if (IsExclusiveMethod(method)) return H2(b);
    if (method != 3) return Currency();
    // For method 3 the tax is the difference of the two amounts: a = 100 and b = 118 give 18
    // before rounding.
    const Currency d = b - a;
    if (mode == 2) {
        switch (code) {
        case 0: return T2(d);
        case 4: return U5(d);
        case 500: return Hd(d, amtDecimals);
        case 504: return U5(d);
        case 900: return C(d);
        case 904: return U5(d);
        default: return Currency();
        }
    }
    switch (code) {
    case 0: return H2(d);
    case 4: return MT(d);
    case 500: return H2(d);
    case 504: return MN(d);
    case 900: return H2(d);
    case 904: return MU(d);
    default: return Currency();
    }
}
