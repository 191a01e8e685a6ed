/*
 * Builds the rows a closing test works on and hands out the module under test, plus small text
 * helpers for writing the expected printout. A test fills a TLine or TPayment, changing only the
 * fields it cares about, and the fixture turns it into one inserted row; sale headers and master
 * rows go in from plain arguments. Headers, lines and payments are written independently, so
 * nothing checks that they add up or belong together. Settings and rows that the module's
 * construction reads must be in place before the first call of Module().
 */
#pragma once
// A till of the demo home (store S01, counter C01, cashier C01 on shift S1)
// whose front tables hold only the sale headers, lines and payments a test
// writes, and whose department, group, brand and category masters only the
// rows the test names; the closing data module is made on first use, after
// the test has set what its creation reads.
#include "closing/dm_EODClose.h"
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace closing_test {

// 40 flags of a sale line, "0" but at the given 1-based positions.
inline QString Flags(std::initializer_list<int> on = {}) {
    QString f(40, QLatin1Char('0'));
    // Positions run from 1 to 40: Flags({3}) sets the character at index 2. A position outside
    // that range is not checked.
    for (int p : on) f[p - 1] = QLatin1Char('1');
    return f;
}

// One row of POS_SALESDTL. Lines that leave trans alone all fall under transaction 1 of counter
// C01.
struct TLine {
    int trans = 1;
    QString plu{};
    QString desc{};
    QString dept{};
    double qty = 1;
    double discByMoney = 0;
    double discSubtotal = 0;
    double net = 0;
    QString flags = Flags();
    QString status = QStringLiteral("NS");
    QString shift = QStringLiteral("S1");
    QString counter = QStringLiteral("C01");
    QString group{}, brand{}, category{};
};

// One row of POS_PAYMENT. It has no transaction number to set, as Payment() gives each row its
// own.
struct TPayment {
    QString code{};
    QString desc{};
    double payAmt = 0;
    double actPaid = 0;
    QString ccType{};
    double roundAdj = 0;
    QString status = QStringLiteral("NS");
    QString shift = QStringLiteral("S1");
    QString oper = QStringLiteral("C01");
    QString counter = QStringLiteral("C01");
    bool closed = false;
};

class ClosingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The harness comes first: the till context is made from its back end, utilities and
        // settings, and the deletes below run on its databases.
        h = std::make_unique<TillHarness>(TillOptions{}.DemoCashier());
        till = std::make_unique<TTillContext>(TTillContext{*h->be, *h->su, h->su->Settings, noDevices});
        for (const char *t : {"POS_SALES", "POS_SALESDTL", "POS_PAYMENT"})
            Front().ExecSQL(QStringLiteral("delete from ") + QLatin1String(t));
        for (const char *t : {"MAS_DEPARTMENT", "MAS_GROUP", "MAS_BRAND", "MAS_CATEGORY"})
            App().ExecSQL(QStringLiteral("delete from ") + QLatin1String(t));
    }
    void TearDown() override {
        // Reverse order of creation: the module was built on the till context, and that on the
        // harness's objects.
        module.reset();
        till.reset();
        h.reset();
    }

    TDatabase &Front() { return h->be->DBGavo; }
    TDatabase &App() { return h->be->dbGavAppData; }
    TIniFile &Kelv() { return *h->su->Settings.Paths.KelvIniFile; }

    // Later calls return the same object, so a setting changed after the first call does not go
    // through the constructor again.
    TdmEODClose &Module() {
        if (!module) module = std::make_unique<TdmEODClose>(*till);
        return *module;
    }

    void Master(const QString &table, const QString &code, const QString &desc) {
        // The table name is joined into the text because SQL cannot bind one as a parameter; the
        // code and description are bound.
        App().ExecSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (M_CODE, M_DESC) values (?, ?)"),
                      {code, desc});
    }

    // The running number serves as sequence number and, with an L before it, as link. The unit
    // price is worked out from the net, so net 10 with qty 4 gives 2.5, and a quantity of 0 gives
    // price 0 instead of a division by zero. The discounts are stored as given and not taken off
    // the net.
    void Line(const TLine &l) {
        ++m_seq;
        Front().ExecSQL(
            QStringLiteral("insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, "
                           "SDTL_DTLLINK, SDTL_STATUS, SDTL_FUNCSTATUS, SDTL_PLUNO, SDTL_BARCODE, SDTL_SHORTDESC, "
                           "SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_STK_DEPARTMENT, SDTL_STK_GROUP, SDTL_STK_BRAND, "
                           "SDTL_STK_CATEGORY, SDTL_QTY, SDTL_SELLPRICE, SDTL_NETPRICE, SDTL_DISCBYMNY, "
                           "SDTL_DISCSUBTOTAL, SDTL_SALES_SHIFT) "
                           "values ('S01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NM', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.counter,      l.trans,
             m_seq,          QStringLiteral("L%1").arg(m_seq),
             l.status,       l.flags,
             l.plu,          l.plu,
             l.desc,         QStringLiteral("L") + l.plu,
             Null(l.dept),   Null(l.group),
             Null(l.brand),  Null(l.category),
             l.qty,          l.qty == 0 ? 0.0 : l.net / l.qty,
             l.net,          l.discByMoney,
             l.discSubtotal, l.shift});
    }

    // The day is fixed at 15 December 2026, and time is "hh:mm" within it. The transaction number
    // doubles as receipt number. roundAdj is a QVariant so that a test can also store NULL.
    void Sale(int trans, const QString &time, double net, QVariant roundAdj,
              const QString &status = QStringLiteral("NS"), const QString &shift = QStringLiteral("S1"),
              const QString &counter = QStringLiteral("C01")) {
        const QDateTime at(QDate(2026, 12, 15), QTime::fromString(time, QStringLiteral("hh:mm")));
        Front().ExecSQL(
            QStringLiteral("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                           "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, "
                           "SALES_NETSALES, SALES_ROUND_ADJ) values ('S01', ?, ?, 'C01', ?, ?, ?, ?, 1, ?, ?)"),
            {counter, trans, at, trans, shift, status, net, roundAdj});
    }

    // The transaction number is the running number shared with Line(): after two lines the first
    // payment gets 3, whatever sales exist. A closed payment carries 23:00 on the day before the
    // sales' date, an open one NULL.
    void Payment(const TPayment &p) {
        ++m_seq;
        Front().ExecSQL(
            QStringLiteral("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                           "PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_CC_TYPE, "
                           "PYMT_ROUND_ADJ, PYMT_OPERID, PYMT_OPERSHIFT, PYMT_CLOSEDATE) "
                           "values ('S01', ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.counter, m_seq, p.status, p.code, p.desc, p.payAmt, p.actPaid, Null(p.ccType), p.roundAdj, p.oper,
             p.shift, p.closed ? QVariant(QDateTime(QDate(2026, 12, 14), QTime(23, 0))) : QVariant()});
    }

    // An empty text becomes SQL NULL, which a query treats differently from an empty string.
    static QVariant Null(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

    ui::ScriptedUi ui;
    std::unique_ptr<TillHarness> h;
    TdmDeviceMgR *noDevices = nullptr;
    std::unique_ptr<TTillContext> till;
    std::unique_ptr<TdmEODClose> module;

private:
    int m_seq = 0;
};

// Text helpers of the expected lines: a label left in its width (cut when
// longer), a figure right in its width.
inline QString L(const QString &s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); }
// Unlike L, this never cuts: R("12345", 3) stays five characters, so a figure too wide keeps its
// digits and lengthens the line.
inline QString R(const QString &s, int w) { return s.rightJustified(w, QLatin1Char(' ')); }
inline QString Dots(int n) { return QString(n, QLatin1Char('.')); }
inline QString Dashes() { return QString(40, QLatin1Char('-')); }
inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace closing_test
