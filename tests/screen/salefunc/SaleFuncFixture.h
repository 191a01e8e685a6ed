#pragma once
// The sale-level functions on the demo till: cashier C01 with the
// transaction void right, the sales screen's logic and the sale functions
// over it, the void's and the recall's lists answered by the test.
//
//   PostVoucherSale()        a concluded sale of customer S001: 50.00 paid
//                            by vouchers V-1 (20), V-2 (10) and 20 on account
//   voidPick = trans         the void's list picks that sale (0: Cancel)
//   recallPick = {ctr, trans} the recall's list picks that bill
#include "support/ScreenLogicFixture.h"

#include "platform/data/DataSet.h"
#include "screen/SaleFunctions.h"
#include "shell/u_SysUtil.h"

#include <QDateTime>
#include <functional>
#include <memory>

// The outside programs of the sale functions: the CRM program learns of a
// void through the test's function, when it puts one in.
class TTestSaleFunctionPrograms : public screen::ISaleFunctionPrograms {
public:
    std::function<QString(const screen::TVoidTarget &)> reportVoidToCrm;
    QString ReportVoidToCrm(const screen::TVoidTarget &t) override {
        return reportVoidToCrm ? reportVoidToCrm(t) : QString();
    }
};

class SaleFuncFixture : public ScreenLogicFixture {
protected:
    // Puts a stored bill of counter C01 on another counter of the store.
    static void MoveToCounter(int trans, const QString &ctr) {
        TDatabase &db = *TDatabase::FindByAlias(QStringLiteral("DBData"));
        db.ExecSQL(
            QStringLiteral("Update POS_SALES set SALES_CTRNO = ? where SALES_CTRNO = 'C01' and SALES_TRANSNO = ?"),
            {ctr, trans});
        db.ExecSQL(
            QStringLiteral("Update POS_SALESDTL set SDTL_CTRNO = ? where SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?"),
            {ctr, trans});
    }
    QString Rights() const override { return QStringLiteral("TRVOID"); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        Keep(SysSettings().Office.UsingBackupLocation);
        funcs = std::make_unique<screen::TSaleFunctions>(*screen, dialogs, programs);
        dialogs.pickSaleToVoid = [this](TdmKELV &sale) {
            ++voidListsShown;
            return voidPick != 0 && sale.tblvTranssdw.Locate(QStringLiteral("SALES_TRANSNO"), voidPick);
        };
        dialogs.pickSuspendedSale = [this](TdmKELV &sale) {
            ++recallListsShown;
            return !recallCtr.isEmpty() && sale.tblRecall.Locate(QStringLiteral("SALES_CTRNO;SALES_TRANSNO"),
                                                                 QVariantList{recallCtr, recallTrans});
        };
    }
    void TearDown() override {
        funcs.reset();
        ScreenLogicFixture::TearDown();
    }

    TdmKELV &Sale() { return *till->sale; }

    // A payment row of the sale being rung up.
    void PayBy(const QString &code, double amount) {
        TDataSet &p = Sale().tblsPymt;
        p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
        p.FieldByName("PYMT_MASTCODE")->SetAsString(code);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
        p.Post();
    }

    // The sale as the conclusion leaves it: stored, completed, its vouchers
    // used up and the customer's balances carrying it.
    int PostVoucherSale() {
        till->StartSale();
        TDataSet &h = Sale().tblSales;
        EnsureEdit(h);
        h.FieldByName("SALES_CUSTOMERID")->SetAsString(QStringLiteral("S001"));
        till->AddLine(QStringLiteral("P1"), 1, 30);
        till->AddLine(QStringLiteral("P2"), 1, 20);
        till->TotalFromLines();
        PayBy(QStringLiteral("VC"), 20);
        PayBy(QStringLiteral("VC"), 10);
        PayBy(QStringLiteral("CH"), 20);
        const int trans = till->Write();
        till->Complete();
        // The voucher numbers as the voucher entry stores them.
        TDatabase &front = *TDatabase::FindByAlias(QStringLiteral("DBData"));
        for (int seq : {0, 1})
            front.ExecSQL(QStringLiteral("Update POS_PAYMENT set PYMT_VCTYPE = 'VST', PYMT_VCID = ? where PYMT_STORE = "
                                         "'S01' and PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ? and PYMT_SEQNO = ?"),
                          {QStringLiteral("V-%1").arg(seq + 1), trans, seq});
        for (const char *id : {"V-1", "V-2"})
            Stock(QStringLiteral("Update or insert into MAS_VOUCHER (M_ID, M_STATUS) values (?, 'C') matching (M_ID)"),
                  {QString::fromLatin1(id)});
        Stock(QStringLiteral("Update or insert into SAL_CUSTOMER_BAL (CB_CODE, CB_DEBTAMT, CB_TDEBTAMT, CB_SALESAMT, "
                             "CB_TSALESAMT) values ('S001', 20, 120, 50, 950) matching (CB_CODE)"));
        Sale().StartNextSale();
        return trans;
    }

    QVariant StockValue(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavStk"))->SelectValue(sql, params);
    }
    QString SaleStatus(int trans, const QString &ctr = QStringLiteral("C01")) {
        return Front(QStringLiteral("Select SALES_STATUS from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ? "
                                    "and SALES_TRANSNO = ?"),
                     {ctr, trans})
            .toString()
            .trimmed();
    }
    QString VoucherStatus(const QString &id) {
        return StockValue(QStringLiteral("Select M_STATUS from MAS_VOUCHER where M_ID = ?"), {id}).toString();
    }
    double Balance(const char *column) {
        return StockValue(QStringLiteral("Select ") + QString::fromLatin1(column) +
                          QStringLiteral(" from SAL_CUSTOMER_BAL where CB_CODE = 'S001'"))
            .toDouble();
    }
    int TransVoidRows(int trans) {
        return Front(QStringLiteral("Select count(*) from POS_TRANSVOID where TV_STORE = 'S01' and TV_CTRNO = 'C01' "
                                    "and TV_TRANSNO = ?"),
                     {trans})
            .toInt();
    }

    TTestSaleFunctionPrograms programs;
    std::unique_ptr<screen::TSaleFunctions> funcs;
    int voidPick = 0;
    int voidListsShown = 0;
    QString recallCtr;
    int recallTrans = 0;
    int recallListsShown = 0;
};
