// The refund reference at the real sales screen: where refunds may not share
// a receipt with sales, switching refund mode on for an empty sale asks which
// receipt is given back, and the answer is written with the sale.
#include "support/ScreenFormFixture.h"
#include "platform/ini/IniFile.h"
#include "screen/forms/frm_RFRef.h"
#include "platform/forms/LookupComp.h"
#include "platform/forms/frm_LookupDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kSetting = QStringLiteral("NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT");

class RefundReferenceForm : public ScreenFormFixture {
protected:
    void BeforeForm() override {
        SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("CLOSING REPORT"), kSetting, true);
    }

    // Switches refund mode on while the answer handles the dialog; the
    // number of dialogs shown.
    int RefundOn(const std::function<void(TfrmRFRef &)> &answer) {
        ModalAnswer<TfrmRFRef> dialog(answer);
        EXPECT_TRUE(form->RunAction(QStringLiteral("Refund")));
        QApplication::processEvents();
        EXPECT_TRUE(form->Sale().RefundMode);
        return dialog.shown;
    }
    QString Reference() { return Header().FieldByName("SALES_TRANSNO_RF")->AsString(); }
    void SetReference(const QString &text) {
        if (Header().State() == TDataSetState::dsBrowse) Header().Edit();
        Header().FieldByName("SALES_TRANSNO_RF")->SetAsString(text);
    }
};

TEST_F(RefundReferenceForm, OpensOnTheCurrentStoreAndCounterAndStoresTheReceipt) {
    QStringList seen;
    const int shown = RefundOn([&](TfrmRFRef &d) {
        seen << d.windowTitle() << d.lblStore->text() << d.cboStore->text() << d.lblTerminal->text()
             << d.cboTerminal->text() << d.lblReceiptNo->text() << d.edReceiptNo->text();
        seen << (d.focusWidget() == d.edReceiptNo ? QStringLiteral("receipt has focus") : QString());
        QTest::keyClicks(d.edReceiptNo, QStringLiteral("1234"));
        QTest::keyClick(d.edReceiptNo, Qt::Key_Return); // Enter runs OK
    });
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(seen, (QStringList{"RF Reference", "Store Code", "S01", "Terminal Code", "C01", "Receipt No.", "",
                                 "receipt has focus"}));
    EXPECT_EQ(Reference(), QStringLiteral("S01|C01|1234"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" | ").toStdString();
}

TEST_F(RefundReferenceForm, CancelKeepsTheEarlierReference) {
    SetReference(QStringLiteral("S01|C02|77"));
    QStringList opened;
    RefundOn([&](TfrmRFRef &d) {
        opened << d.cboStore->text() << d.cboTerminal->text() << d.edReceiptNo->text();
        d.cboTerminal->setText(QStringLiteral("C01"));
        d.edReceiptNo->setText(QStringLiteral("999"));
        d.pnlCancel->click();
    });
    EXPECT_EQ(opened, (QStringList{"S01", "C02", "77"}));
    EXPECT_EQ(Reference(), QStringLiteral("S01|C02|77"));
}

TEST_F(RefundReferenceForm, EscKeepsTheEarlierReference) {
    SetReference(QStringLiteral("S01|C02|77"));
    RefundOn([](TfrmRFRef &d) {
        d.edReceiptNo->setText(QStringLiteral("999"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(Reference(), QStringLiteral("S01|C02|77"));
}

TEST_F(RefundReferenceForm, OkWithoutAReceiptNumberClearsTheReference) {
    SetReference(QStringLiteral("S01|C02|77"));
    RefundOn([](TfrmRFRef &d) {
        d.edReceiptNo->clear();
        d.pnlOK->click();
    });
    EXPECT_EQ(Reference(), QString());
}

TEST_F(RefundReferenceForm, NotAskedWhenTheSettingIsOff) {
    SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("CLOSING REPORT"), kSetting, false);
    EXPECT_EQ(RefundOn([](TfrmRFRef &d) { d.reject(); }), 0);
}

// Sold and refunded quantities may not share a receipt: with lines on the
// sale the Refund key is refused and asks nothing.
TEST_F(RefundReferenceForm, RefusedWhenTheSaleHasLines) {
    Scan(kWater);
    ASSERT_EQ(form->Sale().TblSalesDtl.RecordCount(), 1);
    ModalAnswer<TfrmRFRef> dialog([](TfrmRFRef &d) { d.reject(); });
    EXPECT_TRUE(form->RunAction(QStringLiteral("Refund")));
    QApplication::processEvents();
    EXPECT_FALSE(form->Sale().RefundMode);
    EXPECT_EQ(dialog.shown, 0);
}

// The terminal list holds the workstations of the chosen store only, and the
// picked code is what the reference keeps.
TEST_F(RefundReferenceForm, TheTerminalListFollowsTheStore) {
    App(QStringLiteral("insert into MAS_WORKSTATION (M_STORE, M_CODE, M_DESC) values ('S02', 'X01', 'OTHER')"));
    QStringList listed;
    RefundOn([&](TfrmRFRef &d) {
        ModalAnswer<TfrmLookupDlg> lookup([&](TfrmLookupDlg &l) {
            TDataSet *terminals = l.DataSet();
            for (terminals->First(); !terminals->Eof(); terminals->Next())
                listed << terminals->FieldByName("M_CODE")->AsString();
            if (terminals->Locate("M_CODE", QVariant(QStringLiteral("C02"))))
                l.PressOK();
            else
                l.reject();
        });
        d.cboTerminal->DropDown();
        d.edReceiptNo->setText(QStringLiteral("5"));
        d.pnlOK->click();
    });
    EXPECT_EQ(listed, (QStringList{"C01", "C02"}));
    EXPECT_EQ(Reference(), QStringLiteral("S01|C02|5"));
}

// The longest codes and receipt number fill the reference's 40 characters;
// the refund's header, line and payment are all written with it.
TEST_F(RefundReferenceForm, ALongReferenceIsStoredWholeAndTheSalePosts) {
    const QString receipt(26, QLatin1Char('9'));
    RefundOn([&](TfrmRFRef &d) {
        d.cboStore->setText(QStringLiteral("STORE1"));
        d.cboTerminal->setText(QStringLiteral("TERM01"));
        d.edReceiptNo->setText(receipt);
        d.pnlOK->click();
    });
    const QString reference = QStringLiteral("STORE1|TERM01|") + receipt;
    ASSERT_EQ(Reference(), reference);

    Scan(kWater);
    TdmKELV &sale = form->Sale();
    ASSERT_EQ(sale.TblSalesDtl.RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    TDataSet &p = sale.tblsPymt;
    p.Append();
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString("CS");
    p.FieldByName("PYMT_MASTCODE")->SetAsString("CS");
    p.FieldByName("PYMT_PAYAMT")->SetAsFloat(Header().FieldByName("SALES_NETSALES")->AsFloat());
    p.Post();
    sale.FinaliseSale(Header().FieldByName("SALES_STATUS")->AsString());
    sale.WriteSale();

    const QVariantList key{trans};
    EXPECT_EQ(Front("select SALES_TRANSNO_RF from POS_SALES where SALES_TRANSNO = ?", key).toString(), reference);
    EXPECT_EQ(
        Front("select count(*) from POS_SALESDTL where SDTL_TRANSNO = ? and SDTL_TRANSNO_RF = ?", {trans, reference})
            .toInt(),
        1);
    EXPECT_EQ(
        Front("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ? and PYMT_TRANSNO_RF = ?", {trans, reference})
            .toInt(),
        1);
}

// A reference that could not be read back as three parts is refused with a
// message, and the dialog stays for a correction.
TEST_F(RefundReferenceForm, ASeparatorCannotBeKeyedIntoTheReceiptNumber) {
    RefundOn([](TfrmRFRef &d) {
        QTest::keyClicks(d.edReceiptNo, QStringLiteral("12|34"));
        d.pnlOK->click();
    });
    EXPECT_EQ(Reference(), QStringLiteral("S01|C01|1234"));
}

} // namespace
