// The India GST receipt: the sale receipt's composition with, among the sale
// lines, an HSN tax summary after the lines of each HSN code (or after each
// line) that shows SGST and CGST, or IGST for a customer of another state,
// with their rates and amounts in one of two column layouts.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "sale/tax/TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

const QString kTax = QStringLiteral("TAX");

// The HSN code the lines are summed under, with its taxes, the taxable
// amounts of slots 1 to 3 and the rates of the last line added.
struct THsnGroup {
    QString code;
    Currency sgst, cgst, igst;
    Currency taxable[3];
    Currency rate[3];
};

// The India settings of one receipt, read at each receipt.
struct TIndiaSettings {
    QString label[3]; // [TAX] "TAX 1" to "TAX 3": SGST, CGST, IGST
    QString taxableLabel1;
    bool active[3] = {false, false, false};
    bool grouped = false;
    int format = 0;

    void Read(int receiptFormat) {
        for (int k = 0; k < 3; ++k) {
            const QString n = QString::number(k + 1);
            label[k] = KelvString(kTax, S("TAX ") + n, S("TAX ") + n);
            active[k] =
                TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" ACTIVE")).trimmed() == QLatin1String("1");
        }
        taxableLabel1 = KelvString(kTax, S("TAXABLE AMOUNT 1"), S("TAXABLE AMOUNT 1"));
        grouped = KelvBool(S("FRONT POS SETTING"), S("GROUP_INDIA_TAXCODE"), false);
        format = receiptFormat;
    }
};

QString RateText(Currency rate) { return PadLeft(taxcalc::ShortestText(rate) + S("%"), 5); }

} // namespace

void TdmKELV::PrintIndiaGstReceipt(const QString &loanStatus) {
    auto amount = [this](Currency x) { return ReceiptFigure(QString(), x.ToDouble()); };
    TIndiaSettings st;
    st.Read(Settings.IndiaReceiptFormat);
    const bool interState = InterStateSale;

    THsnGroup group;
    bool perLine = false; // grouping off and a line with an HSN code seen

    // One tax line of the summary in the format's layout. The summary after
    // the last line has, in the narrow layout, no blank before its label,
    // but for an IGST line under an HSN line of its own.
    auto taxLine = [&](QStringList &items, int slot, Currency taxable, Currency tax, bool last) {
        const QString hsn = S("HSN:") + group.code;
        const QString label = PadRight(st.label[slot], 6) + RateText(group.rate[slot]);
        const qsizetype length = group.code.size();
        if (st.format == 0) {
            const QString figures = label + PadLeft(amount(taxable), 10) + PadLeft(amount(tax), 9);
            if (length <= 4) {
                items << PadRight(hsn, 8) + S(" ") + figures;
            } else {
                items << PadRight(hsn, 40);
                items << Spaces(8) + S(" ") + figures;
            }
            return;
        }
        const QString figures = label + PadLeft(amount(tax), 9);
        if (length <= 15) {
            items << PadRight(hsn, 19) + (last ? QString() : S(" ")) + figures;
        } else {
            items << PadRight(hsn, 40);
            items << Spaces(19) + (last && slot != 2 ? QString() : S(" ")) + figures;
        }
    };
    auto header = [this](const char *name) { return tblSales.FieldByName(S(name))->AsString(); };
    auto summary = [&](QStringList &items, bool last) {
        if (interState) {
            const Currency taxable = TaxByStatusCode(header("SALES_TAX3STATUS"), group.igst, group.taxable[2],
                                                     m_sysSettings.Formats.AmtDecimals);
            if (st.active[2]) taxLine(items, 2, taxable, group.igst, last);
            if (st.format == 1) {
                items << PadLeft(S("----------"), 39);
                items << PadLeft(amount(taxable + group.igst), 39);
            }
            return;
        }
        const Currency taxable = TaxByStatusCode(header("SALES_TAX1STATUS"), group.sgst + group.cgst, group.taxable[0],
                                                 m_sysSettings.Formats.AmtDecimals);
        if (st.format == 1) items << PadRight(st.taxableLabel1, 25) + PadLeft(amount(taxable), 14);
        if (st.active[0]) taxLine(items, 0, taxable, group.sgst, last);
        if (st.active[1]) taxLine(items, 1, taxable, group.cgst, last);
        if (st.format == 1) {
            items << PadLeft(S("----------"), 39);
            items << PadLeft(amount(taxable + group.sgst + group.cgst), 39);
        }
    };

    TIndiaGstLines lines;
    lines.BeforeLine = [&](QStringList &items, TDataSet &line) {
        const QString code = line.FieldByName(S("SDTL_CASHBILLNO"))->AsString();
        if ((!group.code.isEmpty() && group.code != code) || perLine) {
            summary(items, false);
            group = THsnGroup{};
            group.code = code;
            items << Spaces(40);
        }
        if (code.trimmed().isEmpty()) return;
        if (group.code.isEmpty()) group.code = code;
        const QString gst = CalcLineIndiaGst(line);
        Currency amount[3], taxable[3], rate[3];
        for (int k = 0; k < 3; ++k) {
            const QString n = QString::number(k + 1);
            amount[k] = Currency::Parse(GetToken(gst, S("|"), k)).value_or(Currency());
            taxable[k] = line.FieldByName(S("SDTL_TAXABLEAMT") + n)->AsCurrency();
            rate[k] = line.FieldByName(S("SDTL_TAX") + n + S("PCN"))->AsCurrency();
        }
        if (st.grouped) {
            group.sgst += amount[0];
            group.cgst += amount[1];
            group.igst += amount[2];
            for (int k = 0; k < 3; ++k) group.taxable[k] += taxable[k];
        } else {
            // Each line is summed on its own and summarised when the next
            // line begins, or after the last.
            group.code = code;
            group.sgst = amount[0];
            group.cgst = amount[1];
            group.igst = amount[2];
            for (int k = 0; k < 3; ++k) group.taxable[k] = taxable[k];
            perLine = true;
        }
        for (int k = 0; k < 3; ++k) group.rate[k] = rate[k];
    };
    lines.AfterLines = [&](QStringList &items) {
        if (!group.code.isEmpty()) summary(items, true);
    };
    ComposeSaleReceipt(loanStatus, false, &lines);
}
