// Deposit, suspend and complete deposit on a sale of the demo till: the
// split link of a new deposit, a deposit up to the net sale and one cent
// past it, a cancelled or refused deposit that leaves the sale as it was,
// the right DEPOST with the supervisor override, and a suspend whose form
// was cancelled.
#include "support/PaymentFixture.h"
#include "payment/Conclusion.h"
#include "payment/DepositSuspend.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace payment;

namespace {

// Matched against the texts the script has recorded, so the wording counts down to the space
// before the exclamation mark.
const QString kRefused = QStringLiteral("Invalid User Level On Module Access !");

// The payment form as the deposit and the suspend ask it: the amount typed,
// the remark answered, the closings and conclusions counted.
class DepositViewDouble : public IDepositView {
public:
    explicit DepositViewDouble(TdmKELV &sale) : m_sale(sale) {}
    double ReadDepositAmount() override {
        ++amountAsked;
        return typedDeposit;
    }
    // The remark goes into the sale header before the answer is given, as a form bound to the
    // dataset would do. With remarksOk false the header therefore already holds TYPED when Suspend
    // gets the refusal, and Suspend has to put the earlier remark back itself.
    bool AskSuspendRemarks() override {
        // The cashier types a remark, then answers.
        m_sale.tblSales.FieldByName("SALES_REMARK1")->SetAsString(QStringLiteral("TYPED"));
        return remarksOk;
    }
    // Ignored here; the tests read DepositMode on the screen instead.
    void ShowDepositMode(bool) override {}
    // Keeps the flag of each closing in order, so a test can check both how often the screen was
    // closed and whether it was for a suspend.
    void CloseTender(bool suspended) override { closed.push_back(suspended); }
    void Conclude() override { ++concluded; }

    double typedDeposit = 2.00;
    bool remarksOk = true;
    int amountAsked = 0, concluded = 0;
    std::vector<bool> closed;

private:
    // The destructor does not touch this reference, so the view can be left to member destruction
    // after TearDown.
    TdmKELV &m_sale;
};

// Base of the deposit and suspend tests. Each test starts from an open sale with status NS, runs
// an action through Run or Deposit, then compares the returned text and the state of the sale, the
// screen and the view double.
class DepositSuspendTest : public PaymentFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO DEPOST SUSPEN"); }
    // The base comes first because the sale and the screen are used here. The conclusion and the
    // view must exist before the deposit object, which takes both by reference.
    void SetUp() override {
        PaymentFixture::SetUp();
        SaleOf(3.00, 2.00);
        conclusion = std::make_unique<TConclusion>(*screen);
        view = std::make_unique<DepositViewDouble>(Sale());
        ds = std::make_unique<TDepositSuspend>(*screen, *conclusion, *view);
    }
    // Goes against the build order: the deposit object was built on the conclusion and the screen,
    // so it is released first, and both go before the base takes its own parts down.
    void TearDown() override {
        ds.reset();
        conclusion.reset();
        PaymentFixture::TearDown();
    }
    TdmKELV &Sale() { return *till->sale; }
    QString Status() { return Sale().tblSales.FieldByName("SALES_STATUS")->AsString(); }
    // Runs the action; "" when it went through, "abort" for a silent stop,
    // else the raised message.
    template <typename F>
    QString Run(F f) {
        // Any other exception type is not caught and reaches the test framework, which reports it
        // as a failure of the test.
        try {
            f();
            return QString();
        } catch (const EAbort &) {
            return QStringLiteral("abort");
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    // With true the call stands for the cashier's own action, the path that the right and log
    // tests exercise; false stands for a call from another routine.
    QString Deposit(bool fromAction = true) {
        return Run([&] { ds->Deposit(fromAction); });
    }
    // Writes the row straight into the front database under the store, counter and transaction
    // number of the sale on the screen. The sale's own payment dataset is not touched, so a later
    // deposit can learn of the link only from the database.
    void StorePayment(int seq, int splitLink) {
        const TDataSet &h = Sale().tblSales;
        TDatabase::FindByAlias(QStringLiteral("DBData"))
            ->ExecSQL(QStringLiteral("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, "
                                     "PYMT_SPLINK, PYMT_PAYAMT, PYMT_ACTPAID) values (?, ?, ?, ?, ?, 1, 1)"),
                      {h.FieldByName("SALES_STORE")->AsString(), h.FieldByName("SALES_CTRNO")->AsString(),
                       h.FieldByName("SALES_TRANSNO")->AsInteger(), seq, splitLink});
    }

    std::unique_ptr<TConclusion> conclusion;
    std::unique_ptr<DepositViewDouble> view;
    std::unique_ptr<TDepositSuspend> ds;
    // The receipts the devices printed.
    int &receipts = doubles.Devices.Receipts;
};

TEST_F(DepositSuspendTest, DepositSuspendsTheSaleWithTheDepositAsItsFirstStep) {
    EXPECT_EQ(Deposit(), QString()) << Messages().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("SP"));
    EXPECT_TRUE(screen->DepositMode);
    EXPECT_EQ(Sale().SplitLink, 1) << "the first deposit of a sale";
    EXPECT_EQ(Pymt("PYMT_SPLINK"), 1);
    EXPECT_EQ(PymtText("PYMT_STATUS"), QStringLiteral("SP"));
    EXPECT_DOUBLE_EQ(Pymt("PYMT_PAYAMT"), 2.00);
    // Negative because nothing has been tendered against the deposit yet: the whole 2.00 is still
    // lacking.
    EXPECT_DOUBLE_EQ(Head("SALES_DEPCHANGE"), -2.00);
    EXPECT_EQ(screen->DepositRequired, Currency(2));
    EXPECT_EQ(Sale().DepositAmount, Currency(2));
    EXPECT_FALSE(Sale().tblSales.FieldByName("SALES_SUSPENDDATE")->IsNull());
    EXPECT_EQ(screen->AmountText, QStringLiteral("2.00")) << "the deposit is proposed";
}

TEST_F(DepositSuspendTest, ANewDepositTakesTheSplitLinkAfterTheStoredOnes) {
    StorePayment(1, 1);
    StorePayment(2, 2);
    EXPECT_EQ(Deposit(), QString()) << Messages().toStdString();
    EXPECT_EQ(Sale().SplitLink, 3);
    EXPECT_EQ(Pymt("PYMT_SPLINK"), 3);
}

// One limit case. The name becomes the test's suffix, so it may hold only characters that are
// valid in a test name.
struct OverCase {
    const char *name;
    double pastTheNet, depositBefore; // the deposit: what the net leaves, plus pastTheNet
    bool allowOver;
    bool accepted;
};

class DepositLimit : public DepositSuspendTest, public ::testing::WithParamInterface<OverCase> {};

TEST_P(DepositLimit, DepositUpToTheNetSale) {
    const OverCase &c = GetParam();
    const double net = Head("SALES_NETSALES");
    // Keeps the typed amount above 1.00 in each case, so that a case never ends in the refusal of
    // a zero or negative deposit instead of the limit check.
    ASSERT_GT(net, c.depositBefore + 1);
    // For example, a net of 5.00 with 2.00 deposited before and 0.01 past the net types 3.01,
    // which makes 5.01 in deposits against 5.00.
    view->typedDeposit = net - c.depositBefore + c.pastTheNet;
    ds->Settings.AllowOverTender = c.allowOver;
    // The earlier deposit exists only as this header total. No payment row is stored for it, so
    // the case tests the sum against the net and not the split link.
    Sale().tblSales.FieldByName("SALES_DEPAMT")->SetAsFloat(c.depositBefore);
    const QString result = Deposit();
    if (c.accepted) {
        EXPECT_EQ(result, QString()) << Messages().toStdString();
        // The typed amount comes from floating-point arithmetic, so it is compared with a
        // tolerance far below a cent.
        EXPECT_NEAR(Pymt("PYMT_PAYAMT"), view->typedDeposit, 1e-9);
        EXPECT_EQ(Status(), QStringLiteral("SP"));
    } else {
        // The trailing space is part of the expected message. This refusal is a raised error with
        // a text, unlike the silent abort after an invalid amount.
        EXPECT_EQ(result, QStringLiteral("Deposit Over Tender Not Allow "));
        // The sale and the screen are back where they were.
        EXPECT_EQ(Status(), QStringLiteral("NS"));
        EXPECT_FALSE(screen->DepositMode);
        EXPECT_EQ(Sale().SplitLink, 0);
        EXPECT_EQ(Sale().DepositAmount, Currency());
        EXPECT_EQ(screen->DepositRequired, Currency());
        EXPECT_TRUE(Sale().tblSales.FieldByName("SALES_SUSPENDDATE")->IsNull());
        EXPECT_NE(PymtText("PYMT_STATUS").trimmed(), QStringLiteral("SP")) << "the next tender is no deposit";
    }
}

// The limit is inclusive: a total equal to the net passes, and one cent more passes only with
// AllowOverTender set.
INSTANTIATE_TEST_SUITE_P(Tender, DepositLimit,
                         ::testing::Values(OverCase{"EqualToTheNet", 0, 0, false, true},
                                           OverCase{"OneCentPast", 0.01, 0, false, false},
                                           OverCase{"OneCentPastAllowed", 0.01, 0, true, true},
                                           OverCase{"WithEarlierDepositsUpToTheNet", 0, 2.00, false, true},
                                           OverCase{"WithEarlierDepositsOneCentPast", 0.01, 2.00, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct NoAmountCase {
    const char *name;
    double typed;
};

class NoDeposit : public DepositSuspendTest, public ::testing::WithParamInterface<NoAmountCase> {};

TEST_P(NoDeposit, ResetsTheScreenAndLeavesTheSaleOpen) {
    view->typedDeposit = GetParam().typed;
    EXPECT_EQ(Deposit(), QStringLiteral("abort"));
    // The cashier is told through a message first and the action then stops with the silent abort,
    // so the text is read from the script and not from the result.
    EXPECT_EQ(script.LastText(), QStringLiteral("Invalid Deposit Amount Enter !\r\n...System Reset..."));
    EXPECT_EQ(Status(), QStringLiteral("NS"));
    EXPECT_FALSE(screen->DepositMode);
    EXPECT_EQ(Sale().SplitLink, 0);
    EXPECT_DOUBLE_EQ(Head("SALES_DEPCHANGE"), 0);
}

// 0.004 is above zero as a double but is 0.00 in cents, so a plain test for a positive amount
// would let it through. The negative value stands for a cancelled form.
INSTANTIATE_TEST_SUITE_P(Tender, NoDeposit,
                         ::testing::Values(NoAmountCase{"Cancelled", -1}, NoAmountCase{"Zero", 0},
                                           NoAmountCase{"BelowHalfACent", 0.004}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DepositSuspendTest, NoDepositOnceThePaymentsCoverTheSale) {
    // A positive change means the payments already exceed the sale; a negative one, as in the
    // complete deposit test below, is an amount still due.
    Sale().tblSales.FieldByName("SALES_CHANGE")->SetAsFloat(1.00);
    EXPECT_EQ(Deposit(), QStringLiteral("abort"));
    EXPECT_EQ(script.LastText(), QStringLiteral("Deposit Not Allow !"));
    // The refusal has to come before the amount form is opened.
    EXPECT_EQ(view->amountAsked, 0);
}

TEST_F(DepositSuspendTest, DepositFromItsActionIsLoggedAndAsOneStepWithoutIt) {
    auto tov = [] {
        // The path is joined without a separator, so AppPath must end in one. A log that cannot be
        // opened reads as empty text, which satisfies the first check below but fails the second.
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The unlogged call has to run first, since an entry left by the logged one would still be in
    // the file. The second deposit then runs on a sale already suspended by the first, and is
    // expected to go through as well.
    EXPECT_EQ(Deposit(false), QString());
    EXPECT_FALSE(tov().contains(QStringLiteral("Login To Deposit"))) << "called by another routine";
    EXPECT_EQ(Deposit(true), QString());
    EXPECT_TRUE(tov().contains(QStringLiteral("Login To Deposit"))) << tov().toStdString();
}

// The cashier without DEPOST: refused unless a supervisor overrides; the
// handler asks for nothing before the right is given.
class DepositRight : public DepositSuspendTest {
protected:
    // Differs from the base fixture only in the missing DEPOST, so a refusal can be put down to
    // that right.
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO SUSPEN"); }
};

TEST_F(DepositRight, RefusedWithoutTheRightBeforeAnythingChanges) {
    AnswerOverrides(nullptr);
    EXPECT_EQ(Deposit(true), QStringLiteral("abort"));
    EXPECT_TRUE(script.Texts().contains(kRefused)) << Messages().toStdString();
    EXPECT_EQ(view->amountAsked, 0);
    EXPECT_EQ(Status(), QStringLiteral("NS"));
    EXPECT_FALSE(screen->DepositMode);
}

TEST_F(DepositRight, SupervisorOverrideLetsTheDepositThrough) {
    QString asked;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        // Keeps the code the override was asked for, to prove that the deposit right itself was
        // requested and not some other one.
        asked = code;
        supervisor = QStringLiteral("SUP01");
        return true;
    });
    EXPECT_EQ(Deposit(true), QString()) << Messages().toStdString();
    EXPECT_EQ(asked, QStringLiteral("DEPOST"));
    EXPECT_EQ(view->amountAsked, 1);
    EXPECT_EQ(Status(), QStringLiteral("SP"));
}

TEST_F(DepositSuspendTest, CancelledSuspendFormStillSuspendsWithTheRemarksItHad) {
    Sale().tblSales.FieldByName("SALES_REMARK1")->SetAsString(QStringLiteral("BEFORE"));
    // Read before the suspend, because afterwards the header on the screen belongs to the next
    // sale and the suspended one can be found only by this number.
    const int trans = int(Head("SALES_TRANSNO"));
    view->remarksOk = false;
    EXPECT_EQ(Run([&] { ds->Suspend(true); }), QString()) << Messages().toStdString();
    auto stored = [&](const char *f) {
        // A column name cannot be bound as a parameter, so it is put into the text; the
        // transaction number is bound.
        return Front(QStringLiteral("select %1 from POS_SALES where SALES_TRANSNO = ?").arg(QLatin1String(f)), {trans});
    };
    EXPECT_EQ(stored("SALES_STATUS").toString(), QStringLiteral("SP"));
    EXPECT_EQ(stored("SALES_REMARK1").toString().trimmed(), QStringLiteral("BEFORE"));
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(view->closed, std::vector<bool>{true});
    EXPECT_NE(int(Head("SALES_TRANSNO")), trans) << "the next sale is on the screen";
}

TEST_F(DepositSuspendTest, SuspendWithRemarksStoresThem) {
    const int trans = int(Head("SALES_TRANSNO"));
    EXPECT_EQ(Run([&] { ds->Suspend(true); }), QString()) << Messages().toStdString();
    EXPECT_EQ(Front(QStringLiteral("select SALES_REMARK1 from POS_SALES where SALES_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              QStringLiteral("TYPED"));
}

TEST_F(DepositSuspendTest, SuspendRefusedWithoutTheRightLeavesTheSaleOnTheScreen) {
    // Replaces the rights given at set-up, so SUSPEN is gone by the time the action checks it.
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI")};
    AnswerOverrides(nullptr);
    const int trans = int(Head("SALES_TRANSNO"));
    EXPECT_EQ(Run([&] { ds->Suspend(true); }), QStringLiteral("abort"));
    EXPECT_TRUE(script.Texts().contains(kRefused));
    EXPECT_TRUE(view->closed.empty()) << "the screen stays";
    EXPECT_EQ(int(Head("SALES_TRANSNO")), trans);
    EXPECT_EQ(Status(), QStringLiteral("NS"));
}

TEST_F(DepositSuspendTest, CompleteDepositOnANormalSaleIsRefused) {
    EXPECT_EQ(Run([&] { ds->CompleteDeposit(true); }), QStringLiteral("abort"));
    EXPECT_EQ(script.LastText(), QStringLiteral("Transaction not in suspend mode."));
    EXPECT_EQ(view->concluded, 0);
}

TEST_F(DepositSuspendTest, CompleteDepositWithAnAmountStillDueFails) {
    // The status is set by hand to get past the suspend-mode check that stops a normal sale, so
    // the amount due is what decides here.
    Sale().tblSales.FieldByName("SALES_STATUS")->SetAsString(QStringLiteral("SP"));
    Sale().tblSales.FieldByName("SALES_CHANGE")->SetAsFloat(-1.00);
    EXPECT_EQ(Run([&] { ds->CompleteDeposit(true); }), QStringLiteral("Incomplete Payment !"));
    Sale().tblSales.FieldByName("SALES_CHANGE")->SetAsFloat(0);
    EXPECT_EQ(Run([&] { ds->CompleteDeposit(true); }), QString());
    // The count covers both calls: the one with 1.00 still due raised its error without
    // concluding, and only the one with a change of 0 reached Conclude.
    EXPECT_EQ(view->concluded, 1);
}

// The deposit is tendered: paid in full it completes the deposit step (the
// sale stays suspended with the deposit as its paid part and is marked
// complete for recall); short of it a balance is left and the screen shows
// what the deposit still lacks, not the whole sale.
TEST_F(DepositSuspendTest, TenderingTheDepositCompletesTheDepositStep) {
    conclusion->Settings.CustCalculate = false;
    ASSERT_EQ(Deposit(), QString()) << Messages().toStdString();
    // Taken while the deposited sale is still on the screen, since the stored rows are looked up
    // by it after the conclusion.
    const int trans = Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger();

    ASSERT_TRUE(screen->SelectCaption(QStringLiteral("Cash")));
    screen->AmountText = QStringLiteral("1.50");
    // 1.50 against the deposit of 2.00 leaves 0.50 due, shown with a minus sign.
    EXPECT_EQ(conclusion->Run(), TConclusion::TResult::BalanceLeft) << Messages().toStdString();
    EXPECT_EQ(screen->BalanceText(), QStringLiteral("-0.50")) << "the deposit's balance";

    ASSERT_TRUE(screen->SelectCaption(QStringLiteral("Cash")));
    screen->AmountText = QStringLiteral("0.50");
    // 1.50 and 0.50 make up the 2.00, which completes the step although the sale's net is higher.
    EXPECT_EQ(conclusion->Run(), TConclusion::TResult::Completed) << Messages().toStdString();

    TDatabase &front = *TDatabase::FindByAlias(QStringLiteral("DBData"));
    const QVariantList key = {trans};
    EXPECT_EQ(front.SelectValue("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?", key).toString().trimmed(),
              QStringLiteral("SP"));
    EXPECT_EQ(
        front.SelectValue("select SALES_COMPLETE from POS_SALES where SALES_TRANSNO = ?", key).toString().trimmed(),
        QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(front.SelectValue("select SALES_DEPAMT from POS_SALES where SALES_TRANSNO = ?", key).toDouble(),
                     2.00);
    // Both tenders have to carry the deposit's split link 1, or the sum would fall short of 2.00.
    EXPECT_DOUBLE_EQ(
        front.SelectValue("select sum(PYMT_PAYAMT) from POS_PAYMENT where PYMT_TRANSNO = ? and PYMT_SPLINK = 1", key)
            .toDouble(),
        2.00);
}

} // namespace
