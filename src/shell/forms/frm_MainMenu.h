#pragma once
// The main menu: the program's window between the screens. Every function of
// the counter is a menu item with its key, a keyboard tile and a touch tile,
// shown by the cashier's rights.
#include "shell/MainMenuLogic.h"
#include "shell/forms/LoginForms.h"

#include <QDate>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

// What the program does at the steps of the menu's start-up.
class IMenuStartUp {
public:
    virtual ~IMenuStartUp() = default;
    // The databases are open (the program puts its stop handler back in
    // front of the database engine's).
    virtual void DatabasesOpen() = 0;
};

// Nothing at any step.
class TNullMenuStartUp : public IMenuStartUp {
public:
    void DatabasesOpen() override {}
};

// The forms above the menu that it opens. The program gives them when it is
// put together, before it makes the menu; a menu made without them refuses
// to be made.
class IMenuForms {
public:
    virtual ~IMenuForms() = default;
    // Opens the sales screen over the menu, touch or keyboard layout, and
    // returns when it closes.
    virtual void RunSalesScreen(QWidget *menu, bool touchLayout) = 0;
    // Shows (true) or closes (false) the second screen of the customer display.
    virtual void SwitchMediaScreen(bool on) = 0;
    // Opens the day-end screen over the menu and returns whether the day was
    // closed. automatic: the day end that follows the last shift of the day,
    // which the screen starts by itself for closeDate and prints only with
    // print; otherwise the cashier's, for today, printed.
    virtual bool RunDayEnd(QWidget *menu, bool automatic, bool print, const QDate &closeDate) = 0;
    // Opens the end-of-shift screen over the menu and returns whether a
    // shift was closed.
    virtual bool RunEndOfShift(QWidget *menu) = 0;
    // The scheduled e-mail: sends the report files waiting in the mail-out
    // folder, showing its progress over the menu; what could not go is told
    // and stays for the next time.
    virtual void SendMailOut(QWidget *menu) = 0;
    // The CRM wizards over the menu: the member-sales upload and the member
    // download; each returns when it closes.
    virtual void RunCrmUpload(QWidget *menu) = 0;
    virtual void RunCrmDownload(QWidget *menu) = 0;
    // Opens the stock document screen of the type over the menu ("R"
    // receiving, "E" return outward, "A" adjustment) and returns when it
    // closes.
    virtual void RunStockDocument(QWidget *menu, QChar type) = 0;
    // Opens the stock order ("I") or stock transfer request ("F") screen
    // over the menu and returns when it closes.
    virtual void RunStockOrder(QWidget *menu, QChar code) = 0;
    // Opens the POS setup over the menu and returns whether it was
    // confirmed (its OK saved the settings).
    virtual bool RunPosSetup(QWidget *menu) = 0;
    // Opens a POS tool over the menu: item 1 to 7 of the "POS Tools" menu
    // (caption: the item's own, which the tool shows), or 0 for the touch
    // tools menu that offers them all. Returns when it closes.
    virtual void RunPosTool(QWidget *menu, int item, const QString &caption) = 0;
};
// The forms stay with the caller for the whole run; none (nullptr) until
// the program is put together.
void SetMenuForms(IMenuForms *forms);

// The till's devices the menu works itself: the customer display it makes
// ready, the second screen it switches on at its first showing when its
// settings ask for it, the drawer it opens after the cashier's day end, and
// the device ports it lets go. The program gives them with the forms; a menu
// made without them refuses to be made.
class IMenuDevices {
public:
    virtual ~IMenuDevices() = default;
    // The second screen's settings switch it on when the menu first shows.
    virtual bool MediaScreenAutoStart() = 0;
    // Makes the customer display ready for the counter (the device module,
    // when it has to be made, owned by owner) and gives the message it shows
    // once the counter closes. Raises nothing.
    virtual QString PrepareCustomerDisplay(QObject *owner) = 0;
    // Opens the cashier's cash drawer.
    virtual void KickCashDrawer() = 0;
    // Closes the device ports and frees their module: before the POS setup,
    // which opens the ports itself, and at the end of the program.
    virtual void ReleaseDevices() = 0;
};
// The devices stay with the caller for the whole run; none (nullptr) until
// the program is put together.
void SetMenuDevices(IMenuDevices *devices);
// The devices given; raises std::logic_error while there are none.
IMenuDevices &MenuDevices();

class TfrmMainMenu : public QMainWindow {
    Q_OBJECT
public:
    // The start-up steps stay with the caller and outlive the menu.
    TfrmMainMenu(const TCommandLine &commandLine, IMenuStartUp &startUp);
    ~TfrmMainMenu() override;

    // The start-up of the counter. False when the program must end; the exit
    // code to end with is in *exitCode. A start-up that ends after the
    // databases were opened closes them in order (the counter is not left
    // marked in use).
    bool FormCreate(int *exitCode);
    // The first showing: customer display, "Program [START]".
    void FormShow();

    void ApplyMenuRights();
    bool RunLogin(bool relogin);
    void ShowTerminalInfo();
    void InitCustomerDisplay();
    void ArrangeMenuPanels();

    // The functions, callable without a sender (the command-line runs do).
    void PointOfSales();
    void SalesReporting();
    // True when the day was closed.
    bool DayEndClosing();
    // True when a shift was closed.
    bool EosClosing();
    // After the end-of-shift screen closed a shift (ShiftClosed): when the
    // shift closed is the day's last one and the settings ask for it, the day
    // end follows by itself for the business date (or the next day past the
    // cut-off). True when it ran.
    bool AutoDayEndAfterShift();
    void SwitchUser();
    // True when the setup was confirmed.
    bool PosSetup();
    // A POS tool (item 1 to 7), or the touch tools menu (0).
    void RunPosTool(int item, const QString &caption);
    void SelectCounter();
    void SystemQuit();

    // A stop request (the system shutting down, the shop's IT ending the
    // program): the dialogs open over the menu are closed, innermost first,
    // each as its Cancel would and each only from its own loop, once the
    // code that runs inside it has returned; then the program ends in
    // order, as System Quit does, overriding the hold of the scheduled
    // e-mail. During the start-up it ends the start-up likewise.
    void RequestStop();
    bool StopRequested() const { return m_stopRequested; }
    // The event loop level at which the menu waits for the cashier: where
    // the start-up left it, and the program's main loop once that runs. A
    // stop closes the menu only from there, when nothing opened over the
    // menu is still on the stack. -1 until the start-up has succeeded.
    int MenuLoopLevel = -1;

    bool TouchScreenMode = false;
    bool CommandLineMode = false;
    bool NewSalesDisc = false;
    QDate BusinessDate;
    QString CounterCloseMessage;
    double CounterPointAmount = 0, CounterPoints = 0;
    bool ShiftClosed = false;
    QStringList ShutDownMemo; // lines of the last shut-down

    // Test access to the widgets.
    QPushButton *KeyboardTile(TMenuFunction f) const;
    QPushButton *TouchTile(TMenuFunction f) const;
    QAction *MenuAction(TMenuFunction f) const;
    QLabel *WelcomeLabel() const { return m_welcome; }
    QLabel *LastLoginLabel() const { return m_lastLogin; }
    QCheckBox *SendEmailBox() const { return m_sendEmail; }
    // The counter selection the start-up and Select Counter show.
    ICounterSelection &CounterSelection() { return m_counterSelection; }

signals:
    // The menu has closed in order; the program ends with it, whatever other
    // window may still show.
    void Closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildLayouts();
    void RunFunction(TMenuFunction f);
    void ClockTick();
    void ReadStartSettings();
    void DoShutDown();
    bool StartCounter(int *exitCode);
    void StopStep();
    void ShowLayout();

    TCommandLine m_commandLine;
    IMenuStartUp &m_startUp;
    TMenuState m_menu;
    bool m_shuttingDown = false;
    bool m_stopRequested = false;
    QTimer *m_stopTimer = nullptr;
    bool m_salesScreenOpen = false;
    bool m_autoDayEnd = false;
    QDate m_dayEndDate;
    bool m_autoEodAfterEos = false, m_printEodAfterEos = false, m_cutoffCrossDate = false;
    QString m_eosShift, m_cutoffTime;

    QWidget *m_keyboardPanel = nullptr, *m_touchPanel = nullptr, *m_emailPanel = nullptr;
    QPushButton *m_keyTiles[kMenuFunctionCount] = {};
    QPushButton *m_touchTiles[kMenuFunctionCount] = {};
    QAction *m_actions[kMenuFunctionCount] = {};
    QAction *m_acSelectCounter = nullptr, *m_acSendEmail = nullptr, *m_acPosTools = nullptr;
    QAction *m_acCrmDownload = nullptr, *m_acCrmUpload = nullptr, *m_acTransferCumPosting = nullptr;
    QLabel *m_welcome = nullptr, *m_lastLogin = nullptr, *m_clock = nullptr, *m_software = nullptr,
           *m_licensee = nullptr, *m_mode = nullptr, *m_storeCounter = nullptr, *m_lastSent = nullptr,
           *m_emailClock = nullptr, *m_status = nullptr;
    QLineEdit *m_emailTime = nullptr;
    QCheckBox *m_sendEmail = nullptr;
    QTimer *m_clockTimer = nullptr;
    QString m_softwareText;
    TCounterSelectionDialog m_counterSelection{this};
};

extern TfrmMainMenu *frmMainMenu;
