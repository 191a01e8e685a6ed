// The voucher entry on the real tender screen over a sale rung up on the
// sales screen, offscreen: the gift-voucher key takes a "VST" voucher and
// concludes with it, and a voucher stored as a part payment is given back
// when the cashier leaves the tender with Escape.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_EnterVoucher.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50

class VoucherEntryForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO SCANVC"); }
    void TearDown() override {
        tender.reset(); // before the sales screen that owns it
        ScreenFormFixture::TearDown();
    }
    // Waters scanned (typing forty of them by hand would take the case half
    // a minute), "VST" tracking on (two head characters, four price digits),
    // and the tender screen over the sale.
    void RingUp(int waters) {
        for (int i = 0; i < waters; ++i) Scan(kWater);
        ASSERT_GT(Lines().RecordCount(), 0) << Messages().toStdString();
        auto &s = form->Sale().Settings;
        s.RunVoucherTracking = true;
        s.VoucherScanType = QStringLiteral("VST");
        s.VoucherHeadFlagDigit = 2;
        s.VoucherPriceFlagDigit = 4;
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    }
    QString VoucherStatus(const char *id) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavStk"))
            ->SelectValue(QStringLiteral("Select M_STATUS from MAS_VOUCHER Where M_ID = ?"), {QString::fromLatin1(id)})
            .toString();
    }
    int StoredWith(const char *id) {
        return Front(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_VCID = ?"), {QString::fromLatin1(id)})
            .toInt();
    }
    // Types the number into the voucher box and presses Enter.
    static ModalAnswer<TfrmEnterVoucher>::Step ScanVoucher(const char *number) {
        return [number](TfrmEnterVoucher &d) {
            d.edVoucher->setText(QString::fromLatin1(number));
            QTest::keyClick(d.edVoucher, Qt::Key_Return);
        };
    }

    // The tender screen made on its own, without the sales screen's links.
    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;
};

TEST_F(VoucherEntryForm, GiftVoucherKeyTakesAVstVoucherAndCompletesTheSale) {
    RingUp(2);
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    ModalAnswer<TfrmEnterVoucher> entry(ScanVoucher("ST0050A1"));
    ModalAnswer<TfrmPaymtClose> answer([](TfrmPaymtClose &d) { d.RunAction(QStringLiteral("acPymtGiftVoucher")); });
    const int result = tender->ShowForSale();

    EXPECT_EQ(result, QDialog::Accepted) << Messages().toStdString();
    EXPECT_TRUE(entry.Ran());
    EXPECT_EQ(StoredWith("ST0050A1"), 1);
    EXPECT_EQ(Front(QStringLiteral("Select PYMT_PAYAMT from POS_PAYMENT Where PYMT_TRANSNO = ? And PYMT_VCID = ?"),
                    {trans, QStringLiteral("ST0050A1")})
                  .toDouble(),
              50.0);
    EXPECT_EQ(VoucherStatus("ST0050A1"), QStringLiteral("C")) << "the completed sale keeps it";
}

TEST_F(VoucherEntryForm, EscapeAfterAVoucherPartPaymentGivesTheVoucherBack) {
    RingUp(40); // 60.00: the voucher's 50 leaves a balance
    ModalAnswer<TfrmEnterVoucher> entry(ScanVoucher("ST0050A1"));
    int storedBeforeEscape = -1;
    QString statusBeforeEscape;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [](TfrmPaymtClose &d) { d.RunAction(QStringLiteral("acPymtGiftVoucher")); },
        [&](TfrmPaymtClose &d) {
            storedBeforeEscape = StoredWith("ST0050A1");
            statusBeforeEscape = VoucherStatus("ST0050A1");
            QTest::keyClick(d.lbPayment, Qt::Key_Escape);
        }});
    const int result = tender->ShowForSale();

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(answer.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(storedBeforeEscape, 1) << Messages().toStdString();
    EXPECT_EQ(statusBeforeEscape, QStringLiteral("C"));
    EXPECT_EQ(StoredWith("ST0050A1"), 0);
    EXPECT_EQ(VoucherStatus("ST0050A1"), QStringLiteral("T"));
}

} // namespace
