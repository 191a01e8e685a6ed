#pragma once
// A demo home with its settings loaded, for tests that start the main menu
// themselves (the menu connects the databases in its start-up).
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class MainMenuFixture : public ::testing::Test {
protected:
    MainMenuFixture() {
        home = dir.File("home");
        MakeTestHome(home);
        su = std::make_unique<TSysUtil>(home);
    }
    ~MainMenuFixture() override {
        delete dmFBackEnd;
        su.reset();
        SysSettings().Session.UserRights.clear();
        SysSettings().Session.TerminalInfo = TTerminalInfo{};
    }
    QString Kelv(const char *section, const char *key) {
        return TIniFile(QDir(home).filePath("Kelv.ini")).ReadString(section, key, "");
    }
    // The mark an orderly close sets back to "0".
    QString Flag() { return Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"); }
    QString Tov() {
        QFile f(QDir(home).filePath("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TempDir dir;
    QString home;
    std::unique_ptr<TSysUtil> su;
    ui::ScriptedUi script;
};
