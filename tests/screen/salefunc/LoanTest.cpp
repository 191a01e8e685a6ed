// Loans on the demo till: out, back line by line or all at once, posted in
// one transaction with the loan insert, and the refusals.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "screen/Loans.h"

#include "platform/clock/Clock.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QDateTime>
#include <QFile>

namespace {

const QString kWater = S("9555000010012");
const QString kBread = S("9555000010029");

class LoanTest : public ScreenLogicFixture {
protected:
    // Loans name no right: the cashier holds none.
    QString Rights() const override { return QString(); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        loans = std::make_unique<screen::TLoans>(*screen, dialogs);
        dialogs.pickLoan = [this](TSearchDialogDef &dialog) {
            ++picks;
            pickCaption = dialog.Caption;
            shownLoans = dialog.ShadowTable->RecordCount();
            return pickTrans > 0 && dialog.ShadowTable->Locate(S("SALES_TRANSNO"), pickTrans);
        };
        view.onBlocked = [this](bool on) { blockedLog << on; };
    }
    void TearDown() override {
        loans.reset();
        ScreenLogicFixture::TearDown();
    }

    void Ring(const QString &barcode) {
        const std::optional<TStockItem> item = till->sale->FindItemWithPrices(S("M_BARCODE"), barcode);
        ASSERT_TRUE(item && item->HasLevelPrice);
        till->sale->AddItemLine(*item, 1, S("F"), QString(), 0, 0, true, true);
    }
    // A loan of water and bread, concluded; its transaction number.
    int LendWaterAndBread() {
        loans->LoanOut(true);
        Ring(kWater);
        Ring(kBread);
        const int trans = till->sale->tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
        script.QueueButton(ui::mbOK);
        loans->LoanConclude(true);
        return trans;
    }
    // Recalls the loan through Loan Return on an empty sale.
    void Recall(int trans) {
        pickTrans = trans;
        const int before = picks;
        loans->LoanReturn(true);
        EXPECT_EQ(picks, before + 1) << Messages().toStdString();
        EXPECT_EQ(Lines().RecordCount(), 2);
    }
    QString HeaderOf(int trans, const char *field) {
        return Front(S("select ") + S(field) + S(" from POS_SALES where SALES_TRANSNO = ?"), {trans})
            .toString()
            .trimmed();
    }
    // Line statuses in line order ("LO" or "LR" + "@" when dated).
    QStringList LineStates(int trans) {
        QStringList out;
        TQuery q(S("qLoanLines"));
        q.DatabaseName = S("DBData");
        q.SetSQL(S("select SDTL_STATUS, SDTL_LRDATE from POS_SALESDTL where SDTL_TRANSNO = :t order by SDTL_SEQNO"));
        q.ParamByName(S("t"))->SetAsInteger(trans);
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.Fields(0)->AsString().trimmed() + (q.Fields(1)->IsNull() ? QString() : S("@"));
        return out;
    }
    void GoToLine(int n) { Lines().SetRecNo(n); }

    std::unique_ptr<screen::TLoans> loans;
    int pickTrans = 0, picks = 0, shownLoans = 0;
    QString pickCaption;
    QList<bool> blockedLog;
};

TEST_F(LoanTest, OutThenPartialReturnThenConcludeCompletesAsReturn) {
    const int trans = LendWaterAndBread();
    EXPECT_EQ(HeaderOf(trans, "SALES_STATUS"), S("LO")) << Messages().toStdString();
    EXPECT_EQ(HeaderOf(trans, "SALES_COMPLETE"), S("F"));
    EXPECT_EQ(LineStates(trans), (QStringList{S("LO"), S("LO")}));
    // A new sale follows the posted loan.
    EXPECT_EQ(till->sale->tblSales.State(), TDataSetState::dsInsert);

    // Back: the first line only.
    Recall(trans);
    EXPECT_EQ(pickCaption, S("Recall On Loan"));
    EXPECT_EQ(shownLoans, 1);
    ASSERT_EQ(Lines().RecordCount(), 2);
    GoToLine(1);
    loans->LoanReturn(true);
    script.QueueButton(ui::mbYes);
    loans->LoanConclude(true);
    EXPECT_EQ(HeaderOf(trans, "SALES_STATUS"), S("LO")) << Messages().toStdString();
    EXPECT_EQ(LineStates(trans), (QStringList{S("LR@"), S("LO")}));

    // The rest: the loan is over.
    Recall(trans);
    ASSERT_EQ(Lines().RecordCount(), 2);
    GoToLine(2);
    loans->LoanReturn(true);
    script.QueueButton(ui::mbYes);
    loans->LoanConclude(true);
    EXPECT_EQ(LineStates(trans), (QStringList{S("LR@"), S("LR@")}));
    EXPECT_EQ(HeaderOf(trans, "SALES_STATUS"), S("LR")) << Messages().toStdString();
    EXPECT_EQ(HeaderOf(trans, "SALES_COMPLETE"), S("T"));

    // No open loan is left to take back.
    script.Clear();
    EXPECT_TRUE(Aborted([&] { loans->LoanReturn(true); }));
    EXPECT_EQ(script.LastText(), S("Loan Out Record Not Found !"));
    // The block is let go whatever the end.
    ASSERT_FALSE(blockedLog.isEmpty());
    EXPECT_FALSE(blockedLog.back());
}

TEST_F(LoanTest, ReturningALineTwiceChangesNothing) {
    const int trans = LendWaterAndBread();
    Recall(trans);
    GoToLine(1);
    loans->LoanReturn(true);
    const QDateTime first = Lines().FieldByName(S("SDTL_LRDATE"))->AsDateTime();
    Clock::Set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    loans->LoanReturn(true);
    EXPECT_EQ(Lines().FieldByName(S("SDTL_LRDATE"))->AsDateTime(), first);
}

TEST_F(LoanTest, OverallReturnAnsweredNoChangesNothingYesReturnsAndPosts) {
    const int trans = LendWaterAndBread();
    Recall(trans);
    script.QueueButton(ui::mbNo);
    EXPECT_TRUE(Aborted([&] { loans->OverallLoanReturn(true); }));
    EXPECT_EQ(LineStates(trans), (QStringList{S("LO"), S("LO")}));

    GoToLine(2);
    loans->LoanReturn(true); // one back already: only the other is marked
    script.QueueButton(ui::mbYes);
    loans->OverallLoanReturn(true);
    EXPECT_EQ(LineStates(trans), (QStringList{S("LR@"), S("LR@")}));
    EXPECT_EQ(HeaderOf(trans, "SALES_STATUS"), S("LR"));
    EXPECT_EQ(HeaderOf(trans, "SALES_COMPLETE"), S("T"));
}

TEST_F(LoanTest, ConcludeAnsweredNoDropsTheReturnMarks) {
    const int trans = LendWaterAndBread();
    Recall(trans);
    GoToLine(1);
    loans->LoanReturn(true);
    script.QueueButton(ui::mbNo);
    loans->LoanConclude(true);
    EXPECT_EQ(LineStates(trans), (QStringList{S("LO"), S("LO")}));
    EXPECT_EQ(till->sale->tblSales.State(), TDataSetState::dsInsert);
}

// The loan insert fails: nothing of the return is stored, the loan is still
// out as before and can be taken back again.
TEST_F(LoanTest, FailingLoanInsertLeavesTheLoanAsItWas) {
    const int trans = LendWaterAndBread();
    TDatabase::FindByAlias(S("DBData"))
        ->ExecSQL(S("ALTER PROCEDURE PRCONLOANINSERT (ISTORE VARCHAR(6), ICTRNO VARCHAR(6), ITRANSNO INTEGER) "
                    "RETURNS (OROWS INTEGER) AS BEGIN OROWS = 1 / 0; END"));
    TDatabase::SchemaChanged();
    Recall(trans);
    script.QueueButton(ui::mbYes);
    EXPECT_ANY_THROW(loans->OverallLoanReturn(true));
    EXPECT_EQ(LineStates(trans), (QStringList{S("LO"), S("LO")}));
    EXPECT_EQ(HeaderOf(trans, "SALES_STATUS"), S("LO"));
    EXPECT_EQ(HeaderOf(trans, "SALES_COMPLETE"), S("F"));
}

struct RefusalCase {
    const char *name;
    int linesBefore;
    bool loanOpen;
    const char *message;
};

class LoanRefusalTest : public LoanTest, public ::testing::WithParamInterface<RefusalCase> {};

// Loan Out on a sale with a line; Loan Return with no open loan, even on an
// empty sale.
TEST_P(LoanRefusalTest, RefusesWithItsMessage) {
    const RefusalCase &c = GetParam();
    if (c.loanOpen) LendWaterAndBread();
    for (int i = 0; i < c.linesBefore; ++i) Ring(kWater);
    script.Clear();
    const bool out = QString::fromLatin1(c.message).startsWith(S("Loan Out Not"));
    EXPECT_TRUE(Aborted([&] {
        if (out)
            loans->LoanOut(true);
        else
            loans->LoanReturn(true);
    }));
    EXPECT_EQ(script.LastText(), S(c.message));
    EXPECT_EQ(picks, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoanRefusalTest,
                         ::testing::Values(RefusalCase{"OutWithALine", 1, false, "Loan Out Not Allow !"},
                                           RefusalCase{"ReturnWithoutOpenLoan", 0, false,
                                                       "Loan Out Record Not Found !"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Loans ask for no right: started by their action they log, and a cashier
// without any right is never sent to a supervisor.
TEST_F(LoanTest, StartedByItsActionItLogsAndAsksNoRight) {
    bool overrideAsked = false;
    AnswerOverrides([&](const QString &, const QString &, QString &) { return overrideAsked = true; });
    script.Clear();
    loans->LoanOut(true);
    EXPECT_EQ(till->sale->tblSales.FieldByName(S("SALES_STATUS"))->AsString(), S("LO"));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    EXPECT_FALSE(overrideAsked);
    QFile tov(SysSettings().Paths.AppPath + S("Log/TOV.txt"));
    ASSERT_TRUE(tov.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(QString::fromUtf8(tov.readAll()).contains(S("Login To Loan Out")));
}

} // namespace
