// The deposit form on a sale of the demo till, shown offscreen: the deposit
// amount typed as on a cash register, the customer address and BIR customer
// checks of OK with their messages, what OK writes into the sale header, and
// Enter in the remark box of a till that asks one remark only.
#include "support/ScreenFormFixture.h"
#include "support/CaseName.h"
#include "payment/forms/frm_Deposit.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = ModalAnswer<TfrmDeposit>::Step;

// The tax reference numbers: each one asked for is counted and given.
class TTaxNumbersDouble : public payment::ITaxNumbers {
public:
    // Returned unchanged on each call, so a second request shows up in Asked and not in the
    // number.
    QString Next;
    int Asked = 0;
    QString NextGstRefNo() override {
        ++Asked;
        return Next;
    }
};

// Fixture for the deposit form on a started sale. Tests first put their settings in place, then
// build the form with AddressForm(), BirForm() or by hand, and after OK read the sale header
// through Head() to see what was written.
class DepositForm : public DemoTill {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    void SetUp() override {
        DemoTill::SetUp();
        till->CreateSale();
        till->StartSale();
    }
    void TearDown() override {
        // The form works on the till's sale, so it has to go before the base takes the till down.
        form.reset();
        DemoTill::TearDown();
    }

    // Handed to the form by reference and declared before it, so it outlives the form.
    TTaxNumbersDouble numbers;

    TdmKELV &Sale() { return *till->sale; }
    // Reads the header field as text straight from the sale's table, so a test sees what OK stored
    // and not what the boxes show.
    QString Head(const char *field) { return Sale().tblSales.FieldByName(QString::fromLatin1(field))->AsString(); }
    // Writes to the ini file in use by the running till. The tests call it before they create the
    // form, so that the form finds the value from the start.
    void Setting(const char *section, const char *key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    // The form shown (not modal) in the customer address layout, every
    // compulsory box filled for a company.
    void AddressForm() {
        // The layout is chosen before show(). The customer type is not set here because the
        // constructor already makes it COMPANY, and the fourth address line and the branch stay
        // empty because OK does not ask for them.
        form = std::make_unique<TfrmDeposit>(nullptr, Sale(), numbers);
        form->HideAmountAndRemarks();
        form->ShowAddressLayout(true);
        form->show();
        QApplication::processEvents();
        form->edName->setText(QStringLiteral("ACME TRADING"));
        form->edAddress1->setText(QStringLiteral("1 MAIN ROAD"));
        form->edAddress2->setText(QStringLiteral("TOWN"));
        form->edGstNo->setText(QStringLiteral("GST-001"));
    }
    // The caption labels the second box and also opens its error message, as in "OSCA ID: cannot
    // empty !".
    void BirForm(const QString &secondCaption = QStringLiteral("TIN:")) {
        form = std::make_unique<TfrmDeposit>(nullptr, Sale(), numbers);
        form->HideAmountAndRemarks();
        form->ShowBirLayout(secondCaption);
        form->show();
        QApplication::processEvents();
    }
    // OK pressed; true when the form closed with OK.
    bool PressOk() {
        // Both conditions are needed: a new QDialog has the result Rejected, and a form that was
        // refused stays visible. A refusal therefore gives false, and the caller looks into
        // script.messages for the reason.
        QTest::mouseClick(form->pnlOK, Qt::LeftButton);
        QApplication::processEvents();
        return form->result() == QDialog::Accepted && !form->isVisible();
    }

    std::unique_ptr<TfrmDeposit> form;
};

TEST_F(DepositForm, CreationMakesTheCustomerACompany) {
    // Starts from the other value, so the check below proves that the constructor overwrites the
    // field.
    Sale().tblSales.FieldByName(QStringLiteral("SALES_OPENMEMB_TYPE"))->SetAsString(QStringLiteral("INDIVIDUAL"));
    TfrmDeposit f(nullptr, Sale(), numbers);
    EXPECT_EQ(Head("SALES_OPENMEMB_TYPE"), QStringLiteral("COMPANY"));
    EXPECT_EQ(f.cbCustomerType->currentText(), QStringLiteral("COMPANY"));
    // The form is never shown here, and isVisible() would be false for all of its children.
    // isVisibleTo() tells whether a panel would appear with the form.
    EXPECT_FALSE(f.PanelAddress->isVisibleTo(&f));
    EXPECT_FALSE(f.PanelBIR->isVisibleTo(&f));
    EXPECT_TRUE(f.Panel5->isVisibleTo(&f));
}

// ---- the address layout's checks, in their order

struct AddressCase {
    const char *name;
    // Applied to the form that AddressForm() has filled in completely, so a case spoils only the
    // boxes it is about.
    std::function<void(TfrmDeposit &)> change;
    bool indiaGst;
    QString message; // empty: the form closes with OK
};

class AddressChecks : public DepositForm, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressChecks, MissingFieldKeepsTheFormWithItsMessage) {
    const AddressCase &c = GetParam();
    // Set before the form is created, so the form is under the right rule from the start.
    Sale().Settings.EnableIndiaGst = c.indiaGst;
    AddressForm();
    c.change(*form);
    // Read after the boxes have been changed but before OK, so that the last check can tell
    // whether a refused OK touched the header.
    const QString nameBefore = Head("SALES_CUSTOMERDESC");
    const bool closed = PressOk();
    // An accepted case must also stay silent: a message shown on the way to closing is a failure.
    if (c.message.isEmpty()) {
        EXPECT_TRUE(closed) << Messages().toStdString();
        EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
        return;
    }
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->isVisible());
    // Exactly one message, so the checks stop at the first box that fails. The assertion also
    // guards the reads of messages[0] below.
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_EQ(script.messages[0].text, c.message);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    // a refused form writes nothing
    EXPECT_EQ(Head("SALES_CUSTOMERDESC"), nameBefore);
}

// Each row starts from a complete company. A name of three blanks counts as empty.
// NameCheckedBeforeAddress empties two boxes and expects only the name's message, which pins the
// order of the checks.
const AddressCase kAddressCases[] = {
    {"AllFilled", [](TfrmDeposit &) {}, false, QString()},
    {"NoName", [](TfrmDeposit &f) { f.edName->setText(QStringLiteral("   ")); }, false,
     QStringLiteral("Name : cannot empty !")},
    {"NoAddressLine1", [](TfrmDeposit &f) { f.edAddress1->clear(); }, false,
     QStringLiteral("Address : (1) cannot empty !")},
    {"NoAddressLine2", [](TfrmDeposit &f) { f.edAddress2->clear(); }, false,
     QStringLiteral("Address : (2) cannot empty !")},
    {"NameCheckedBeforeAddress",
     [](TfrmDeposit &f) {
         f.edName->clear();
         f.edAddress1->clear();
     },
     false, QStringLiteral("Name : cannot empty !")},
    {"NoCustomerType", [](TfrmDeposit &f) { f.cbCustomerType->setCurrentIndex(-1); }, false,
     QStringLiteral("COMPANY/INDIVIDUAL cannot empty !")},
    {"CompanyWithoutGstNo", [](TfrmDeposit &f) { f.edGstNo->clear(); }, false,
     QStringLiteral("VAT/GST No. : cannot empty !")},
    {"IndividualWithoutGstNo",
     [](TfrmDeposit &f) {
         // Index 1 is INDIVIDUAL. Without the India rule an individual may leave the GST number
         // empty, while a company may not.
         f.cbCustomerType->setCurrentIndex(1);
         f.edGstNo->clear();
     },
     false, QString()},
    {"IndiaGstIndividualWithoutGstNo",
     [](TfrmDeposit &f) {
         // The same boxes as in the row above; only the India flag differs, and it makes the
         // number compulsory for individuals as well.
         f.cbCustomerType->setCurrentIndex(1);
         f.edGstNo->clear();
     },
     true, QStringLiteral("VAT/GST No. : cannot empty !")},
};

INSTANTIATE_TEST_SUITE_P(DepositForm, AddressChecks, ::testing::ValuesIn(kAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

TEST_F(DepositForm, AcceptedAddressIsWrittenInCapitalsWithTheNextTaxReference) {
    // With this setting at 1 an accepted form draws a tax reference number, which is stored in
    // SALES_LOCKER.
    Setting("TAX", "START_GST_NO", QStringLiteral("1"));
    AddressForm();
    // Given after the form exists and still found in the header, because the number is fetched
    // when OK is pressed and not when the form is created.
    numbers.Next = QStringLiteral("GST000042");
    form->edName->clear();
    // Typed with keys and in small letters, to show that the header receives capitals.
    QTest::keyClicks(form->edName, QStringLiteral("lee ann"));
    QTest::keyClicks(form->edAddress4, QStringLiteral("block b"));
    // The letter is dropped and the digits close up, so 12x3 is stored as the number 123.
    QTest::keyClicks(form->edBranch, QStringLiteral("12x3"));
    form->cbCustomerType->setCurrentIndex(1);
    ASSERT_TRUE(PressOk()) << Messages().toStdString();
    EXPECT_EQ(Head("SALES_CUSTOMERDESC"), QStringLiteral("LEE ANN"));
    EXPECT_EQ(Head("SALES_CUSTOMERADD1"), QStringLiteral("1 MAIN ROAD"));
    EXPECT_EQ(Head("SALES_CUSTOMERADD4"), QStringLiteral("BLOCK B"));
    EXPECT_EQ(Head("SALES_CUSTOMERGSTNO"), QStringLiteral("GST-001"));
    EXPECT_EQ(Sale().tblSales.FieldByName(QStringLiteral("SALES_SURVEY1"))->AsInteger(), 123);
    EXPECT_EQ(Head("SALES_OPENMEMB_TYPE"), QStringLiteral("INDIVIDUAL"));
    EXPECT_EQ(Head("SALES_LOCKER"), QStringLiteral("GST000042"));
    // One accepted form draws exactly one number.
    EXPECT_EQ(numbers.Asked, 1);
}

// A refused form never uses up a tax reference number.
TEST_F(DepositForm, RefusedAddressTakesNoTaxReference) {
    // The same setting as in the accepted case, so a count of zero is due to the refusal and not
    // to the feature being off.
    Setting("TAX", "START_GST_NO", QStringLiteral("1"));
    AddressForm();
    numbers.Next = QStringLiteral("GST000042");
    form->edAddress2->clear();
    EXPECT_FALSE(PressOk());
    EXPECT_EQ(numbers.Asked, 0);
    // A null QString equals an empty one, so this passes when the field reads as empty text.
    EXPECT_EQ(Head("SALES_LOCKER"), QString());
}

TEST_F(DepositForm, CompanyColoursTheGstBox) {
    AddressForm();
    // Taken while the type is still COMPANY, as the constructor left it; the change of index below
    // has to recolour the box at once, without OK.
    const QColor company = form->edGstNo->palette().color(QPalette::Base);
    form->cbCustomerType->setCurrentIndex(1);
    const QColor individual = form->edGstNo->palette().color(QPalette::Base);
    EXPECT_EQ(company, QColor(0xFF, 0xFF, 0x80));
    // For an individual the box goes back to the application's own base colour, so the test
    // compares with that palette instead of a fixed colour.
    EXPECT_EQ(individual, QApplication::palette(form->edGstNo).color(QPalette::Base));
}

TEST_F(DepositForm, GstBoxTakesTwentyCharacters) {
    AddressForm();
    form->edGstNo->clear();
    // Of the 25 digits typed the first 20 stay and the last five are dropped.
    QTest::keyClicks(form->edGstNo, QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(form->edGstNo->text(), QStringLiteral("12345678901234567890"));
}

// ---- the BIR layout

struct BirCase {
    const char *name;
    // The name and the number, the only two boxes this test fills. The others stay empty even in
    // the accepted case, so they are not compulsory.
    QString box1, box2;
    QString message;
};

class BirChecks : public DepositForm, public ::testing::WithParamInterface<BirCase> {};

TEST_P(BirChecks, CompulsoryBoxes) {
    const BirCase &c = GetParam();
    // Turned on explicitly, so the test does not lean on the default. The caption given to
    // BirForm() below must match the one in the expected messages.
    Setting("RECEIPT SETTING", "CUSTOMER COMPULSORY", QStringLiteral("1"));
    Sale().Settings.EnableBir = true;
    BirForm(QStringLiteral("OSCA ID:"));
    form->edBIR[0]->setText(c.box1);
    form->edBIR[1]->setText(c.box2);
    const bool closed = PressOk();
    if (c.message.isEmpty()) {
        EXPECT_TRUE(closed) << Messages().toStdString();
        return;
    }
    EXPECT_FALSE(closed);
    // Guards the reads of messages[0], and shows that one refusal gives one message.
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_EQ(script.messages[0].text, c.message);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
}

// Blanks alone count as empty, and so does a lone dash in the number box, even with blanks around
// it. A dash within a number, as in 123-456, is accepted.
const BirCase kBirCases[] = {
    {"BothFilled", QStringLiteral("JUAN"), QStringLiteral("123-456"), QString()},
    {"NoName", QStringLiteral("  "), QStringLiteral("123-456"), QStringLiteral("CUST NAME: cannot empty !")},
    {"NoNumber", QStringLiteral("JUAN"), QString(), QStringLiteral("OSCA ID: cannot empty !")},
    {"DashForNumber", QStringLiteral("JUAN"), QStringLiteral(" - "), QStringLiteral("OSCA ID: cannot empty !")},
};

INSTANTIATE_TEST_SUITE_P(DepositForm, BirChecks, ::testing::ValuesIn(kBirCases),
                         [](const ::testing::TestParamInfo<BirCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

TEST_F(DepositForm, BirBoxesAreWrittenTrimmedWithoutCompulsoryCheck) {
    // The particulars are compulsory unless the settings say otherwise.
    Setting("RECEIPT SETTING", "CUSTOMER COMPULSORY", QStringLiteral("0"));
    // Shows the fifth box, which is hidden by default, so that all five can be filled and followed
    // into the header.
    Setting("RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 5", QStringLiteral("1"));
    // The setting counts from 1 and the arrays from 0, so the caption of remark 4 appears in
    // lblBIR_Remark[3].
    Setting("RECEIPT SETTING", "CUSTOMER REMARK 4", QStringLiteral("CITY:"));
    Sale().Settings.EnableBir = true;
    BirForm();
    EXPECT_EQ(form->lblBIR_Remark[0]->text(), QStringLiteral("CUST NAME:"));
    EXPECT_EQ(form->lblBIR_Remark[3]->text(), QStringLiteral("CITY:"));
    // Blanks are placed before, after or on both sides of the texts, so trimming is tested at
    // either end.
    const QString typed[5] = {QStringLiteral("  JUAN  "), QStringLiteral(" - "), QStringLiteral(" 5 RIZAL "),
                              QStringLiteral("MAKATI "), QStringLiteral(" 1200")};
    for (int i = 0; i < 5; ++i) form->edBIR[i]->setText(typed[i]);
    ASSERT_TRUE(PressOk()) << Messages().toStdString();
    EXPECT_EQ(Head("SALES_CUSTOMERDESC"), QStringLiteral("JUAN"));
    // The lone dash that the compulsory check refuses is stored as typed, less its blanks, when
    // that check is off.
    EXPECT_EQ(Head("SALES_OPENMEMB_CODE"), QStringLiteral("-"));
    EXPECT_EQ(Head("SALES_CUSTOMERADD1"), QStringLiteral("5 RIZAL"));
    EXPECT_EQ(Head("SALES_CUSTOMERADD2"), QStringLiteral("MAKATI"));
    EXPECT_EQ(Head("SALES_CUSTOMERADD3"), QStringLiteral("1200"));
}

// Box 5 hidden (the default): Enter in box 4 confirms the form.
TEST_F(DepositForm, EnterInTheLastShownBirBoxConfirms) {
    // Turned off because only the name is filled in; the empty number box would otherwise keep the
    // form open and hide what Enter does.
    Setting("RECEIPT SETTING", "CUSTOMER COMPULSORY", QStringLiteral("0"));
    Sale().Settings.EnableBir = true;
    BirForm();
    form->edBIR[0]->setText(QStringLiteral("JUAN"));
    form->edBIR[3]->setFocus();
    QTest::keyClick(form->edBIR[3], Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Confirming with Enter writes the header just as a click on OK does.
    EXPECT_EQ(Head("SALES_CUSTOMERDESC"), QStringLiteral("JUAN"));
}

// ---- the deposit amount

TEST_F(DepositForm, ReadDepositAmountGivesTheTypedAmount) {
    // The steps must be ready before ReadDepositAmount is called, since it returns only when the
    // form closes. The letter is ignored and the digits shift in from the right, so 12a50 gives
    // 12.50.
    ModalAnswer<TfrmDeposit> answer(
        std::vector<Step>{[](TfrmDeposit &f) { QTest::keyClicks(f.cedAmount, QStringLiteral("12a50")); },
                          [](TfrmDeposit &f) { QTest::mouseClick(f.pnlOK, Qt::LeftButton); }});
    const double amount = ReadDepositAmount(nullptr, Sale(), numbers);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_DOUBLE_EQ(amount, 12.50);
}

// Enter walks from the amount through the remarks; in remark 3 it confirms.
TEST_F(DepositForm, ReadDepositAmountEnterWalksTheRemarksAndConfirmsInTheLast) {
    QStringList focused;
    // Notes which box has the focus before pressing Enter there, so the list shows the route
    // taken. It holds focused by reference, which is declared before the answer object and so
    // outlives it.
    auto enter = [&focused](TfrmDeposit &f) {
        focused << f.focusWidget()->objectName();
        QTest::keyClick(f.focusWidget(), Qt::Key_Return);
    };
    // Four Enters: three move from the amount to remarks 1, 2 and 3, and the fourth, pressed in
    // remark 3, closes the form.
    ModalAnswer<TfrmDeposit> answer(std::vector<Step>{
        [](TfrmDeposit &f) { QTest::keyClicks(f.cedAmount, QStringLiteral("123456")); }, enter, enter, enter, enter});
    const double amount = ReadDepositAmount(nullptr, Sale(), numbers);
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_EQ(focused.join(QLatin1Char(' ')), QStringLiteral("cedAmount edRemark1 edRemark2 edRemark3"));
    // Six digits with the last two as cents: 123456 becomes 1234.56.
    EXPECT_DOUBLE_EQ(amount, 1234.56);
}

TEST_F(DepositForm, ReadDepositAmountCancelGivesMinusOne) {
    // 500 is typed first, so the result shows that cancelling drops an amount of 5.00 already in
    // the box. Callers can tell -1 from a deposit, which a return of 0 would not allow as clearly.
    ModalAnswer<TfrmDeposit> answer(
        std::vector<Step>{[](TfrmDeposit &f) { QTest::keyClicks(f.cedAmount, QStringLiteral("500")); },
                          [](TfrmDeposit &f) { QTest::mouseClick(f.pnlCancel, Qt::LeftButton); }});
    EXPECT_EQ(ReadDepositAmount(nullptr, Sale(), numbers), -1.0);
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(DepositForm, ReadDepositAmountEscGivesMinusOne) {
    // Escape goes to the amount box and not to the form, so it has to work from where the cashier
    // types.
    ModalAnswer<TfrmDeposit> answer(
        std::vector<Step>{[](TfrmDeposit &f) { QTest::keyClick(f.cedAmount, Qt::Key_Escape); }});
    EXPECT_EQ(ReadDepositAmount(nullptr, Sale(), numbers), -1.0);
    EXPECT_FALSE(answer.closedLeftOver);
}

// ---- the remarks

TEST_F(DepositForm, EnterInRemarkOneConfirmsWithInitialSalesRemark) {
    // This setting makes remark 1 the only one asked for, so Enter there confirms at once.
    Setting("FRONT POS SETTING", "USE INITIAL SALES REMARK", QStringLiteral("1"));
    // Replaces the caption of remark 1, as the label check below shows.
    Setting("FRONT POS SETTING", "SUSPEND REMARK1", QStringLiteral("Table No"));
    form = std::make_unique<TfrmDeposit>(nullptr, Sale(), numbers);
    form->HideAmount();
    EXPECT_EQ(form->lblRmk1->text(), QStringLiteral("Table No"));
    // Checked before show(), hence isVisibleTo() and not isVisible().
    EXPECT_FALSE(form->Panel11->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Panel2->isVisibleTo(form.get()));
    EXPECT_TRUE(form->lUseInitalDialog->isChecked());
    form->show();
    QApplication::processEvents();
    QTest::keyClicks(form->edRemark1, QStringLiteral("t12"));
    QTest::keyClick(form->edRemark1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Remarks are stored in capitals too: t12 becomes T12.
    EXPECT_EQ(Head("SALES_REMARK1"), QStringLiteral("T12"));
}

TEST_F(DepositForm, EnterInRemarkOneMovesOnWithoutInitialSalesRemark) {
    form = std::make_unique<TfrmDeposit>(nullptr, Sale(), numbers);
    form->HideAmount();
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    // Puts the focus in remark 1 explicitly, so the move to remark 2 is measured from a known
    // place.
    form->edRemark1->setFocus();
    QTest::keyClick(form->edRemark1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // focusWidget() gives the form's own focus box even when its window is not the active one, so
    // this check does not depend on activation.
    EXPECT_EQ(form->focusWidget(), form->edRemark2);
    // Enter in remark 3 confirms outside the address layout.
    QTest::keyClicks(form->edRemark3, QStringLiteral("late"));
    QTest::keyClick(form->edRemark3, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The text of remark 3 has reached the header, so Enter there saved the form and did not just
    // close it.
    EXPECT_EQ(Head("SALES_REMARK3"), QStringLiteral("LATE"));
}

} // namespace
