/*
 * Gives the after-sale tests rows to change and ways to read them back. Tests insert a sale and
 * its payment lines, run the change under test, then read columns, receipt lines, payment codes or
 * the audit roll from the database, so they check what was stored and not what a form shows. The
 * writers and readers share one key, store S01 and counter C01 with a transaction number, plus a
 * source number that selects the database. Expected receipts come from golden files split by the
 * same ReceiptLines the program uses. A failure can be planted in the shared seams, and TearDown
 * clears them again.
 */
#pragma once
// The demo till with finished sales of its counter (S01/C01) written
// straight into the day's or the periodic sales, each with its stored
// receipt text and payment lines, for the after-sale changes.
#include "support/ScreenLogicFixture.h"
#include "payment/AfterSaleChange.h"
#include "platform/Errors.h"

#include <QFile>

// A file that cannot be opened yields one line with its name, so a comparison fails with a
// readable reason. Splitting through ReceiptLines makes the line endings of the checked-out file
// irrelevant.
inline QStringList GoldenLines(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/aftersale/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing golden file ") + name + QStringLiteral(">")};
    return payment::ReceiptLines(QString::fromUtf8(f.readAll()));
}

// Joins the lines again with the line breaks a stored receipt has, so the text can go straight
// into SALES_RCPT.
inline QString GoldenText(const QString &name) { return payment::ReceiptText(GoldenLines(name)); }

class AfterSaleFixture : public DemoTill {
public:
    // Virtual so that a test can take a right away; CHGPAY is the one the payment change asks for.
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO REPRNT CHGPAY"); }
    void TearDown() override {
        // The seams outlive a single test. A hook left in place would make the receipt write of a
        // later test fail too.
        payment::AfterSaleSeams() = {};
        DemoTill::TearDown();
    }

    // Source 0 stands for the day's sales; another number leads to the database its alias names.
    static payment::TAfterSaleKey Key(int transNo, int source = 0) {
        return payment::TAfterSaleKey{source, QStringLiteral("S01"), QStringLiteral("C01"), transNo};
    }
    // The source's database must already be registered under its alias, because the result is
    // dereferenced at once.
    static TDatabase &Db(int source) { return *TDatabase::FindByAlias(payment::AfterSaleAlias(source)); }

    // A finished cash sale with its receipt text and an old customer.
    void MakeSale(int transNo, int rcptNo, const QString &receipt, int source = 0) {
        // The order must follow the column list below, 13 values for 13 columns, as they are bound
        // by position. The name, address and tax number are the old values that the tests look for
        // after a change.
        const QVariantList values{QStringLiteral("S01"),
                                  QStringLiteral("C01"),
                                  transNo,
                                  QStringLiteral("C01"),
                                  QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                                  rcptNo,
                                  QStringLiteral("S1"),
                                  QStringLiteral("NS"),
                                  1.0,
                                  receipt,
                                  QStringLiteral("OLD NAME"),
                                  QStringLiteral("OLD ADDRESS 1"),
                                  QStringLiteral("000111")};
        const QString columns = QStringLiteral(
            "SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, "
            "SALES_STATUS, SALES_NETSALES, SALES_RCPT, SALES_CUSTOMERDESC, SALES_CUSTOMERADD1, SALES_CUSTOMERGSTNO");
        // The day's table is also given a SALES_QTY, written as a fixed 1 after the 13 bound
        // values; the other sources are filled without that column.
        if (source == 0)
            Db(0).ExecSQL(QStringLiteral("insert into POS_SALES (") + columns +
                              QStringLiteral(", SALES_QTY) values (?,?,?,?,?,?,?,?,?,?,?,?,?, 1)"),
                          values);
        else
            Db(source).ExecSQL(QStringLiteral("insert into POS_SALES (") + columns +
                                   QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                               values);
    }
    // Uses one code for both the master and the pay-by column, so a line made with CS and Cash
    // reads back as CS|CS|Cash. The amount is a fixed 1.
    void MakePayment(int transNo, int seqNo, const QString &code, const QString &desc, int source = 0) {
        Db(source).ExecSQL(QStringLiteral("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, "
                                          "PYMT_MASTCODE, PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT) values "
                                          "('S01', 'C01', ?, ?, ?, ?, ?, 1)"),
                           {transNo, seqNo, code, code, desc});
    }

    // A column name cannot be bound as a parameter, so it is joined into the statement and has to
    // be a plain literal from the test. The variant keeps null apart from an empty text.
    QVariant SaleValue(int transNo, const char *column, int source = 0) {
        return Db(source).SelectValue(QStringLiteral("select ") + QString::fromLatin1(column) +
                                          QStringLiteral(" from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = "
                                                         "'C01' and SALES_TRANSNO = ?"),
                                      {transNo});
    }
    // Null and empty text look the same here; use SaleValue where the difference matters.
    QString SaleText(int transNo, const char *column, int source = 0) {
        return SaleValue(transNo, column, source).toString();
    }
    QStringList StoredReceipt(int transNo, int source = 0) {
        return payment::ReceiptLines(SaleText(transNo, "SALES_RCPT", source));
    }
    // Returns the three columns as one text, so a single comparison shows whether code and
    // description changed together.
    QString PaymentCode(int transNo, int seqNo, int source = 0) {
        return Db(source)
            .SelectValue(QStringLiteral("select PYMT_MASTCODE || '|' || PYMT_PAYBYCODE || '|' || PYMT_PAYBYCODEDESC "
                                        "from POS_PAYMENT where PYMT_STORE = 'S01' and PYMT_CTRNO = 'C01' and "
                                        "PYMT_TRANSNO = ? and PYMT_SEQNO = ?"),
                         {transNo, seqNo})
            .toString();
    }
    // This is the whole audit text of the counter, with whatever was logged before, so tests
    // search in it instead of comparing it.
    QString AuditRoll() {
        return Front(QStringLiteral("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = "
                                    "'C01'"))
            .toString();
    }

    // The periodic sales of the stock database with the columns the
    // corrections change and their payment lines, where its scripts do not
    // hold them yet.
    // Makes the receipt rewrite of the next change fail.
    static void FailReceiptRewrite() {
        // The key is ignored, so the write fails for whichever sale is changed, and goes on
        // failing until TearDown resets the seams.
        payment::AfterSaleSeams().BeforeReceiptWrite = [](const payment::TAfterSaleKey &) {
            throw EDatabaseError(QStringLiteral("DBData: the disk is full"));
        };
    }

    // The address the golden receipt shows after the change.
    static payment::TCustomerDetails NewAddress() {
        // These values and address_after.txt belong together: a change to a printed one needs the
        // same change in the golden file. The third address line stays empty.
        payment::TCustomerDetails d;
        d.name = QStringLiteral("O'NEIL TRADING");
        d.address[0] = QStringLiteral("1 MAIN ROAD");
        d.address[1] = QStringLiteral("TOWN");
        d.tel = QStringLiteral("0312345678");
        d.regNo = QStringLiteral("REG-9");
        d.gstNo = QStringLiteral("GST-001");
        d.customerType = QStringLiteral("COMPANY");
        d.taxNo = QStringLiteral("0000000007");
        return d;
    }
    // No tax reference number is handed out.
    payment::TNoTaxNumbers noNumbers;
    // The tax description is the same text the address block test passes in by hand.
    static payment::TCustomerChangeSettings AddressSettings() {
        payment::TCustomerChangeSettings s;
        s.taxDesc = QStringLiteral("GST 6%");
        return s;
    }
};
