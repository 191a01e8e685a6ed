#pragma once
// A sale on the demo till made ready for its receipt: lines, header fields,
// the payments of the settlement step and the sale written, as the payment
// screen leaves it; and the hand-written receipts of tests/golden/receipts.
#include "support/SaleCoreFixture.h"

#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <initializer_list>

struct ReceiptPayment {
    const char *code;
    const char *desc;
    double amount;
    int splitLink = 1;
    const char *remark1 = "";
    const char *remark2 = "";
    const char *cardType = "";
    const char *cardNo = "";
    const char *holder = "";
    const char *voucherType = "";
    const char *voucherId = "";
};

class ReceiptFixture : public SaleCoreFixture {
public:
    // The fixture sales of a table of cases are rung up by free functions.
    using SaleCoreFixture::till;
    using SaleFixture::Front;

    static QString Sp(int n) { return QString(n, QLatin1Char(' ')); }

    // A receipt of tests/golden/receipts as it is stored: every line feed of
    // the file a CR LF.
    static QString GoldenText(const QString &name) {
        QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/receipts/") + name);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "missing golden file " << name.toStdString();
            return {};
        }
        QString text = QString::fromUtf8(f.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text;
    }

    void Setting(const char *section, const char *key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    void Tax(const char *key, const char *value) {
        TIniFile(SysUtil->TaxIni)
            .WriteString(QStringLiteral("TAX SETTING"), QString::fromLatin1(key), QString::fromLatin1(value));
    }

    // A line left open for more fields; Post() it.
    TDataSet &Line(const QString &plu, double qty, double price) { return till.AppendLine(plu, qty, price); }
    // A 112.00 line sold to a senior citizen at 20 % off, posted.
    void SeniorLine() {
        TDataSet &l = Line("1003", 1, 112.00);
        l.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(20);
        l.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(20.00);
        l.FieldByName("SDTL_DISCDESC")->SetAsString("SENIOR 20%");
        l.FieldByName("SDTL_DISCTYPE")->SetAsString("CP");
        l.FieldByName("SDTL_NETPRICE")->SetAsFloat(80.00);
        l.Post();
    }

    void Header(const char *field, const QVariant &value) {
        TDataSet &h = m->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName(QString::fromLatin1(field))->SetValue(value);
    }

    // The payments (split link 1 unless said, the settlement step of this
    // receipt), the header's net, paid and change, and the sale written.
    void Settle(std::initializer_list<ReceiptPayment> payments, double net, double change) {
        double paid = 0;
        for (const ReceiptPayment &p : payments) {
            TDataSet &t = m->tblsPymt;
            auto set = [&t](const char *field, const char *value) {
                t.FieldByName(QString::fromLatin1(field))->SetAsString(QString::fromLatin1(value));
            };
            t.Append();
            set("PYMT_PAYBYCODE", p.code);
            set("PYMT_MASTCODE", p.code);
            set("PYMT_PAYBYCODEDESC", p.desc);
            t.FieldByName("PYMT_PAYAMT")->SetAsFloat(p.amount);
            t.FieldByName("PYMT_ACTPAID")->SetAsFloat(p.amount);
            t.FieldByName("PYMT_SPLINK")->SetAsInteger(p.splitLink);
            set("PYMT_REMARK1", p.remark1);
            set("PYMT_REMARK2", p.remark2);
            set("PYMT_CC_TYPE", p.cardType);
            set("PYMT_CC_NO", p.cardNo);
            set("PYMT_CC_HOLDER", p.holder);
            set("PYMT_VCTYPE", p.voucherType);
            set("PYMT_VCID", p.voucherId);
            t.Post();
            paid += p.amount;
        }
        m->LastSplitLink = 1;
        Header("SALES_NETSALES", net);
        Header("SALES_PAID", paid);
        Header("SALES_CHANGE", change);
        till.Write();
    }

    int TransNo() { return m->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(); }

    // The receipt text stored with the sale.
    QString StoredReceipt(int trans) {
        return Front()
            .SelectValue("select SALES_RCPT from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                         "SALES_TRANSNO = ?",
                         {trans})
            .toString();
    }

    TdmKELV *m = nullptr;
};
