#pragma once
// The main menu's tests of the screens it opens: a test home with its
// settings object, the menu's forms as the program gives them (the till's
// modules handed over once the databases are open) or standing in for them,
// the till's devices as the program gives them, and a way to act on the
// modal window a menu action brings up.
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
#include "support/WithModal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace menutest {

using formtest::WithModal;

// The menu's forms with every screen standing in, opening nothing; a test
// overrides what it notes.
struct TNullMenuForms : IMenuForms {
    void RunSalesScreen(QWidget *, bool) override {}
    void SwitchMediaScreen(bool) override {}
    bool RunDayEnd(QWidget *, bool, bool, const QDate &) override { return false; }
    bool RunEndOfShift(QWidget *) override { return false; }
    void SendMailOut(QWidget *) override {}
    void RunCrmUpload(QWidget *) override {}
    void RunCrmDownload(QWidget *) override {}
    void RunStockDocument(QWidget *, QChar) override {}
    void RunStockOrder(QWidget *, QChar) override {}
    bool RunPosSetup(QWidget *) override { return false; }
    void RunPosTool(QWidget *, int, const QString &) override {}
};

// Ends a test of the main menu: the machine's clock back, the menu without
// forms and devices, the back end and the settings object closed, and the session's
// rights and counter cleared.
void EndMenuTest(std::unique_ptr<TSysUtil> &su);

class MenuHomeTest : public ::testing::Test {
protected:
    MenuHomeTest();
    ~MenuHomeTest() override;
    // The command line of a login to the menu (shift S1).
    static TCommandLine LoginOf(const char *user, const char *password) {
        return TCommandLine{true, "S01", "x", user, password, "S1", "POSLGI"};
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
    TProgramMenuDevices menuDevices;
};

} // namespace menutest
