// The cashier launchers: the clocker, e-payment gateway and walk-in programs
// are stubs that record their arguments; the rights of the guarded ones on
// each road; the shift order after the last closed shift.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "screen/CashierFunctions.h"
#include "shell/GenRoutines.h"
#include "support/TempDir.h"
#include "support/OverrideAnswers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

// Runs the cashier launchers against shell stubs in a temporary folder. A test writes a stub,
// enters its path in the settings under the launcher's key, calls the launcher and reads back the
// arguments that the stub stored next to itself. The setting must be written before the call.
// Tests of rights empty the session's rights first and, where a supervisor could be asked, script
// a refusal.
class CashierLaunchers : public ScreenLogicFixture {
protected:
    QString Rights() const override { return S("POS002\nTOUPRF"); }
    void SetUp() override {
        ScreenLogicFixture::SetUp();
        functions = std::make_unique<screen::TCashierFunctions>(*screen, dialogs);
    }
    void TearDown() override {
        // The launchers were built on the base fixture's screen, so they are released before the
        // base takes it down.
        functions.reset();
        ScreenLogicFixture::TearDown();
    }
    // A stub that writes its arguments, one a line, to <name>.args.
    QString Stub(const QString &name) {
        // The stub writes to <name>.args.tmp and renames it when done, so a test polling for
        // <name>.args can't read a half-written list.
        const QString path = dir.Write(name, (S("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") + dir.Path() + S("/") + name +
                                              S(".args.tmp\"\nmv \"") + dir.Path() + S("/") + name +
                                              S(".args.tmp\" \"") + dir.Path() + S("/") + name + S(".args\"\n"))
                                                 .toUtf8());
        // Without the execute bit the launcher could not start the file as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The arguments a detached stub wrote; waits for the file, as the
    // program runs on its own.
    QStringList ArgsOf(const QString &name, bool wait) {
        const QString file = dir.Path() + S("/") + name + S(".args");
        // With wait the file has 20 seconds to appear. Without it the deadline has expired from
        // the start, so the file must already be there.
        QDeadlineTimer deadline(wait ? 20000 : 0);
        while (!QFile::exists(file) && !deadline.hasExpired()) QThread::msleep(20);
        QFile f(file);
        // A marker, because an empty list is a valid result: a stub run without arguments writes
        // one bare newline, which the split below drops.
        if (!f.open(QIODevice::ReadOnly)) return {S("<not run>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Set(const QString &key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), key, value);
    }

    TempDir dir;
    std::unique_ptr<screen::TCashierFunctions> functions;
};

} // namespace

TEST_F(CashierLaunchers, ClockerGetsStoreCounterAndShiftWithoutRight) {
    // With no rights at all, a clocker that still starts shows that this road checks none.
    SysSettings().Session.UserRights = QStringList{};
    Set(screen::kClockerProgramKey, Stub(S("clocker")));
    functions->AttendanceClocker();
    EXPECT_EQ(ArgsOf(S("clocker"), true),
              (QStringList{S("-") + SysUtil->StoreCode, S("-") + SysUtil->CounterCode, S("-") + SysUtil->ShiftCode}));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(CashierLaunchers, EpayGatewayGetsTheDayTokenAndTheLogin) {
    Set(screen::kEpayGatewayProgramKey, Stub(S("epay")));
    // The gateway runs on its own, so true says only that it was started; the arguments have to be
    // waited for.
    EXPECT_TRUE(functions->EpayGateways(true));
    // The day's token read as a signed number, as every outside program
    // gets it (for 2026-12-14 the 32 bits have the top bit set).
    const QString token = S("-1920455674");
    // Each value gets a dash in front, and the token keeps its own minus sign, so the first
    // argument reads --1920455674.
    EXPECT_EQ(ArgsOf(S("epay"), true),
              (QStringList{S("-") + token, S("-") + SysUtil->StoreCode, S("-") + SysUtil->CounterCode,
                           S("-") + SysUtil->UserID, S("-") + SysUtil->ShiftCode}));
}

TEST_F(CashierLaunchers, EpayGatewayMissingIsIgnored) {
    // A path that leads nowhere gives false and no message, unlike the walk-in program, which
    // raises an error.
    Set(screen::kEpayGatewayProgramKey, dir.Path() + S("/none/Epay.exe"));
    EXPECT_FALSE(functions->EpayGateways(true));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(CashierLaunchers, WalkInProgramIsWaitedFor) {
    Set(screen::kWalkInProgramKey, Stub(S("walkin")));
    functions->CreateWalkInCustomer();
    // No wait here: a launcher that returned before the program ended could yield "<not run>"
    // instead of the empty list.
    EXPECT_EQ(ArgsOf(S("walkin"), false), QStringList{}); // written before the till went on
}

TEST_F(CashierLaunchers, WalkInWithoutProgramSaysWhichSettingToSet) {
    try {
        functions->CreateWalkInCustomer();
        FAIL() << "no message";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(screen::kWalkInProgramKey)) << e.Message().toStdString();
    }
    // The key is now set but names a missing file, which is a different message from the one for
    // an unset key above.
    Set(screen::kWalkInProgramKey, S("gone/walkin"));
    try {
        functions->CreateWalkInCustomer();
        FAIL() << "no message";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().endsWith(S(" Not Found !"))) << e.Message().toStdString();
    }
}

TEST_F(CashierLaunchers, WalkInProgramThatHangsIsStoppedAtItsTimeOut) {
    // exec puts sleep in the shell's place, so stopping the started process stops the sleep too
    // and leaves no child behind.
    const QString path = dir.Write(S("hang"), "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Set(screen::kWalkInProgramKey, path);
    Set(screen::kWalkInTimeoutKey, S("1"));
    EXPECT_THROW(functions->CreateWalkInCustomer(), EPosError);
}

// Each guarded launcher refused without its right (the supervisor refuses
// too) runs nothing; called by another routine it checks nothing.
TEST_F(CashierLaunchers, TopUpRefundAndCustomerDetailsAreRefusedWithoutTheirRights) {
    SysSettings().Session.UserRights = QStringList{};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    int picks = 0;
    // Counts how often the customer pick opens and answers as if cancelled. A refused launcher
    // must abort before this point, so the count stays 0 until the unchecked call makes it 1.
    dialogs.pickCustomer = [&picks]() -> std::optional<QString> {
        ++picks;
        return std::nullopt;
    };
    EXPECT_TRUE(Aborted([&] { functions->TopupRefund(true); }));
    EXPECT_TRUE(Aborted([&] { functions->CustomerDetails(true); }));
    EXPECT_EQ(picks, 0);
    EXPECT_FALSE(Aborted([&] { functions->CustomerDetails(false); }));
    EXPECT_EQ(picks, 1);
}

TEST_F(CashierLaunchers, TopUpRefundNeedsPrepaidInUse) {
    // The refusal must come as an error with its text, not as a silent abort.
    Set(S("CUSTOMER PAYMENT SELECTION"), S("3"));
    try {
        functions->TopupRefund(true);
        FAIL() << "no refusal";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Prepaid Not In Use !"));
    }
}

TEST_F(CashierLaunchers, SalesRemarkCancelledPutsTheRemarksBack) {
    TDataSet &h = till->sale->tblSales;
    EnsureEdit(h);
    h.FieldByName(S("SALES_REMARK1"))->SetAsString(S("before"));
    // The dialog writes straight into the header and then reports a cancel, so SalesRemark has to
    // restore the earlier text itself: "typed" goes back to "before". The second dialog returns
    // true and its text stays.
    dialogs.editSalesRemark = [&h] {
        h.FieldByName(S("SALES_REMARK1"))->SetAsString(S("typed"));
        return false;
    };
    functions->SalesRemark(true);
    EXPECT_EQ(h.FieldByName(S("SALES_REMARK1"))->AsString(), S("before"));
    dialogs.editSalesRemark = [&h] {
        h.FieldByName(S("SALES_REMARK1"))->SetAsString(S("typed"));
        return true;
    };
    functions->SalesRemark(true);
    EXPECT_EQ(h.FieldByName(S("SALES_REMARK1"))->AsString(), S("typed"));
}

// The next shift in the list follows the closed one, but the last stays: after 3 comes 3 again. A
// closed shift that is empty or not in the list, such as 9, gives the first, and an empty list
// gives an empty string.
TEST(ShiftAfterClosed, RunsInOrderAfterTheLastClosed) {
    const QStringList shifts{S("1"), S("2"), S("3")};
    EXPECT_EQ(screen::ShiftAfterClosed(shifts, S("1")), S("2"));
    EXPECT_EQ(screen::ShiftAfterClosed(shifts, S("3")), S("3"));
    EXPECT_EQ(screen::ShiftAfterClosed(shifts, S("")), S("1"));
    EXPECT_EQ(screen::ShiftAfterClosed(shifts, S("9")), S("1"));
    EXPECT_EQ(screen::ShiftAfterClosed({}, S("1")), QString());
}
