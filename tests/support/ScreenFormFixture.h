#pragma once
// The real sales screen on the demo till, shown offscreen, with the keys a
// cashier presses and the answers to the dialogs its functions open.
//
// A test fixture derives from ScreenFormFixture and overrides what it sets
// before the screen is made: Rights(), PrepareHome() (Kelv.ini before the
// till reads it), BeforeForm() (settings, database rows and globals once the
// till is up) and FormMade() (the modules' settings the screen read, before
// it shows). A fixture whose tests each change such things themselves
// returns false from FormAtSetUp() and calls MakeForm() in the test.
#include "devices/PoleDisplay.h"
#include "devices/dm_DeviceMgR.h"
#include "support/ScreenLogicFixture.h"
#include "screen/forms/frm_KELV.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Answers the next modal dialog of type T that opens while the test runs the
// function that opens it. The steps run on that dialog one a tick (20 ms),
// each from the dialog's own event loop, so that what one step starts (a
// check on OK, a focus change) has happened before the next. A dialog of the
// type still open a little after the last step, any later one of the type,
// and a modal window of another type left open for seconds are closed
// (closedLeftOver tells), so that no test can hang on a dialog. A dialog
// that never opens leaves the steps unused.
template <typename T>
class ModalAnswer {
public:
    using Step = std::function<void(T &)>;

    // Closes whatever dialog of the type opens.
    ModalAnswer() : ModalAnswer(std::vector<Step>{}) {}
    explicit ModalAnswer(Step answer) : ModalAnswer(std::vector<Step>{std::move(answer)}) {}
    explicit ModalAnswer(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    bool Ran() const { return shown > 0; }

    int shown = 0;               // dialogs of the type that opened
    bool closedLeftOver = false; // one was still open after its steps

private:
    static constexpr int kGraceTicks = 20;   // after the last step
    static constexpr int kOtherTicks = 250;  // a modal window of another type
    static constexpr int kActiveTicks = 100; // for the dialog to become active

    void Tick() {
        QWidget *active = QApplication::activeModalWidget();
        T *dlg = qobject_cast<T *>(active);
        if (!dlg) {
            WatchOther(active);
            return;
        }
        if (dlg != m_dialog) {
            m_dialog = dlg;
            m_wait = 0;
            if (++shown > 1) m_step = m_steps.size(); // only the first is answered
        }
        if (m_step < m_steps.size()) {
            // Keys reach a window's shortcuts only once it is the active
            // window, which on a loaded machine can follow the show by a while.
            if (!dlg->isActiveWindow() && ++m_activeWait <= kActiveTicks) return;
            m_activeWait = 0;
            m_steps[m_step++](*dlg);
            return;
        }
        if (++m_wait > kGraceTicks) {
            m_wait = 0;
            closedLeftOver = true;
            Close(dlg);
        }
    }
    void WatchOther(QWidget *active) {
        if (!active || active != m_other) {
            m_other = active;
            m_otherWait = 0;
            return;
        }
        if (++m_otherWait > kOtherTicks) {
            m_otherWait = 0;
            closedLeftOver = true;
            Close(active);
        }
    }
    static void Close(QWidget *w) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    }

    std::vector<Step> m_steps;
    size_t m_step = 0;
    int m_wait = 0;
    QPointer<T> m_dialog;
    QPointer<QWidget> m_other;
    int m_otherWait = 0;
    int m_activeWait = 0;
    QTimer m_timer;
};

// The login the screen asks for, answered by the test's function (no login
// without one).
class TTestScreenLogin : public IScreenLogin {
public:
    std::function<bool()> answer;
    bool AskLogin() override { return answer && answer(); }
};

class ScreenFormFixture : public DemoTill {
protected:
    void SetUp() override {
        DemoTill::SetUp();
        BeforeForm();
        if (FormAtSetUp()) MakeForm();
    }
    void TearDown() override {
        form.reset();
        DemoTill::TearDown();
    }

    QString Rights() const override { return QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND"); }
    // The till is up, the screen not made yet: Kelv.ini through KelvIniFile,
    // rows of the databases, globals (Keep them).
    virtual void BeforeForm() {}
    // The screen is made and has read its settings; it shows after this.
    virtual void FormMade() {}
    virtual bool FormAtSetUp() const { return true; }
    // The touch layout instead of the keyboard one.
    virtual bool Touch() const { return false; }

    void MakeForm() {
        form = std::make_unique<TFrmKELV>(nullptr, Touch());
        FormMade();
        form->show();
        QApplication::processEvents();
    }

    // The customer display on, as the main menu prepares it: what it shows
    // goes to pole.txt of the home (20 characters a line, no initial
    // string), which Pole() reads.
    void PoleToFile() {
        auto devicesModule = std::make_shared<TdmDeviceMgR>();
        AtEnd([devicesModule]() mutable { devicesModule.reset(); });
        SysSettings().Devices.EnableCustomerDisplay = true;
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("HARDWARE SETTING"), QStringLiteral("Display Port"),
                                                     QStringLiteral("pole.txt"));
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("HARDWARE SETTING"),
                                                     QStringLiteral("INITIAL DISPLAY"), QStringLiteral("0"));
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("DISPLAY LENGTH"), QStringLiteral("20"));
        devices::PrepareCustomerDisplay();
    }
    // The cashier's drawer 1 kicked into drawer1.txt of the home.
    void DrawerToFile() {
        SysSettings().Devices.KickDrawer = true;
        SysUtil->UserDrawer = QStringLiteral("1");
        const QString hw = QStringLiteral("HARDWARE SETTING");
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("KickDrawer"), QStringLiteral("1"));
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("USE_DRAWER1"), QStringLiteral("1"));
        SysSettings().Paths.KelvIniFile->WriteString(hw, QStringLiteral("PORT_DRAWER1"), QStringLiteral("drawer1.txt"));
        QFile::remove(SysSettings().Paths.AppPath + QStringLiteral("drawer1.txt"));
    }
    QByteArray Drawer() const {
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("drawer1.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The receipt printer on, claimed before each print, at a port whose
    // folder is missing: every print asks Retry or Abort.
    void PrinterInAMissingFolder() {
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.ClaimPortBeforePrinting);
        Keep(SysSettings().Devices.PrinterPort);
        SysSettings().Devices.DirectToPrinter = true;
        SysSettings().Devices.ClaimPortBeforePrinting = true;
        SysSettings().Devices.PrinterPort = SysSettings().Paths.AppPath + QStringLiteral("no such folder/printer.prn");
    }
    QString Pole() const {
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("pole.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Typed by a person: a key at a time, slower than any scanner.
    void Type(const QString &text) {
        QTest::keyClicks(form->EntryField(), text, Qt::NoModifier, 40);
        QTest::qWait(40);
        QTest::keyClick(form->EntryField(), Qt::Key_Return);
        Settle();
    }
    // Scanned: the whole code and its Enter in one burst.
    void Scan(const QString &code) {
        QTest::keyClicks(form->EntryField(), code);
        QTest::keyClick(form->EntryField(), Qt::Key_Return);
        Settle();
    }
    void Settle() {
        QTest::qWait(50);
        QApplication::processEvents();
    }

    TDataSet &Lines() { return form->Sale().TblSalesDtl; }
    TDataSet &Header() { return form->Sale().tblSales; }
    // The logins the screen asks for are answered by `answer` from now on.
    void AnswerLogins(std::function<bool()> answer) {
        testLogin.answer = std::move(answer);
        form->UseLogin(&testLogin);
    }

    TTestScreenLogin testLogin;
    std::unique_ptr<TFrmKELV> form;
};
