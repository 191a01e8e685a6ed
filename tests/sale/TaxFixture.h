#pragma once
// A sale module whose line posting runs only the tax engine: the line tax
// before a line is posted, the sums of the lines' tax fields and the sale's
// tax totals after it. Tax.ini, the tax mode and the header's tax slots are
// set by each test.
#include "support/SaleCoreFixture.h"

#include "platform/ini/IniFile.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <initializer_list>
#include <vector>

// The lines' tax fields and the header fields that hold their sums, in
// the same order.
inline const char *const kLineTaxFields[] = {
    "SDTL_TAXABLEAMT1",   "SDTL_TAXABLEAMT2",   "SDTL_TAXABLEAMT3", "SDTL_TAXABLEAMT4",   "SDTL_TAXEXEMPT1",
    "SDTL_TAXEXEMPT2",    "SDTL_TAXEXEMPT3",    "SDTL_TAXEXEMPT4",  "SDTL_TAXEXEMPT1TOT", "SDTL_TAXEXEMPT2TOT",
    "SDTL_TAXEXEMPT3TOT", "SDTL_TAXEXEMPT4TOT", "SDTL_TAXONTAX1",   "SDTL_TAXONTAX2",     "SDTL_TAXONTAX3"};
inline const char *const kHeaderTaxFields[] = {
    "SALES_TAXABLE1CTOT",  "SALES_TAXABLE2CTOT",  "SALES_TAXABLE3CTOT", "SALES_TAXABLE4CTOT",  "SALES_TAXEXEMPT1",
    "SALES_TAXEXEMPT2",    "SALES_TAXEXEMPT3",    "SALES_TAXEXEMPT4",   "SALES_TAXEXEMPT1TOT", "SALES_TAXEXEMPT2TOT",
    "SALES_TAXEXEMPT3TOT", "SALES_TAXEXEMPT4TOT", "SALES_TAXONTAX1",    "SALES_TAXONTAX2",     "SALES_TAXONTAX3"};

class TaxFixture : public SaleCoreFixture {
protected:
    TaxFixture() {
        TdmFCustomer::TaxMode = 0;
        m_amtDecimals = SysSettings().Formats.AmtDecimals;
        SysSettings().Formats.AmtDecimals = 2;
    }
    ~TaxFixture() override {
        TdmFCustomer::TaxMode = 0;
        SysSettings().Formats.AmtDecimals = m_amtDecimals;
    }

    // The module with the tax engine as its line posting, and a new sale.
    TdmKELV &CreateTax(int mode) {
        TdmKELV &m = Create();
        TdmFCustomer::TaxMode = mode;
        m.TblSalesDtl.BeforePost = [this](TDataSet *) { dm->CalcLineTax(); };
        m.TblSalesDtl.AfterPost = [this](TDataSet *ds) {
            const int seq = ds->FieldByName("SDTL_SEQNO")->AsInteger();
            if (seq >= dm->NextSeqNo) dm->NextSeqNo = seq + 1;
            Recalc();
        };
        m.TblSalesDtl.AfterDelete = [this](TDataSet *) { Recalc(); };
        m.StartNextSale();
        return m;
    }

    void Recalc() {
        dm->SumLineTaxes();
        dm->CalcSaleTax();
    }

    // A master status: mode, rounding code, method, rate in percent, basis.
    static QString Master(int mode, const char *code, int method, double rate, int basis = 0) {
        return QString::number(mode) + QString::fromLatin1(code) + QString::number(method) +
               QStringLiteral("%1").arg(qRound64(rate * 10000), 6, 10, QLatin1Char('0')) + QString::number(basis);
    }

    // Tax.ini [TAX SETTING] with the given slots active, and the header's
    // slots set up from the same statuses, as adding a line does.
    void SetUpSlots(std::initializer_list<std::pair<int, QString>> slotMasters, const QString &addIn = "0") {
        TIniFile ini(SysUtil->TaxIni);
        TDataSet &h = dm->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        for (const auto &[n, master] : slotMasters) {
            ini.WriteString("TAX SETTING", QStringLiteral("TAX%1 ACTIVE").arg(n), "1");
            ini.WriteString("TAX SETTING", QStringLiteral("TAX%1 STATUS").arg(n), master);
            h.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n))
                ->SetAsString(TdmKELV::HeaderTaxStatus(master, addIn));
            h.FieldByName(QStringLiteral("SALES_TAX%1PCN").arg(n))->SetAsCurrency(TdmKELV::MasterTaxRate(master));
        }
    }

    struct Line {
        double qty = 1;
        double price = 0;
        std::vector<int> taxable = {}; // slots the item is taxable in
        double net = -1;               // qty x price when negative
        double subtotalShare = 0;
        double discMoney = 0;
        std::vector<double> rates = {}; // SDTL_TAX1PCN.. as the item gives them (India GST)
    };

    // Appends and posts a line of an item taxable in the given slots.
    void AddTaxLine(const Line &line) {
        TDataSet &l =
            till.AppendLine(QStringLiteral("P%1").arg(dm->TblSalesDtl.RecordCount() + 1), line.qty, line.price);
        if (line.net >= 0) l.FieldByName("SDTL_NETPRICE")->SetAsCurrency(Currency::FromDouble(line.net));
        l.FieldByName("SDTL_DISCSUBTOTAL")->SetAsFloat(line.subtotalShare);
        l.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(line.discMoney);
        for (int s = 1; s <= 4; ++s)
            l.FieldByName(QStringLiteral("SDTL_TAX%1STATUS").arg(s))->SetAsString("0000000000");
        for (int s : line.taxable) l.FieldByName(QStringLiteral("SDTL_TAX%1STATUS").arg(s))->SetAsString("0000001000");
        for (int s = 1; s <= int(line.rates.size()); ++s)
            l.FieldByName(QStringLiteral("SDTL_TAX%1PCN").arg(s))->SetAsFloat(line.rates[size_t(s - 1)]);
        l.Post();
    }

    Currency L(const char *field) { return dm->TblSalesDtl.FieldByName(field)->AsCurrency(); }
    Currency H(const char *field) { return dm->tblSales.FieldByName(field)->AsCurrency(); }
    QString LS(const char *field) { return dm->TblSalesDtl.FieldByName(field)->AsString(); }
    void SetL(const char *field, const QVariant &v) { dm->TblSalesDtl.FieldByName(field)->SetValue(v); }
    void SetH(const char *field, const QVariant &v) { dm->tblSales.FieldByName(field)->SetValue(v); }
    static Currency M(const char *text) { return Currency::FromString(QString::fromLatin1(text)); }

private:
    int m_amtDecimals = 2;
};
