// The payment screen's function keys on a keyboard-only counter of the demo
// home: the first payment screen of a run must not cost the keys of the
// next run. A "restart" is a new settings object reading the same Kelv.ini.
#include "support/ScreenFormFixture.h"
#include "payment/TenderActions.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/ScreenFunctionKeys.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kBread = QStringLiteral("9555000010029"); // 3.20

class TenderKeysRestart : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO SUSPEN DEPOST SUBDSP"); }
    void TearDown() override {
        tender.reset();
        if (m_firstRun) SysSettings().Paths.KelvIniFile = std::move(m_firstRun);
        ScreenFormFixture::TearDown();
    }

    // The program's next start: Kelv.ini read afresh from the file.
    void Restart() {
        tender.reset();
        const QString file = SysSettings().Paths.KelvIniFile->FileName();
        m_firstRun = std::move(SysSettings().Paths.KelvIniFile);
        SysSettings().Paths.KelvIniFile = std::make_unique<TIniFile>(file);
    }
    void OpenTender() { tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen); }
    QString KeyOf(TfrmPaymtClose &d, const char *action) {
        auto *a = d.findChild<QAction *>(QString::fromLatin1(action));
        return a ? a->shortcut().toString() : QStringLiteral("(no action)");
    }
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }

    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;

private:
    std::unique_ptr<TIniFile> m_firstRun;
};

TEST_F(TenderKeysRestart, F6SuspendsOnTheDayAfterTheFirstPaymentScreen) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    const int trans = TransNo();

    // Day one: the payment screen shown once and left with Esc.
    OpenTender();
    {
        ModalAnswer<TfrmPaymtClose> leave([](TfrmPaymtClose &d) { QTest::keyClick(d.lbPayment, Qt::Key_Escape); });
        tender->ShowForSale();
        ASSERT_TRUE(leave.Ran());
    }

    // Day two.
    Restart();
    OpenTender();
    QStringList keys;
    ModalAnswer<TfrmDeposit> remark([](TfrmDeposit &d) {
        d.edRemark1->setText(QStringLiteral("BACK AFTER LUNCH"));
        d.OkClicked();
    });
    ModalAnswer<TfrmPaymtClose> suspend([&](TfrmPaymtClose &d) {
        for (const char *action :
             {"acPymtDeposit", "acPymtSuspend", "acPymtCompleteDep", "acPymtPremium", "acPymtDiscountPcn"})
            keys << KeyOf(d, action);
        QTest::keyClick(d.lbPayment, Qt::Key_F6);
    });
    tender->ShowForSale();

    EXPECT_EQ(keys, (QStringList{"F5", "F6", "F7", "F8", "F11"}));
    EXPECT_EQ(remark.shown, 1) << "F6 did not suspend; " << Messages().toStdString();
    EXPECT_EQ(Front(QStringLiteral("Select SALES_STATUS from POS_SALES Where SALES_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              QStringLiteral("SP"))
        << Messages().toStdString();
}

} // namespace
