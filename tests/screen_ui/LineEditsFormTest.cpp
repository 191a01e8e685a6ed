// The remark, description and salesperson of a sale line as the cashier
// changes them on the sales screen: the functions run through their
// actions, their dialogs answered as a person would, on a demo home.
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/forms/dlg_DescChange.h"
#include "screen/forms/frm_ItmRemark.h"
#include "screen/forms/frm_KELV.h"
#include "screen/forms/frm_SalesPerson.h"
#include "shell/RightsCheck.h"
#include "shell/forms/LookupComp.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString S(const char *s) { return QString::fromLatin1(s); }

const QString kWater = S("9555000010012"); // 1001, 1.50
const QString kBread = S("9555000010029"); // 1002, 3.20
const QString kFront = S("FRONT POS SETTING");

// Answers the first modal dialog of type T that opens: the answer runs once
// from the event loop of that dialog. A dialog that never opens leaves the
// answer unused (Ran() stays false) and never blocks the test.
template <typename T>
class ModalAnswer {
public:
    // The timer polls because the action under test blocks in the dialog's own event loop, where
    // only events can reach it. Polling begins at construction, so the answer must exist before
    // the call that opens the dialog. The lambda needs no guard object: it is connected to a
    // member timer and ends with it.
    explicit ModalAnswer(std::function<void(T *)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // No modal widget, or one of another type, gives null here, and the timer simply tries
            // again 20 ms later.
            auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dlg) return;
            // Stopped before the answer runs, since simulated keys and nested dialogs can turn the
            // event loop and would otherwise start the same answer a second time.
            m_timer.stop();
            m_ran = true;
            m_answer(dlg);
            // Whatever the answer left open is closed, so the test goes on.
            if (dlg->isVisible()) dlg->reject();
        });
        m_timer.start(20);
    }
    bool Ran() const { return m_ran; }

private:
    QTimer m_timer;
    std::function<void(T *)> m_answer;
    bool m_ran = false;
};

// A test first writes its ini settings, item flags and rights, then calls MakeForm, scans, and
// places a ModalAnswer just before the function that opens the dialog. Results are read back from
// the form's live line dataset and from the messages that script has recorded.
class LineEditsForm : public ::testing::Test {
protected:
    void SetUp() override {
        // These three are globals that outlive the fixture. They are saved before the harness is
        // built, so TearDown puts back what stood before the test.
        m_rights = UserRights;
        m_dialog = OnShowOverrideDialog;
        m_receipt80 = Receipt80Column;
        TillOptions options;
        options.clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        till = std::make_unique<TillHarness>(options.DemoCashier());
        // Set after the harness exists, so nothing done while building it can replace these
        // values. The rights are one blank-separated string in a single list entry; EDITIT is the
        // one the Edit Item test takes away.
        UserRights = QStringList{S("POSLGI POSLGO EDITIT")};
        // Keeps the receipt at 40 columns, which the 41-character remark test relies on.
        Receipt80Column = false;
    }
    void TearDown() override {
        // The form goes before the till it was opened on, and the globals come back only when both
        // are gone.
        form.reset();
        till.reset();
        UserRights = m_rights;
        OnShowOverrideDialog = m_dialog;
        Receipt80Column = m_receipt80;
        // Reset to its default so that an approval given in one test cannot carry over into the
        // next.
        Approval = TApprovalState{};
    }
    // The screen reads its settings when it is made: change them first.
    void MakeForm() {
        form = std::make_unique<TFrmKELV>(nullptr, false);
        form->show();
        QApplication::processEvents();
    }
    // Any dialog the scanned item brings up runs inside this call, so its ModalAnswer has to be in
    // place before Scan.
    void Scan(const QString &code) {
        QTest::keyClicks(form->lcdSearchCode, code);
        QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
        QTest::qWait(50);
        QApplication::processEvents();
    }
    // Sets one flag column of one stock item. The column name is spliced into the statement
    // because a placeholder can only stand for a value, so pass literal names only.
    void Item(const QString &plu, const char *field) {
        TDatabase::FindByAlias(S("dbGavApp"))
            ->ExecSQL(S("Update MAS_STOCK set %1 = 'T' where M_PLUCODE = ?").arg(S(field)), {plu});
    }
    TDataSet &Lines() { return form->Sale().TblSalesDtl; }
    // Reads the line the form's cursor stands on, so the result depends on the last scan or on a
    // First, Last or Promoters call.
    QString Line(const char *field) { return Lines().FieldByName(S(field))->AsString(); }
    QString Messages() { return script.Texts().join(S(" | ")); }
    // Moves the form's own cursor to the end and does not restore it. A function run afterwards no
    // longer works on the line that was current before.
    QStringList Promoters() {
        QStringList ids;
        for (Lines().First(); !Lines().Eof(); Lines().Next()) ids << Line("SDTL_PROMOTERID");
        return ids;
    }

    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
    std::unique_ptr<TFrmKELV> form;

private:
    QStringList m_rights;
    TOverrideDialog m_dialog;
    bool m_receipt80 = false;
};

TEST_F(LineEditsForm, ATypedRemarkIsStoredOnOkOnceItsLinesFitTheReceipt) {
    MakeForm();
    Scan(kWater);
    bool stayedOpen = false;
    ModalAnswer<TfrmItmRemark> answer([&](TfrmItmRemark *dlg) {
        // One character over the limit of 40, the smallest remark that must be refused.
        dlg->memRemark->setPlainText(QString(41, QLatin1Char('X')));
        QTest::mouseClick(dlg->pnlOK, Qt::LeftButton);
        stayedOpen = dlg->isVisible();
        dlg->memRemark->setFocus();
        dlg->memRemark->clear();
        QTest::keyClicks(dlg->memRemark, S("NO ICE"));
        // Return starts a new line in the memo instead of accepting the dialog, hence the line
        // feed in the stored remark.
        QTest::keyClick(dlg->memRemark, Qt::Key_Return);
        QTest::keyClicks(dlg->memRemark, S("LESS SUGAR"));
        QTest::mouseClick(dlg->pnlOK, Qt::LeftButton);
    });
    ASSERT_TRUE(form->RunAction(S("Add/Edit Item Remark")));
    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(stayedOpen) << "a 41-character line on a 40-column receipt";
    EXPECT_TRUE(Messages().contains(S("Line(s) Exceed 40 Character !"))) << Messages().toStdString();
    // Browse state shows the edit was finished and the line not left half changed.
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Line("SDTL_REMARK"), S("NO ICE\nLESS SUGAR"));
}

TEST_F(LineEditsForm, CancelDiscardsTheTypedRemark) {
    MakeForm();
    Scan(kWater);
    ModalAnswer<TfrmItmRemark> answer([](TfrmItmRemark *dlg) {
        QTest::keyClicks(dlg->memRemark, S("GIFT"));
        QTest::mouseClick(dlg->pnlCancel, Qt::LeftButton);
    });
    form->RunAction(S("Add/Edit Item Remark"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Line("SDTL_REMARK"), QString());
}

// Printed as it goes, only the last line's remark may change, and it is
// printed at once.
TEST_F(LineEditsForm, WithOnLinePrintingOnlyTheLastLineTakesARemarkAndItIsPrinted) {
    KelvIniFile->WriteBool(kFront, S("ON-LINE PRINTING"), true);
    MakeForm();
    QStringList printed;
    form->Sale().OnPrintTextBlock = [&printed](const QStringList &lines) { printed << lines; };
    Scan(kWater);
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    // Drops what the two scans printed, so the last check sees the remark's output alone.
    printed.clear();
    Lines().First();
    {
        // Kept in its own block: this answer never fires, and if it lived on it would still be
        // polling and could reject the dialog meant for the next answer.
        ModalAnswer<TfrmItmRemark> early([](TfrmItmRemark *dlg) { dlg->reject(); });
        form->RunAction(S("Add/Edit Item Remark"));
        EXPECT_FALSE(early.Ran()) << "the water is on paper already";
    }

    Lines().Last();
    ModalAnswer<TfrmItmRemark> answer([](TfrmItmRemark *dlg) {
        QTest::keyClicks(dlg->memRemark, S("SLICED"));
        QTest::keyClick(dlg->memRemark, Qt::Key_F1);
    });
    form->RunAction(S("Add/Edit Item Remark"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(Line("SDTL_REMARK"), S("SLICED"));
    // The hook appends every block to one flat list, so this checks the remark followed by an
    // empty line, not how many blocks they came in.
    EXPECT_EQ(printed, (QStringList{S("SLICED"), QString()}));
}

TEST_F(LineEditsForm, AnItemThatKeepsItsDescriptionIsNotEdited) {
    MakeForm();
    Scan(kBread);
    // Should the dialog open after all, it is rejected and the test fails on Ran() instead of
    // hanging.
    ModalAnswer<TdlgDescChange> answer([](TdlgDescChange *dlg) { dlg->reject(); });
    form->RunAction(S("Edit Item"));
    EXPECT_FALSE(answer.Ran());
    EXPECT_TRUE(Messages().contains(S("Item Not Allow Edit"))) << Messages().toStdString();
    EXPECT_EQ(Line("SDTL_SHORTDESC"), S("WHITE BREAD 400G"));
}

TEST_F(LineEditsForm, ABlankDescriptionIsRefusedAndANewOneKeepsItsLeadingBlanks) {
    Item(S("1001"), "M_EDITDESC");
    MakeForm();
    Scan(kWater);
    // Position 6 counts from zero, so this is the seventh character: the scanned line carries the
    // item's permission to be edited.
    ASSERT_EQ(Line("SDTL_STK_STATUS").mid(6, 1), S("1"));
    QString shown;
    bool stayedOpen = false;
    ModalAnswer<TdlgDescChange> answer([&](TdlgDescChange *dlg) {
        shown = dlg->edOldDesc->text();
        // Four blanks count as an empty entry, while the two blanks before NEW further down must
        // survive into the stored text.
        dlg->edNewDesc->setText(S("    "));
        QTest::keyClick(dlg->edNewDesc, Qt::Key_Return);
        stayedOpen = dlg->isVisible();
        dlg->edNewDesc->setText(S("  NEW"));
        QTest::mouseClick(dlg->pnlOK, Qt::LeftButton);
    });
    form->RunAction(S("Edit Item"));
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(shown, S("MINERAL WATER 500ML"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Messages().contains(S("Empty Entry Not Allow !"))) << Messages().toStdString();
    EXPECT_EQ(Line("SDTL_SHORTDESC"), S("  NEW"));
    EXPECT_EQ(Line("SDTL_FUNCSTATUS").mid(6, 1), S("1"));
}

TEST_F(LineEditsForm, EditItemWithoutTheRightAndNoOverrideChangesNothing) {
    // The item itself allows editing, so the refusal can only come from the missing right and the
    // declined override.
    Item(S("1001"), "M_EDITDESC");
    UserRights = QStringList{S("POSLGI POSLGO")};
    OnShowOverrideDialog = [](const QString &, const QString &, QString &) { return false; };
    MakeForm();
    Scan(kWater);
    ModalAnswer<TdlgDescChange> answer([](TdlgDescChange *dlg) { dlg->reject(); });
    form->RunAction(S("Edit Item"));
    EXPECT_FALSE(answer.Ran());
    EXPECT_TRUE(Messages().contains(S("Invalid User Level On Module Access !"))) << Messages().toStdString();
}

TEST_F(LineEditsForm, NextItemLeavesTheLinesAndGivesTheCodeToTheNextOne) {
    KelvIniFile->WriteInteger(kFront, S("PROMOTER ORDER"), 2);
    MakeForm();
    Scan(kWater);
    ModalAnswer<TfrmSalesPerson> answer([](TfrmSalesPerson *dlg) {
        dlg->cboSalesPerson->setText(S("SUP01"));
        QTest::mouseClick(dlg->pnlOK, Qt::LeftButton);
    });
    form->RunAction(S("Select Salesperson"));
    ASSERT_TRUE(answer.Ran());
    // A list holding one empty string, not an empty list: the water line exists and has no
    // salesperson.
    EXPECT_EQ(Promoters(), QStringList{QString()});
    Scan(kBread);
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")}));
}

TEST_F(LineEditsForm, CurrentItemGivesTheCodeToTheCurrentLineAndIsOfferedAgain) {
    // PROMOTER ORDER is not written here, and the code then goes to the current line. That is the
    // bread, the last one scanned, so the water stays blank.
    MakeForm();
    Scan(kWater);
    Scan(kBread);
    ModalAnswer<TfrmSalesPerson> first([](TfrmSalesPerson *dlg) {
        dlg->cboSalesPerson->setText(S("SUP01"));
        QTest::keyClick(dlg->cboSalesPerson, Qt::Key_Return);
    });
    form->RunAction(S("Select Salesperson"));
    ASSERT_TRUE(first.Ran());
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")}));

    QString offered;
    ModalAnswer<TfrmSalesPerson> second([&offered](TfrmSalesPerson *dlg) {
        offered = dlg->cboSalesPerson->text();
        dlg->cboSalesPerson->setText(S("NOBODY"));
        QTest::mouseClick(dlg->pnlOK, Qt::LeftButton);
        // Refused: still open, so the answer's reject closes it.
    });
    form->RunAction(S("Select Salesperson"));
    ASSERT_TRUE(second.Ran());
    EXPECT_EQ(offered, S("SUP01"));
    EXPECT_TRUE(Messages().contains(S("Promoter Not Found !"))) << Messages().toStdString();
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")})) << "a refused code changes no line";
}

TEST_F(LineEditsForm, ACompulsorySalespersonKeepsTheCancelPanelFromClosing) {
    KelvIniFile->WriteBool(kFront, S("COMPULSORY SALESPERSON"), true);
    // The test sets both the till's setting and the item's own flag before the form is made.
    Item(S("1001"), "M_SALESPERSON");
    MakeForm();
    bool stayedOpen = false;
    ModalAnswer<TfrmSalesPerson> answer([&stayedOpen](TfrmSalesPerson *dlg) {
        QTest::mouseClick(dlg->pnlCancel, Qt::LeftButton);
        stayedOpen = dlg->isVisible();
        // Without Esc the ModalAnswer would reject the dialog anyway; the line is left without a
        // salesperson although the entry is compulsory.
        QTest::keyClick(dlg, Qt::Key_Escape); // Esc still closes it
    });
    Scan(kWater);
    ASSERT_TRUE(answer.Ran()) << "the item asks for its salesperson";
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Messages().contains(S("Compulsary On Salesperson Entry !"))) << Messages().toStdString();
    ASSERT_EQ(Lines().RecordCount(), 1) << "the item stays in the sale";
    EXPECT_EQ(Line("SDTL_PROMOTERID"), QString());
}

} // namespace
