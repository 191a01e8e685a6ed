// The remark, description and salesperson of a sale line as the cashier
// changes them on the sales screen: the functions run through their
// actions, their dialogs answered as a person would, on a demo home.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "platform/ini/IniFile.h"
#include "screen/forms/dlg_DescChange.h"
#include "screen/forms/frm_ItmRemark.h"
#include "screen/forms/frm_SalesPerson.h"
#include "platform/forms/LookupComp.h"
#include "support/OverrideAnswers.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs three functions of the sales screen, Add/Edit Item Remark, Edit Item and Select
// Salesperson, and checks what they leave in the sale line's fields, in the messages and, for one
// case, on paper. A case first changes the settings, rights or stock records it needs, then makes
// the form, scans items and starts the function. The ModalAnswer is set up before the call that
// may open its dialog, and its Ran() tells afterwards whether the dialog came up. The field checks
// read the sale's current line, so where the cursor stands matters throughout.
const QString kWater = S("9555000010012"); // 1001, 1.50
const QString kBread = S("9555000010029"); // 1002, 3.20
const QString kFront = S("FRONT POS SETTING");

// Holds back the making of the form, so a case that forgets MakeForm has no screen to scan on. Its
// helpers work on the demo stock and on the screen's own sale lines.
class LineEditsForm : public ScreenFormFixture {
protected:
    // EDITIT is the right that Edit Item asks for: the case that takes it away is refused at that
    // function.
    QString Rights() const override { return S("POSLGI POSLGO EDITIT"); }
    // Keeps the receipt at 40 columns, the width at which a 41-character remark line is refused.
    void BeforeForm() override { SysSettings().Receipt.Receipt80Column = false; }
    // The screen reads its settings when it is made: each test changes them
    // first and then calls MakeForm.
    bool FormAtSetUp() const override { return false; }

    // Switches a stock flag on for one item. The column name is put into the SQL text because a
    // parameter can stand only for a value; the code is bound as one.
    void Item(const QString &plu, const char *field) {
        App(S("Update MAS_STOCK set %1 = 'T' where M_PLUCODE = ?").arg(S(field)), {plu});
    }
    // Reads the line the cursor is on, which after a scan is the line just added.
    QString Line(const char *field) { return Lines().FieldByName(S(field))->AsString(); }
    // What the program's receipt printer (the demo home's printer file) has
    // received so far.
    static QString Printed() {
        // A relative port is appended to AppPath as it stands, with no separator put between the
        // two.
        const QString port = QFileInfo(SysSettings().Devices.PrinterPort).isRelative()
                                 ? SysSettings().Paths.AppPath + SysSettings().Devices.PrinterPort
                                 : SysSettings().Devices.PrinterPort;
        QFile printer(port);
        // A printer file that cannot be opened reads as empty text, the same as nothing printed.
        return printer.open(QIODevice::ReadOnly) ? QString::fromLatin1(printer.readAll()) : QString();
    }
    // Walks the screen's own cursor through the sale, one entry a line, empty where no code is
    // set. It stops at the end, so a function run afterwards works on the last line.
    QStringList Promoters() {
        QStringList ids;
        for (Lines().First(); !Lines().Eof(); Lines().Next()) ids << Line("SDTL_PROMOTERID");
        return ids;
    }
};

TEST_F(LineEditsForm, ATypedRemarkIsStoredOnOkOnceItsLinesFitTheReceipt) {
    MakeForm();
    Scan(kWater);
    bool stayedOpen = false;
    ModalAnswer<TfrmItmRemark> answer([&](TfrmItmRemark &dlg) {
        // One character over the 40-column limit, so this first OK must leave the dialog open.
        dlg.memRemark->setPlainText(QString(41, QLatin1Char('X')));
        QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
        stayedOpen = dlg.isVisible();
        dlg.memRemark->setFocus();
        dlg.memRemark->clear();
        QTest::keyClicks(dlg.memRemark, S("NO ICE"));
        // In the memo Return starts a second line instead of accepting, hence the line break in
        // the stored remark.
        QTest::keyClick(dlg.memRemark, Qt::Key_Return);
        QTest::keyClicks(dlg.memRemark, S("LESS SUGAR"));
        QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
    });
    ASSERT_TRUE(form->RunAction(S("Add/Edit Item Remark")));
    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(stayedOpen) << "a 41-character line on a 40-column receipt";
    EXPECT_TRUE(Messages().contains(S("Line(s) Exceed 40 Character !"))) << Messages().toStdString();
    // The edit has been posted: the lines are not left in edit state.
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Line("SDTL_REMARK"), S("NO ICE\nLESS SUGAR"));
}

TEST_F(LineEditsForm, CancelDiscardsTheTypedRemark) {
    MakeForm();
    Scan(kWater);
    ModalAnswer<TfrmItmRemark> answer([](TfrmItmRemark &dlg) {
        QTest::keyClicks(dlg.memRemark, S("GIFT"));
        QTest::mouseClick(dlg.pnlCancel, Qt::LeftButton);
    });
    form->RunAction(S("Add/Edit Item Remark"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Line("SDTL_REMARK"), QString());
}

// Printed as it goes, only the last line's remark may change, and it is
// printed at once.
TEST_F(LineEditsForm, WithOnLinePrintingOnlyTheLastLineTakesARemarkAndItIsPrinted) {
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, S("ON-LINE PRINTING"), true);
    MakeForm();
    Scan(kWater);
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    // Both items are printed by now; text beyond this length can only come from the remark.
    const qsizetype before = Printed().size();
    // Goes back to the water, which is no longer the last line, so the remark dialog must not
    // open.
    Lines().First();
    {
        ModalAnswer<TfrmItmRemark> early([](TfrmItmRemark &dlg) { dlg.reject(); });
        form->RunAction(S("Add/Edit Item Remark"));
        EXPECT_FALSE(early.Ran()) << "the water is on paper already";
    }

    Lines().Last();
    ModalAnswer<TfrmItmRemark> answer([](TfrmItmRemark &dlg) {
        QTest::keyClicks(dlg.memRemark, S("SLICED"));
        // F1 accepts the remark as the OK panel does.
        QTest::keyClick(dlg.memRemark, Qt::Key_F1);
    });
    form->RunAction(S("Add/Edit Item Remark"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(Line("SDTL_REMARK"), S("SLICED"));
    // The remark went to the receipt printer at once.
    const QString remark = Printed().mid(before);
    EXPECT_TRUE(remark.startsWith(S("SLICED\r\n"))) << remark.toStdString();
}

// The user holds EDITIT here, so the refusal comes from the item, whose M_EDITDESC is not switched
// on.
TEST_F(LineEditsForm, AnItemThatKeepsItsDescriptionIsNotEdited) {
    MakeForm();
    Scan(kBread);
    ModalAnswer<TdlgDescChange> answer([](TdlgDescChange &dlg) { dlg.reject(); });
    form->RunAction(S("Edit Item"));
    EXPECT_FALSE(answer.Ran());
    EXPECT_TRUE(Messages().contains(S("Item Not Allow Edit"))) << Messages().toStdString();
    EXPECT_EQ(Line("SDTL_SHORTDESC"), S("WHITE BREAD 400G"));
}

TEST_F(LineEditsForm, ABlankDescriptionIsRefusedAndANewOneKeepsItsLeadingBlanks) {
    Item(S("1001"), "M_EDITDESC");
    MakeForm();
    Scan(kWater);
    // Counted from 0, position 6 is the seventh character: the scan has carried the item's
    // M_EDITDESC into the line's status.
    ASSERT_EQ(Line("SDTL_STK_STATUS").mid(6, 1), S("1"));
    QString shown;
    bool stayedOpen = false;
    ModalAnswer<TdlgDescChange> answer([&](TdlgDescChange &dlg) {
        shown = dlg.edOldDesc->text();
        // Four blanks count as an empty entry, while the two in front of NEW below are stored
        // untrimmed.
        dlg.edNewDesc->setText(S("    "));
        QTest::keyClick(dlg.edNewDesc, Qt::Key_Return);
        stayedOpen = dlg.isVisible();
        dlg.edNewDesc->setText(S("  NEW"));
        QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
    });
    form->RunAction(S("Edit Item"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(shown, S("MINERAL WATER 500ML"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Messages().contains(S("Empty Entry Not Allow !"))) << Messages().toStdString();
    EXPECT_EQ(Line("SDTL_SHORTDESC"), S("  NEW"));
    // The seventh character of this status marks the line as having a changed description.
    EXPECT_EQ(Line("SDTL_FUNCSTATUS").mid(6, 1), S("1"));
}

TEST_F(LineEditsForm, EditItemWithoutTheRightAndNoOverrideChangesNothing) {
    // The item itself allows the edit, which leaves the missing right as the only reason to
    // refuse.
    Item(S("1001"), "M_EDITDESC");
    SysSettings().Session.UserRights = QStringList{S("POSLGI POSLGO")};
    // Every request for an override is turned down.
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    MakeForm();
    Scan(kWater);
    ModalAnswer<TdlgDescChange> answer([](TdlgDescChange &dlg) { dlg.reject(); });
    form->RunAction(S("Edit Item"));
    EXPECT_FALSE(answer.Ran());
    EXPECT_TRUE(Messages().contains(S("Invalid User Level On Module Access !"))) << Messages().toStdString();
}

TEST_F(LineEditsForm, NextItemLeavesTheLinesAndGivesTheCodeToTheNextOne) {
    // With 2 the chosen code waits for the next item scanned; without this setting, as in the next
    // case, it goes to the current line.
    SysSettings().Paths.KelvIniFile->WriteInteger(kFront, S("PROMOTER ORDER"), 2);
    MakeForm();
    Scan(kWater);
    ModalAnswer<TfrmSalesPerson> answer([](TfrmSalesPerson &dlg) {
        dlg.cboSalesPerson->setText(S("SUP01"));
        QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
    });
    form->RunAction(S("Select Salesperson"));
    ASSERT_TRUE(answer.Ran());
    // One line with an empty code: the water is left as it was.
    EXPECT_EQ(Promoters(), QStringList{QString()});
    Scan(kBread);
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")}));
}

TEST_F(LineEditsForm, CurrentItemGivesTheCodeToTheCurrentLineAndIsOfferedAgain) {
    MakeForm();
    Scan(kWater);
    Scan(kBread);
    {
        ModalAnswer<TfrmSalesPerson> first([](TfrmSalesPerson &dlg) {
            dlg.cboSalesPerson->setText(S("SUP01"));
            QTest::keyClick(dlg.cboSalesPerson, Qt::Key_Return);
        });
        form->RunAction(S("Select Salesperson"));
        ASSERT_TRUE(first.Ran());
    }
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")}));

    QString offered;
    ModalAnswer<TfrmSalesPerson> second([&offered](TfrmSalesPerson &dlg) {
        // Read before the text is replaced, to show that the dialog opens with the line's present
        // code.
        offered = dlg.cboSalesPerson->text();
        dlg.cboSalesPerson->setText(S("NOBODY"));
        QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
        // Refused: still open, so the answer closes it.
    });
    form->RunAction(S("Select Salesperson"));
    ASSERT_TRUE(second.Ran());
    EXPECT_EQ(offered, S("SUP01"));
    EXPECT_TRUE(Messages().contains(S("Promoter Not Found !"))) << Messages().toStdString();
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")})) << "a refused code changes no line";
}

TEST_F(LineEditsForm, ACompulsorySalespersonKeepsTheCancelPanelFromClosing) {
    // The setting and the item's own M_SALESPERSON flag are both switched on before the scan.
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, S("COMPULSORY SALESPERSON"), true);
    Item(S("1001"), "M_SALESPERSON");
    MakeForm();
    bool stayedOpen = false;
    // Made ahead of the scan, because here it is the scan that opens the dialog.
    ModalAnswer<TfrmSalesPerson> answer([&stayedOpen](TfrmSalesPerson &dlg) {
        QTest::mouseClick(dlg.pnlCancel, Qt::LeftButton);
        stayedOpen = dlg.isVisible();
        QTest::keyClick(&dlg, Qt::Key_Escape); // Esc still closes it
    });
    Scan(kWater);
    ASSERT_TRUE(answer.Ran()) << "the item asks for its salesperson";
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Messages().contains(S("Compulsary On Salesperson Entry !"))) << Messages().toStdString();
    ASSERT_EQ(Lines().RecordCount(), 1) << "the item stays in the sale";
    EXPECT_EQ(Line("SDTL_PROMOTERID"), QString());
}

} // namespace
