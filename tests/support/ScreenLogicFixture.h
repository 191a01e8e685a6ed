#pragma once
// The demo till the sales-screen tests start from, and the sales screen's
// logic on it without its widgets.
//
// DemoTill: the demo home's cashier C01 on a fixed clock (2026-12-14 10:00),
// the message boxes scripted, the cashier's rights set, and the globals a
// test changes (Keep) put back when it ends.
//
// ScreenLogicFixture: the sale module started and a TSalesScreen over it
// whose code field is the string `entry`; Enter() types into it and presses
// Enter. Its widgets are a TTestScreenView, which keeps what the screen
// showed; its promotions answer "no promotion" unless the test hands others
// (Promotions()). The dialogs the screen's functions ask (`dialogs`) are
// cancelled unless the test answers them.
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/RightsCheck.h"
#include "support/OverrideAnswers.h"
#include "shell/u_SysUtil.h"
#include "support/ScreenDialogDoubles.h"
#include "support/TillHarness.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class DemoTill : public ::testing::Test {
protected:
    void SetUp() override {
        // The till's settings set these too: kept before it is made.
        Keep(SysSettings().Session.UserRights);
        KeepOverrides();
        Keep(SysSettings().Devices.EnableCustomerDisplay);
        Keep(SysSettings().Devices.DisplayPort);
        Keep(SysSettings().Receipt.Receipt80Column);
        TillOptions options;
        options.clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        options.prepareHome = [this](const QString &home) { PrepareHome(home); };
        till = std::make_unique<TillHarness>(options.DemoCashier());
        SysSettings().Session.UserRights = QStringList{Rights()};
    }
    void TearDown() override {
        till.reset();
        for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) (*it)();
        m_restore.clear();
        Approval = TApprovalState{};
    }

    // ---- what a test sets before anything is made

    // The cashier's rights, one text of function codes.
    virtual QString Rights() const = 0;
    // Runs on the new home before anything reads it: Kelv.ini written with
    // TIniFile, files put in place.
    virtual void PrepareHome(const QString & /*home*/) {}

    // Runs when the test ends, after the till has closed; the latest first.
    void AtEnd(std::function<void()> undo) { m_restore.push_back(std::move(undo)); }
    // Puts the global back as it is now when the test ends. Only for what
    // outlives the till: a member of an object the till owns (SysUtil's)
    // would be written after it was freed.
    template <typename T>
    void Keep(T &global) {
        AtEnd([&global, value = global] { global = value; });
    }
    // Puts the supervisor override dialog and the tests' answer back as they
    // are now when the test ends.
    void KeepOverrides() {
        AtEnd([dialog = &OverrideDialog(), answer = TestOverrides().Answer] {
            TestOverrides().Answer = answer;
            InstallOverrideDialog(*dialog);
        });
    }

    // ---- reading and changing the databases

    QVariant Front(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("DBData"))->SelectValue(sql, params);
    }
    void App(const QString &sql, const QVariantList &params = {}) {
        TDatabase::FindByAlias(QStringLiteral("dbGavApp"))->ExecSQL(sql, params);
    }
    QVariant AppValue(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavApp"))->SelectValue(sql, params);
    }
    void Stock(const QString &sql, const QVariantList &params = {}) {
        TDatabase::FindByAlias(QStringLiteral("dbGavStk"))->ExecSQL(sql, params);
    }

    // Every message shown so far, for the failure texts of assertions.
    QString Messages() const { return script.Texts().join(QStringLiteral(" | ")); }
    // The TOV log of the home, as written so far.
    static QString Tov() {
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;

private:
    std::vector<std::function<void()>> m_restore;
};

// The sales screen's widgets in a test: the code field is a string, and the
// display lines, status texts and progress texts are kept in their order.
class TTestScreenView : public screen::TNullSalesScreenView {
public:
    explicit TTestScreenView(QString &entry) : m_entry(entry) {}
    QString EntryText() const override { return m_entry; }
    void SetEntryText(const QString &text) override { m_entry = text; }
    void ShowDisplayLines(const screen::TDisplayLines &lines) override { displayLines.push_back(lines); }
    void ShowStatus(const QString &text) override { statusTexts << text; }
    void ShowProgress(const QString &text) override { progressTexts << text; }
    void ShowShift(const QString &label) override { shiftLabels << label; }
    void SetActionsBlocked(bool blocked) override {
        blockedLog << blocked;
        if (onBlocked) onBlocked(blocked);
    }
    void SetLineDisplay(bool on) override {
        lineDisplayLog << on;
        if (onLineDisplay) onLineDisplay(on);
    }
    QString BusyLabelText() const override { return busyLabel; }

    std::vector<screen::TDisplayLines> displayLines;
    QStringList statusTexts, progressTexts, shiftLabels;
    // The action-list block and the line display, each switch in order.
    QList<bool> blockedLog, lineDisplayLog;
    // Told of each switch as it happens, when a test puts them in.
    std::function<void(bool)> onBlocked, onLineDisplay;
    QString busyLabel;

private:
    QString &m_entry;
};

// No promotion, and the discount board's refreshes counted.
class TTestScreenPromotions : public screen::TNullSalesScreenPromotions {
public:
    void RefreshDiscBoard() override { ++boardRefreshes; }
    int boardRefreshes = 0;
};

class ScreenLogicFixture : public DemoTill {
protected:
    void SetUp() override {
        DemoTill::SetUp();
        till->CreateSale();
        till->StartSale();
        ChangeSettings();
        MakeScreen();
    }
    void TearDown() override {
        screen.reset();
        DemoTill::TearDown();
    }

    // Changes `settings` before the screen is made from them.
    virtual void ChangeSettings() {}

    // A new screen on the sale with the settings as they are now.
    void MakeScreen() {
        screen.reset();
        screen = std::make_unique<screen::TSalesScreen>(*till->sale, settings, view, Promotions());
    }
    // The promotions the screen is made with.
    virtual screen::ISalesScreenPromotions &Promotions() { return promotions; }
    // The text in the code field, then Enter.
    void Enter(const QString &text) {
        entry = text;
        screen->ProcessCodeEntry();
    }
    TDataSet &Lines() { return till->sale->TblSalesDtl; }
    // True when the function ended in a silent abort.
    static bool Aborted(const std::function<void()> &run) {
        try {
            run();
        } catch (const EAbort &) {
            return true;
        }
        return false;
    }

    TSalesScreenSettings settings;
    QString entry;
    TTestScreenView view{entry};
    TTestScreenPromotions promotions;
    TTestScreenDialogs dialogs;
    std::unique_ptr<screen::TSalesScreen> screen;
};
