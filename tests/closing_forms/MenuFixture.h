#pragma once
// The main menu's closing tests: a test home with its settings object, the
// menu's forms as the program gives them (the till's modules handed over once
// the databases are open), and a way to act on the modal window a menu
// action brings up.
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "app/ProgramForms.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace closingforms {

// Waits for a modal window of that kind to show, then does what the test
// says with it.
template <typename Form>
void WithModal(std::function<void(Form &)> act) {
    QTimer::singleShot(10, [act] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (!form) {
            WithModal<Form>(act);
            return;
        }
        act(*form);
    });
}

class MenuHomeTest : public ::testing::Test {
protected:
    MenuHomeTest() {
        home = dir.File("home");
        MakeTestHome(home);
        su = std::make_unique<TSysUtil>(home);
        SetMenuForms(&menuForms);
        // The check of an unproper shut-down is not what these tests are about.
        Kelv().WriteString("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "0");
        // Fixed ticks: the shut-down window's pause moves them on instead of
        // holding every close of the menu up for two seconds.
        Clock::SetTicks(0);
    }
    ~MenuHomeTest() override {
        Clock::SetTicks(-1);
        SetMenuForms(nullptr);
        delete dmFBackEnd;
        su.reset();
        SysSettings().Session.UserRights.clear();
        SysSettings().Session.TerminalInfo = TTerminalInfo{};
    }
    TIniFile Kelv() { return TIniFile(QDir(home).filePath("Kelv.ini")); }
    QString Tov() {
        QFile f(QDir(home).filePath("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TempDir dir;
    QString home;
    std::unique_ptr<TSysUtil> su;
    ui::ScriptedUi script;
    // As the program does: the till's modules go to the menu's forms once
    // the databases are open.
    TTillStartUp startUp;
    TProgramMenuForms menuForms{startUp.till};
};

} // namespace closingforms
