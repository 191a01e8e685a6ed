#pragma once
// A demo home with its databases connected, the counter S01/C01 chosen and
// the clock at 9 in the morning, for the login and rights tests.
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "demohome/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>
#include <memory>

class LoginFixture : public ::testing::Test {
protected:
    // The fixed counter and clock of these tests.
    static TillOptions Options() {
        TillOptions o;
        o.clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        return o;
    }
    explicit LoginFixture(TillOptions options = Options()) : till(InHome(std::move(options), home)) {}
    ~LoginFixture() override {
        login.reset();
        till.Close();
        SysSettings().Session.UserRights.clear();
        SysSettings().Session.UserStatusFilter.clear();
        Clock::Set(QDateTime()); // At() may have set it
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
    QString home = dir.File("home");
    ui::ScriptedUi script;
    TillHarness till;
    std::unique_ptr<TSysUtil> &su = till.su;
    std::unique_ptr<TdmFBackEnd> &be = till.be;
    std::unique_ptr<TdmSystemLogin> login;

private:
    static TillOptions InHome(TillOptions options, const QString &home) {
        options.home = home;
        return options;
    }
};
