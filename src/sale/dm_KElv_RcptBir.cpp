// The BIR sale receipt: the default composition with the invoice or void
// number under the header, the VAT breakdown under each line, the VAT
// summary by bucket, amounts without the currency symbol, minus signs on a
// voided transaction, the gift-certificate excess and the customer
// identification block.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");

// The line form under a sale line: the text right-aligned in 30, the
// figure in 10.
QString Row(const QString &text, const QString &figure) { return PadLeft(text, 30) + PadLeft(figure, 10); }

// The amount forms of the BIR rows, in the amount picture of the sale.
class TBirFigures {
public:
    explicit TBirFigures(const TdmKELV &sale) : m_sale(sale) {}
    // The four forms differ only in the first argument: nothing, a minus, a space, or a space and
    // a minus. The line rows use P and N, the VAT summary B and BV.
    QString P(double x) const { return m_sale.ReceiptFigure(QString(), x); }
    QString N(double x) const { return m_sale.ReceiptFigure(S("-"), x); }
    QString B(double x) const { return m_sale.ReceiptFigure(S(" "), x); }
    QString BV(double x) const { return m_sale.ReceiptFigure(S(" -"), x); }

private:
    const TdmKELV &m_sale;
};

double RoundTo(int decimals, double x) { return RoundAmount(decimals, Currency::FromDouble(x)).ToDouble(); }

} // namespace

void TdmKELV::PrintBirReceipt(const QString &loanStatus) { ComposeSaleReceipt(loanStatus, true); }

// The text brings its own leading line break and is empty when the matching setting is off, so no
// blank line appears. An invoice takes its number from the sale; a void takes it from the receipt
// settings, starting at 1 if none is stored.
QString TdmKELV::BirNumberLine(bool voided) {
    if (!voided && Settings.DisplayInvoiceNo)
        return kCrLf + KelvString(kReceipt, S("INVOICE# DISPLAY"), S("INVOICE#: ")) +
               PadNumber(Settings.ReceiptCounterResetNo, 4) + S("-") +
               PadNumber(tblSales.FieldByName(S("SALES_RCPTNO"))->AsInteger(), 10);
    if (voided && Settings.DisplayVoidNo)
        return kCrLf + KelvString(kReceipt, S("VOID# DISPLAY"), S("VOID#: ")) +
               PadNumber(Settings.VoidCounterResetNo, 4) + S("-") +
               PadNumber(KelvInt(kReceipt, S("TRANSACTION VOID NO"), 1), 10);
    return QString();
}

// Signs follow one pattern: a sale prints deductions negative and subtotals positive, a void the
// reverse. An exemption of 12 leaving 100 prints as -12 and 100 on a sale, 12 and -100 on a void.
void TdmKELV::AddBirLineRows(QStringList &items, TDataSet &line, bool voided, const QString &exemptLabel) {
    const TBirFigures fig(*this);
    auto f = [&line](const char *name) { return line.FieldByName(S(name)); };
    const double x = f("SDTL_TAXEXEMPT1")->AsCurrency().ToDouble();
    const double xt = f("SDTL_TAXEXEMPT1TOT")->AsCurrency().ToDouble();
    const double t1 = f("SDTL_TAXABLEAMT1")->AsCurrency().ToDouble();
    const double t2 = f("SDTL_TAXABLEAMT2")->AsCurrency().ToDouble();
    const double q = f("SDTL_QTY")->AsFloat();
    const double sp = f("SDTL_SELLPRICE")->AsFloat();
    const double np = f("SDTL_NETPRICE")->AsCurrency().ToDouble();
    const double dp = f("SDTL_DISCBYPCN")->AsFloat();
    const double dm = f("SDTL_DISCBYMNY")->AsCurrency().ToDouble();
    const QString dd = f("SDTL_DISCDESC")->AsString();
    // Recognised by its description alone. On such a line the exemption is held back here and
    // printed after the percentage discount, where the subtotal is rebuilt to include it.
    const bool periodOffer = dd.trimmed() == QLatin1String("PERIOD OFFER");
    const bool hide = Settings.HideItemizeTaxExempt;
    const QString &lx = exemptLabel;
    const QString subtl = S("SUBTL");

    // VAT-exempt part of the line.
    if (!hide && !periodOffer && x != 0) {
        items << Row(lx, voided ? fig.P(x) : fig.P(-x));
        items << Row(subtl, voided ? fig.N(xt) : fig.P(xt));
    }
    // Zero-rated line.
    if (f("SDTL_TAX1STATUS")->AsString().mid(9, 1) == QLatin1String("1")) {
        // The exemption is the gross amount less the zero-rated amount: 2 at 56 with 100
        // zero-rated gives 12.
        const double exempt = q * sp - t2;
        items << Row(lx, voided ? fig.P(exempt) : fig.P(-exempt));
        items << Row(subtl, voided ? fig.N(t2) : fig.P(t2));
    }
    // The VAT taken out of a tax-included price before the discount.
    const bool vatRemoval =
        t1 > 0 && tblSales.FieldByName(S("SALES_TAX1STATUS"))->AsString().mid(4, 1) == QLatin1String("3");
    const double g = RoundTo(2, q * sp);
    // Takes the tax out of the gross g: 112 at 12 percent leaves 100, so the row above the
    // subtotal shows 12.
    const double v = g * 100 / (f("SDTL_TAX1PCN")->AsFloat() + 100);
    const QString d1 = ReadTaxIni(S("TAX SETTING"), S("TAX1 DESCRIPTION")).left(30).trimmed();
    // With VAT removal the rows go from gross to net. For gross 112 at 12 percent, a discount of
    // 10 and a net price of 100.80, a sale shows -12, 100, -10, 90 and finally 10.80, the VAT on
    // the discounted amount. Without VAT removal only the discount row appears.
    auto discountRows = [&] {
        if (vatRemoval) {
            if (voided) {
                items << Row(lx, fig.P(g - v));
                items << Row(subtl, fig.N(v));
            } else {
                items << Row(lx, fig.P(-(g - v)));
                items << Row(subtl, fig.P(v));
            }
        }
        items << Row(dd, voided ? fig.P(dm) : fig.P(-dm));
        if (vatRemoval) {
            items << Row(subtl, voided ? fig.N(v - dm) : fig.P(v - dm));
            items << Row(d1, voided ? fig.N(np - (v - dm)) : fig.P(np - (v - dm)));
        }
    };
    // The percentage only selects the branch; the figure printed is the money amount dm in both.
    if (dp != 0) {
        if (!periodOffer) {
            discountRows();
        } else {
            items << Row(dd, voided ? fig.P(dm) : fig.P(-dm));
            if (x != 0 && !hide) {
                // The subtotal still includes the exemption that the next row takes off: 12 exempt
                // and 100 left give 112, then -12.
                items << Row(subtl, voided ? fig.N(x + xt) : fig.P(x + xt));
                items << Row(lx, voided ? fig.P(x) : fig.P(-x));
            }
        }
    } else if (dm != 0) {
        // The void form repeats the subtotal before the exemption.
        if (voided && vatRemoval) items << Row(subtl, fig.N(v));
        discountRows();
    }
    // A line with no discount, zero-rated amount or visible exemption has nothing to reconcile, so
    // it gets no net row.
    if (dm != 0 || t2 != 0 || (x != 0 && !hide)) {
        const double nett = RoundTo(DecimalsOfPicture(m_sysSettings.Formats.AmtPicture), np);
        items << PadLeft(S("*** ") + (voided ? fig.N(nett) : fig.P(nett)) + S(" Nett"), 30);
    }
}

void TdmKELV::AddBirVatSummary(QStringList &receipt, bool voided, bool printTaxable, const QStringList &taxableLabels) {
    const TBirFigures fig(*this);
    receipt << Spaces(40);
    struct Bucket {
        int slot;
        const char *amount;
        const char *tax; // null: no tax line
    };
    // The array order is the print order, so slot 3 comes before slot 2. The slot number picks the
    // TAXn settings and, less one, the label.
    const Bucket buckets[] = {{1, "SALES_GSTAMT_S", "SALES_GSTTAX_S"},
                              {3, "SALES_GSTAMT_E", nullptr},
                              {2, "SALES_GSTAMT_Z", "SALES_GSTTAX_Z"},
                              {4, "SALES_GSTAMT_O", "SALES_GSTTAX_O"}};
    auto figure = [voided, &fig](double x) { return voided ? fig.BV(x) : fig.B(x); };
    for (const Bucket &b : buckets) {
        const QString n = QString::number(b.slot);
        if (ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" ACTIVE")).trimmed() != QLatin1String("1")) continue;
        // When taxable amounts are not to be printed, no bucket adds a row and the summary is just
        // the blank line above.
        if (!printTaxable) continue;
        // value() returns an empty label when the list is too short, so the figure then takes all
        // 40 columns.
        const QString label = taxableLabels.value(b.slot - 1);
        receipt << label + PadLeft(figure(tblSales.FieldByName(S(b.amount))->AsCurrency().ToDouble()),
                                   40 - int(label.size()));
        if (!b.tax) continue;
        // Padding with zeros makes a short or absent status read as "00" at the tested position,
        // which means no tax line.
        const QString status =
            ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" STATUS")).leftJustified(12, QLatin1Char('0'));
        if (status.mid(5, 2) == QLatin1String("00")) continue;
        // The cut to 30 characters leaves at least 10 of the 40 columns for the figure.
        const QString desc = ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" DESCRIPTION")).left(30).trimmed();
        receipt << desc +
                       PadLeft(figure(tblSales.FieldByName(S(b.tax))->AsCurrency().ToDouble()), 40 - int(desc.size()));
    }
}

QString TdmKELV::BirExcessGcLine(const QString &lastPayCode) {
    const TBirFigures fig(*this);
    if (lastPayCode.trimmed() != QLatin1String("VC")) return QString();
    // The excess is kept as cents in characters 35 to 40 of the status, so 001250 prints as 12.50.
    // A shorter status yields fewer than six characters and no line.
    const QString cents = tblSales.FieldByName(S("SALES_FUNCSTATUS"))->AsString().mid(34, 6);
    // Anything but six digits is not an excess the conclusion wrote.
    if (cents.size() != 6 || !AllDigits(cents) || cents == QLatin1String("000000")) return QString();
    return S("EXCESS GC ") + PadLeft(fig.B(cents.toDouble() / 100), 30) + kCrLf;
}

void TdmKELV::AddBirCustomerBlock(QStringList &receipt) {
    auto h = [this](const char *name) { return tblSales.FieldByName(S(name))->AsString(); };
    const char *defaults[5] = {"CUST NAME:", "TIN:", "ADDRESS:", "BUS.STYLE:", ""};
    QString labels[5];
    bool shown[5];
    for (int k = 0; k < 5; ++k) {
        const QString n = QString::number(k + 1);
        labels[k] = KelvString(kReceipt, S("CUSTOMER REMARK ") + n, S(defaults[k]));
        // The first four rows are shown unless switched off; the fifth only when switched on.
        shown[k] = KelvBool(kReceipt, S("DISPLAY CUSTOMER REMARK ") + n, k < 4);
    }
    const bool sign = KelvBool(kReceipt, S("DISPLAY CUSTOMER SIGN"), true);
    const QString rule = S("+") + Replicate(S("-"), 38) + S("+");
    auto blankLine = [](const QString &label) { return PadRight(label, 40, S("_")); };
    auto signLine = [&] {
        if (sign) receipt << S("SIGN:") + Replicate(S("_"), 35);
    };

    const QString code = h("SALES_OPENMEMB_CODE");
    // With no customer code the block becomes a form to fill in by hand, and it returns before any
    // lookup in the front database.
    if (code.isEmpty()) {
        receipt << Spaces(40) << rule;
        for (int k = 0; k < 5; ++k)
            if (shown[k]) receipt << blankLine(labels[k]);
        signLine();
        receipt << Spaces(40);
        return;
    }

    // The ID line names the kind of ID the sale was given its discount or
    // exemption for.
    auto hasDiscType = [&](const char *type) {
        TDatabase *front = TDatabase::FindByAlias(S("DBData"));
        if (!front) return false;
        if (!front->Connected()) front->Open();
        return front
                   ->SelectValue(S("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and SDTL_CTRNO = ? and "
                                   "SDTL_TRANSNO = ? and SDTL_DISCTYPE = ?"),
                                 {h("SALES_STORE"), h("SALES_CTRNO"),
                                  tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger(), S(type)})
                   .toInt() > 0;
    };
    // The order sets the precedence: PP wins over CP when a sale has both, and the diplomat mark
    // is looked at only when neither is found.
    auto idLabel = [&] {
        if (hasDiscType("PP")) return S("PWD ID: ");
        if (hasDiscType("CP")) return S("OSCA ID: ");
        if (h("SALES_FUNCSTATUS").mid(32, 1) == QLatin1String("3")) return S("DIPLOMAT ID: ");
        return S("TIN: ");
    };
    // A code of "-" means a customer without an ID. The other details still print, but if they are
    // all empty too, the rows become blank lines to fill in.
    const QString id = code == QLatin1String("-") ? QString() : code;
    const QString values[5] = {h("SALES_CUSTOMERDESC"), id, h("SALES_CUSTOMERADD1"), h("SALES_CUSTOMERADD2"),
                               h("SALES_CUSTOMERADD3")};
    bool filled = false;
    for (const QString &v : values) filled = filled || !v.isEmpty();
    receipt << Spaces(40) << rule;
    for (int k = 0; k < 5; ++k) {
        if (!shown[k]) continue;
        if (!filled) {
            receipt << blankLine(labels[k]);
            continue;
        }
        QString label = labels[k];
        // The configured label of the second row is used only on the blank form; once there are
        // values, the kind of ID replaces it.
        if (k == 1) label = idLabel();
        // The lower bound of 0 matters for a label longer than 40, because left() with a negative
        // count returns the whole text.
        receipt << label + S(" ") + values[k].left(std::max(0, 40 - int(label.size())));
    }
    signLine();
    receipt << Spaces(40);
}
