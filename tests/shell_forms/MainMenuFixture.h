#pragma once
// A demo home with its settings loaded, for tests that start the main menu
// themselves (the menu connects the databases in its start-up). The menu
// gets the sales screen, the media screen and the till's devices as the
// program gives them.
#include "devices/forms/dlg_MediaScreen.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "app/ProgramForms.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"
#include "support/MenuFixture.h"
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
        SetMenuForms(&menuForms);
        SetMenuDevices(&menuDevices);
        // Fixed ticks: the shut-down window's pause moves them on instead of
        // holding every close of the menu up for two seconds.
        Clock::SetTicks(0);
    }
    ~MainMenuFixture() override {
        // A test's stop request ends with the test.
        ui::CancelStopRequest();
        menutest::EndMenuTest(su);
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

    // Notes whether the databases were open when the start-up said so.
    struct RecordingStartUp : IMenuStartUp {
        QList<bool> databasesOpen;
        void DatabasesOpen() override { databasesOpen << (dmFBackEnd && dmFBackEnd->Connected()); }
    };

    TempDir dir;
    QString home;
    std::unique_ptr<TSysUtil> su;
    ui::ScriptedUi script;
    RecordingStartUp startUp;
    // The program's start-up step, which gives the menu's forms the till.
    TTillStartUp tillStartUp;
    TProgramMenuForms menuForms{tillStartUp.till};
    TProgramMenuDevices menuDevices;
};
