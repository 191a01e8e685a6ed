// "Tax Exempt 1" of the sales screen on the demo till (tax 1 added on top):
// the line the cashier stands on is exempted and no other, an empty sale is
// marked for the lines to come. And the BIR SC and PWD actions in the order
// the cashier meets them: the either-or refusal and the question come
// before the function-use entry and the right, so a refused or declined
// action leaves no trace in the logs and asks no supervisor.
#include "platform/Latin1.h"
#include "support/LineDiscFixture.h"

#include "screen/ItemFunctions.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/OverrideAnswers.h"

#include <QDirIterator>
#include <QFile>

#include <ostream>

namespace {

class TaxExempt1 : public LineDiscFixture {
protected:
    // Tax 1 of the line: exempted (flag 8) and its taxable amount.
    bool Exempt() { return LineText("SDTL_TAX1STATUS").mid(7, 1) == S("1"); }
    double Taxable() { return LineNum("SDTL_TAXABLEAMT1"); }
};

} // namespace

TEST_F(TaxExempt1, ExemptsTheCurrentLineOnly) {
    ASSERT_EQ(TdmFCustomer::TaxMode, 1);
    Ring(kWaterCode);
    Ring(kCoffeeCode);
    GoToLine(1);
    ASSERT_FALSE(Exempt());
    ASSERT_GT(Taxable(), 0);

    // The first line, not the last one rung up.
    screen::TaxExempt(*screen, 1, true);
    GoToLine(1);
    EXPECT_TRUE(Exempt()) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Taxable(), 0);
    GoToLine(2);
    EXPECT_FALSE(Exempt());
    EXPECT_GT(Taxable(), 0);
    EXPECT_EQ(Sale().TaxExemptAction, 0) << "a sale with lines is not marked";

    // Then the second.
    screen::TaxExempt(*screen, 1, true);
    GoToLine(2);
    EXPECT_TRUE(Exempt());
    EXPECT_DOUBLE_EQ(Taxable(), 0);
    EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
}

TEST_F(TaxExempt1, OnAnEmptySaleMarksTheLinesToCome) {
    ASSERT_TRUE(Lines().IsEmpty());
    screen::TaxExempt(*screen, 1, true);
    EXPECT_EQ(Sale().TaxExemptAction, 1);

    Ring(kWaterCode);
    EXPECT_TRUE(Exempt()) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Taxable(), 0);
}

TEST_F(TaxExempt1, WithoutTheRightNothingIsExempted) {
    Ring(kWaterCode);
    SysSettings().Session.UserRights = QStringList{S("DISPER")};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { screen::TaxExempt(*screen, 1, true); }));
    EXPECT_FALSE(Exempt());
    EXPECT_GT(Taxable(), 0);
}

// ---------------------------------------------------------------- BIR SC and PWD

namespace {

struct BirOrderCase {
    const char *name;
    bool seniorCitizen;    // the SC action, else the PWD action
    const char *lineHolds; // SDTL_DISCTYPE already on the sale's line
    bool answerYes;        // the answer to the action's question
    const char *message;   // the first message shown
    bool entered;          // the function-use entry written and the right asked for
};
void PrintTo(const BirOrderCase &c, std::ostream *os) { *os << c.name; }

class BirOrder : public LineDiscFixture, public ::testing::WithParamInterface<BirOrderCase> {
protected:
    void SetUp() override {
        LineDiscFixture::SetUp();
        Keep(SysSettings().Devices.EnableTOVLog);
        Keep(SysSettings().Devices.TOVLogFileName);
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = S("Log/TOV.txt");
        Sale().Settings.EnableBir = true;
        screen->Settings.AllowEitherOscaOrPwdDiscount = true;
    }
    QString Tov() {
        QFile f(SysSettings().Paths.AppPath + S("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString AuditRoll() {
        QString all;
        QDirIterator it(SysSettings().Paths.AppPath + S("Log/RCPT"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
        }
        return all;
    }
};

} // namespace

TEST_P(BirOrder, RefusalAndQuestionComeBeforeTheEntryAndTheRight) {
    const BirOrderCase &c = GetParam();
    RingAt(kWaterCode, 10.00);
    if (*c.lineHolds) SetLine({{"SDTL_DISCTYPE", S(c.lineHolds)}});
    // The cashier lacks the right: asking for it would open the override,
    // which the supervisor refuses.
    SysSettings().Session.UserRights.clear();
    int asked = 0;
    AnswerOverrides([&](const QString &, const QString &, QString &) {
        ++asked;
        return false;
    });
    if (!c.answerYes) script.QueueButton(ui::mbNo);
    const int rowsBefore = int(ActivityRows().size());

    const bool aborted = Aborted([&] {
        if (c.seniorCitizen)
            disc->BirSCDisc(true);
        else
            disc->BirPWDDisc(true);
    });

    ASSERT_FALSE(script.Texts().isEmpty());
    EXPECT_EQ(script.Texts().first(), S(c.message)) << Messages().toStdString();
    const QString entry = S("Login To ") + (c.seniorCitizen ? S("BIR SC Disc(%)") : S("BIR PWD Disc(%)"));
    EXPECT_EQ(Tov().contains(entry), c.entered) << Tov().toStdString();
    EXPECT_EQ(AuditRoll().contains(entry), c.entered);
    EXPECT_EQ(asked, c.entered ? 1 : 0);
    EXPECT_EQ(aborted, c.entered) << "only the refused right aborts";
    EXPECT_EQ(int(ActivityRows().size()), rowsBefore) << "no permission given";
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), S(c.lineHolds));
    EXPECT_FALSE(disc->DiscModeSC || disc->DiscModePWD || disc->DiscModeSpecial);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BirOrder,
    ::testing::Values(
        BirOrderCase{"ScRefusedAfterPwd", true, "PP", true, "Discount already given to PWD !", false},
        BirOrderCase{"PwdRefusedAfterSc", false, "CP", true, "Discount already given to Senior Citizen !", false},
        BirOrderCase{"ScAnsweredNo", true, "", false, "Discount given to Senior Citizen ?", false},
        BirOrderCase{"PwdAnsweredNo", false, "", false, "Discount given to PWD (Persons with Disability) ?", false},
        // Yes: only now the entry and the right.
        BirOrderCase{"ScAnsweredYes", true, "", true, "Discount given to Senior Citizen ?", true},
        BirOrderCase{"PwdAnsweredYes", false, "", true, "Discount given to PWD (Persons with Disability) ?", true}),
    [](const auto &info) { return CaseName({S(info.param.name)}); });
