#pragma once
// A demo home with its databases connected, the counter S01/C01 chosen and
// the clock at 9 in the morning, for the login and rights tests.
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <memory>

class LoginFixture : public ::testing::Test {
protected:
    LoginFixture() {
        home = dir.File("home");
        MakeTestHome(home);
        su = std::make_unique<TSysUtil>(home);
        be = std::make_unique<TdmFBackEnd>();
        be->ConnectDatabases();
        TerminalInfo = TTerminalInfo{};
        TerminalInfo.Store = QStringLiteral("S01");
        TerminalInfo.Terminal = QStringLiteral("C01");
        su->StoreCode = QStringLiteral("S01");
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    ~LoginFixture() override {
        login.reset();
        be.reset();
        su.reset();
        TerminalInfo = TTerminalInfo{};
        UserRights.clear();
        UserStatusFilter.clear();
        Clock::Set(QDateTime());
    }
    // Runs a statement on the application database.
    void App(const QString &sql, const QVariantList &params = {}) { be->dbGavAppData.ExecSQL(sql, params); }
    void Sys(const QString &sql, const QVariantList &params = {}) { be->dbGavSysData.ExecSQL(sql, params); }
    // The login module, made after the test changed the tables.
    TdmSystemLogin &Module() {
        if (!login) login = std::make_unique<TdmSystemLogin>();
        return *login;
    }
    void At(int h, int m, int s = 0) { Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(h, m, s))); }

    TempDir dir;
    QString home;
    ui::ScriptedUi script;
    std::unique_ptr<TSysUtil> su;
    std::unique_ptr<TdmFBackEnd> be;
    std::unique_ptr<TdmSystemLogin> login;
};
