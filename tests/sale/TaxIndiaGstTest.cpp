// India GST: the item's rates per level, the GST of a line, the sale's GST
// and the tax by status code of the India receipt.
#include "TaxFixture.h"

#include "platform/Errors.h"

namespace {

// A line status: mode digit, rounding code, method; basis 0, taxable.
QString St(const char *code, int method, int mode = 1) {
    return QString::number(mode) + QString::fromLatin1(code) + QString::number(method) + QStringLiteral("01000");
}

} // namespace

class TaxIndiaGst : public TaxFixture {
protected:
    TdmKELV &CreateIndia(int mode) {
        TdmKELV &m = CreateTax(mode);
        m.Settings.EnableIndiaGst = true;
        return m;
    }
    // Statuses of slots 1-3 set up as the India header set-up does: no rate.
    void IndiaSlots(int mode, const char *code, int method) {
        SetUpSlots({{1, Master(mode, code, method, 0)},
                    {2, Master(mode, code, method, 0)},
                    {3, Master(mode, code, method, 0)}});
    }
    // Price rows of two items with their GST rates and HSN codes.
    void PriceRows() {
        TDatabase &app = be->dbGavAppData;
        app.ExecSQL("delete from MAS_STOCK_PRICE where M_PLUCODE in ('GST1', 'GST2')");
        auto row = [&](const char *plu, const char *level, double ofQty, const QVariant &sgst, const QVariant &cgst,
                       const QVariant &igst, const char *hsn) {
            app.ExecSQL("insert into MAS_STOCK_PRICE (M_PLULINKID, M_PLUCODE, M_LINKCODE, M_LEVEL, M_OFQTY, M_SGST_O, "
                        "M_CGST_O, M_IGST_O, M_TAX_HSN_O) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {"L" + QString::fromLatin1(plu), QString::fromLatin1(plu), QString::fromLatin1(plu),
                         QString::fromLatin1(level), ofQty, sgst, cgst, igst, QString::fromLatin1(hsn)});
        };
        row("GST1", "1", 5, 9.0, 9.0, 18.0, "HSN-BULK");
        row("GST1", "1", 1, 6.0, 6.0, 12.0, "HSN-1");
        row("GST1", "2", 1, 2.5, 2.5, 5.0, "HSN-2");
        row("GST2", "1", 1, QVariant(QMetaType::fromType<double>()), 6.0, 12.0, "HSN-3");
    }
};

TEST_F(TaxIndiaGst, GstOfSlot) {
    struct Case {
        const char *modeText;
        QString status;
        const char *baseRate, *rate, *amount, *expected;
    };
    const Case cases[] = {
        {"13", St("500", 3), "12", "6", "112.00", "6.00"},   // SGST of an inclusive price
        {"13", St("500", 2), "12", "6", "112.00", "6.72"},   // exclusive
        {"13", St("500", 3), "12", "12", "112.00", "12.00"}, // IGST on its own rate
        {"13", St("000", 2), "12", "6", "10.09", "0.60"},
        {"13", St("004", 2), "12", "6", "10.09", "0.60"},
        {"13", St("504", 2), "12", "6", "10.09", "0.61"},
        {"13", St("900", 2), "12", "6", "10.02", "0.61"},
        {"13", St("904", 4), "12", "6", "10.01", "0.61"},
        {"2", St("504", 2, 2), "10", "5", "10.10", "0.55"}, // 0.505 to 0.51, then up to five cents
        {"2", St("004", 2, 2), "10", "5", "10.10", "0.50"}, // 0.505 to 0.50, a whole five cents already
        {"2", St("500", 2, 2), "10", "5", "10.10", "0.51"},
        {"2", St("900", 3, 2), "10", "5", "11.00", "0.50"},
        {"13", St("123", 2), "12", "6", "112.00", "0"}, // no such rounding code
        {"7", St("500", 2), "12", "6", "112.00", "0"},  // no such mode
        {"13", St("500", 1), "12", "6", "112.00", "0"}, // no such method
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.modeText, c.status, c.amount).toStdString());
        const Currency got = TdmKELV::GstOfSlot(QString::fromLatin1(c.modeText), c.status, M(c.baseRate), M(c.rate),
                                                M(c.amount), SysSettings().Formats.AmtDecimals);
        EXPECT_EQ(got, M(c.expected));
    }
    EXPECT_THROW(
        TdmKELV::GstOfSlot("13", "1X0030", Currency(12), Currency(6), Currency(100), SysSettings().Formats.AmtDecimals),
        EConvertError);
}

TEST_F(TaxIndiaGst, TheLineRecordHoldsTheGstOfEachSlot) {
    struct Case {
        int mode;
        const char *code;
        int method;
        std::vector<double> rates;
        const char *record;
    };
    const Case cases[] = {
        {1, "500", 3, {6, 6, 12}, "6|6|12|0"},         {1, "500", 2, {6, 6, 12}, "6.72|6.72|13.44|0"},
        {1, "500", 3, {0, 0, 0}, "0|0|0|0"},      // no price row: no GST although the slots are taxable
        {2, "500", 3, {6, 6, 12, 2}, "6|6|12|2"}, // slot 4 on the amount net of SGST and CGST: 100 x 2 %
        {3, "500", 2, {2.5, 2.5, 5}, "2.8|2.8|5.6|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        CreateIndia(c.mode);
        IndiaSlots(c.mode, c.code, c.method);
        if (c.mode == 2) SetUpSlots({{4, Master(2, c.code, c.method, 0)}});
        AddTaxLine({.qty = 1, .price = 112.00, .taxable = {1, 2, 3, 4}, .rates = c.rates});
        // The line keeps the item's rates; the header has none to give.
        EXPECT_EQ(L("SDTL_TAX1PCN"), Currency::FromDouble(c.rates[0]));
        EXPECT_EQ(dm->CalcLineIndiaGst(dm->TblSalesDtl), c.record);
        dm.reset();
        cust.reset();
    }
    CreateIndia(0);
    IndiaSlots(1, "500", 3);
    AddTaxLine({.qty = 1, .price = 112.00, .taxable = {1, 2, 3}, .rates = {6, 6, 12}});
    EXPECT_EQ(dm->CalcLineIndiaGst(dm->TblSalesDtl), "0|0|0|0");
}

TEST_F(TaxIndiaGst, TheSaleChargesSgstAndCgstOnce) {
    for (int method : {2, 3}) {
        SCOPED_TRACE(method);
        CreateIndia(1);
        IndiaSlots(1, "500", method);
        AddTaxLine({.qty = 1, .price = 112.00, .taxable = {1, 2, 3}, .rates = {6, 6, 12}});
        AddTaxLine({.qty = 2, .price = 56.00, .taxable = {1, 2, 3}, .rates = {6, 6, 12}});
        const bool inclusive = method == 3;
        // The header's slot taxes are the sums of the lines' GST.
        EXPECT_EQ(H("SALES_TAX1"), inclusive ? M("12.00") : M("13.44"));
        EXPECT_EQ(H("SALES_TAX2"), inclusive ? M("12.00") : M("13.44"));
        EXPECT_EQ(H("SALES_TAX3"), inclusive ? M("24.00") : M("26.88"));
        if (inclusive) {
            EXPECT_EQ(H("SALES_TAXABLEAMT1"), M("200.00"));
            EXPECT_EQ(H("SALES_TAXABLEAMT3"), M("200.00"));
            EXPECT_EQ(H("SALES_TAXAMT"), Currency());
        } else {
            EXPECT_EQ(H("SALES_TAXABLEAMT1"), M("224.00"));
            EXPECT_EQ(H("SALES_TAXAMT"), M("26.88"));
        }
        // A voided line takes its GST with it, down to none at all.
        dm->TblSalesDtl.Last();
        dm->TblSalesDtl.Delete();
        dm->TblSalesDtl.First();
        dm->TblSalesDtl.Delete();
        EXPECT_EQ(H("SALES_TAX1"), Currency());
        EXPECT_EQ(H("SALES_TAXAMT"), Currency());
        dm.reset();
        cust.reset();
    }
}

TEST_F(TaxIndiaGst, TheRatesComeFromTheItemsFirstPriceRowAtTheLevel) {
    PriceRows();
    Create();
    EXPECT_EQ(dm->GetIndiaGstRates("GST1", "GST1", "1"), "HSN-1|6|6|12");
    EXPECT_EQ(dm->GetIndiaGstRates("GST1", "GST1", "2"), "HSN-2|2.5|2.5|5");
    EXPECT_EQ(dm->GetIndiaGstRates("GST2", "GST2", "1"), "HSN-3|0|6|12");
    EXPECT_EQ(dm->GetIndiaGstRates("GST1", "GST1", "3"), "|0|0|0");
    // A quote in a code is a value, never SQL.
    EXPECT_EQ(dm->GetIndiaGstRates("GST1' or '1'='1", "GST1", "1"), "|0|0|0");
}

TEST_F(TaxIndiaGst, TaxByStatusCode) {
    struct Case {
        int mode;
        QString status;
        const char *a, *b, *expected;
    };
    const Case cases[] = {
        {1, St("000", 2), "100", "10.555", "10.56"}, // exclusive: B to cents, whatever the code
        {2, St("904", 4, 2), "100", "10.555", "10.56"},    {1, St("000", 3), "100.00", "106.005", "6.01"},
        {1, St("004", 3), "100.00", "106.009", "6.00"},    {1, St("504", 3), "100.00", "106.005", "6.01"},
        {1, St("900", 3), "100.00", "106.004", "6.00"},    {3, St("904", 3), "100.00", "106.001", "6.01"},
        {2, St("000", 3, 2), "100.00", "106.009", "6.00"}, {2, St("004", 3, 2), "100.00", "106.01", "6.05"},
        {2, St("500", 3, 2), "100.00", "106.005", "6.01"}, {2, St("900", 3, 2), "100.00", "106.001", "6.01"},
        {2, St("123", 3, 2), "100.00", "106.00", "0"},     {0, St("500", 3), "100.00", "106.00", "0"},
        {1, St("500", 0), "100.00", "106.00", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 %2 %3").arg(c.mode).arg(c.status, c.b).toStdString());
        TdmFCustomer::TaxMode = c.mode;
        EXPECT_EQ(TdmKELV::TaxByStatusCode(c.status, M(c.a), M(c.b), SysSettings().Formats.AmtDecimals), M(c.expected));
    }
}
