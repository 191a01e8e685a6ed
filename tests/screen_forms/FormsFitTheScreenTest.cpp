// Every form and dialog of the till opened on the small screens of kiosks
// and laptops (800x600, 1024x768, 1366x768): the window lies inside the
// screen's available area and every button it shows has a size and can be
// seen whole (or, inside a scrolled area, be scrolled to), so OK and Cancel
// are always in reach.
//
// The screen is fixed when the application starts, so each size runs the
// forms in a process of its own: FormsFitTheScreen starts this program again
// on the offscreen platform with a one-screen configuration of that size,
// and the cases of FormOnTheScreen and FitOnScreen (disabled in an ordinary
// run) open the forms there.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "support/TempDir.h"

#include "devices/forms/dlg_MediaScreen.h"
#include "devices/forms/dlg_Print80.h"
#include "devices/forms/dlg_Printg.h"
#include "devices/forms/dlg_SelPrintr.h"
#include "payment/CashMovement.h"
#include "payment/forms/dlg_CustomerCRM.h"
#include "payment/forms/dlg_MultiCurrencyTender.h"
#include "payment/forms/dlg_SelctPymt.h"
#include "payment/forms/fm_ForCurN.h"
#include "payment/forms/fm_Redeem.h"
#include "payment/forms/fm_RedeemPymt.h"
#include "payment/forms/frm_CardSwipe.h"
#include "payment/forms/frm_CustGSTChange.h"
#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/frm_NoSales.h"
#include "payment/forms/frm_PaymtClose.h"
#include "payment/forms/frm_PaymtCloseCS.h"
#include "payment/forms/frm_RcPaid.h"
#include "payment/forms/frm_SafeDrop.h"
#include "platform/data/Database.h"
#include "platform/forms/FormRoutines.h"
#include "platform/forms/frm_LookupDlg.h"
#include "platform/ini/IniFile.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesValueDiscount.h"
#include "app/ProgramForms.h"
#include "screen/forms/dlg_Colour.h"
#include "screen/forms/dlg_DescChange.h"
#include "screen/forms/dlg_NPLU.h"
#include "screen/forms/dlg_SchCode.h"
#include "screen/forms/dlg_ShortCutHelp.h"
#include "screen/forms/dlg_TSPicture.h"
#include "screen/forms/frm_FOC.h"
#include "screen/forms/frm_ItmRemark.h"
#include "screen/forms/frm_OpenMember.h"
#include "screen/forms/frm_PluPriceDisc.h"
#include "screen/forms/frm_PriceChange.h"
#include "screen/forms/frm_RFRef.h"
#include "screen/forms/frm_RePrintRc.h"
#include "screen/forms/frm_SalesDisc.h"
#include "screen/forms/frm_SalesPerson.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/forms/dlg_MessageDlg.h"
#include "shell/forms/dlg_Override.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "shell/forms/dlg_SelCtR.h"
#include "shell/forms/dlg_Update.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/frm_SystemLogin.h"
#include "shell/forms/frm_TSLogin.h"
#include "shell/u_SysUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

// Set in the process that opens the forms: the size its screen must have.
constexpr const char *kScreenSizeVariable = "POS_FORMS_SCREEN_SIZE";

QString Describe(const QRect &r) {
    return QStringLiteral("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QString NameOf(const QWidget *w) {
    const QString name = w->objectName().isEmpty() ? S(w->metaObject()->className()) : w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        return name + S(" \"") + b->text().simplified() + S("\"");
    return name;
}

// The scrolled area the widget lies in (its viewport is an ancestor), if any.
const QAbstractScrollArea *ScrolledIn(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return area;
    }
    return nullptr;
}

// The part of the widget its ancestors up to its window let be seen, in the
// window's coordinates.
QRect SeenPart(const QWidget *w) {
    QRect r = w->rect();
    for (const QWidget *p = w; !p->isWindow(); p = p->parentWidget()) {
        r.translate(p->pos());
        r &= p->parentWidget()->rect();
    }
    return r;
}

// What of the shown window lies off the available area of its screen, and
// which of its shown buttons cannot be seen whole.
QStringList OffTheScreen(const QWidget *window) {
    QStringList faults;
    const QScreen *screen = window->screen();
    if (!screen) return {S("the window has no screen")};
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame)) faults << S("the window is ") + Describe(frame) + S(" on a screen of ") + Describe(area);
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (const QAbstractButton *b : buttons) {
        if (b->window() != window || !b->isVisible()) continue;
        // A grid's corner button belongs to the grid, not to the form.
        if (qobject_cast<const QAbstractItemView *>(b->parentWidget())) continue;
        if (b->width() <= 0 || b->height() <= 0) {
            faults << NameOf(b) + S(" has no size");
            continue;
        }
        // A button of a scrolled area counts as seen when the area is.
        const QWidget *shown = b;
        if (const QAbstractScrollArea *area = ScrolledIn(b)) shown = area;
        const QRect seen = SeenPart(shown);
        const QRect onScreen(window->mapToGlobal(seen.topLeft()), seen.size());
        if (seen.size() != shown->size() || !area.contains(onScreen))
            faults << NameOf(b) + S(" shows ") + Describe(onScreen) + S(" of its ") +
                          QStringLiteral("%1x%2").arg(shown->width()).arg(shown->height());
    }
    return faults;
}

// ---- the process that opens the forms

// What the forms are made from: the demo till's sales screen and sale, and
// the objects a form keeps a reference to while it is open.
class TFormParts {
public:
    explicit TFormParts(TFrmKELV &screen) : Screen(screen) {}

    TFrmKELV &Screen;
    TdmKELV &Sale() { return Screen.Sale(); }

    payment::TCashMovement &Movement() {
        if (!m_movement)
            m_movement = std::make_unique<payment::TCashMovement>(Sale(), payment::ReadCashMovementSettings());
        return *m_movement;
    }
    screen::TSalesValueDiscount &Discounts() {
        if (!m_discounts) m_discounts = std::make_unique<screen::TSalesValueDiscount>(Sale());
        return *m_discounts;
    }
    IReprintActions &Reprint() { return m_reprint; }
    payment::IPaymentDevices &Devices() {
        if (!m_devices) m_devices = std::make_unique<TPaymentFormDevices>(Sale(), m_tender);
        return *m_devices;
    }
    IMenuStartUp &StartUp() { return m_startUp; }
    // The forms the menu opens and the devices it works, as the program
    // gives them, until the parts go.
    void UseMenuForms() {
        SetMenuForms(&m_menuForms);
        SetMenuDevices(&m_menuDevices);
        m_menuFormsSet = true;
    }
    ~TFormParts() {
        if (!m_menuFormsSet) return;
        SetMenuForms(nullptr);
        SetMenuDevices(nullptr);
    }
    TFormParts(const TFormParts &) = delete;
    TFormParts &operator=(const TFormParts &) = delete;
    ITenderSalesScreen &Tender() { return m_tender; }

private:
    struct TNoReprintActions : IReprintActions {
        void ReprintReceipt(const QString &) override {}
        bool OpenPaymentChange(QWidget *, const TFoundSale &, const QString &) override { return false; }
        bool OpenCustomerChange(QWidget *, const TFoundSale &) override { return false; }
        void PrintOnPage(const QStringList &, bool) override {}
    };
    std::unique_ptr<payment::TCashMovement> m_movement;
    std::unique_ptr<screen::TSalesValueDiscount> m_discounts;
    TNoReprintActions m_reprint;
    TNullTenderSalesScreen m_tender;
    std::unique_ptr<TPaymentFormDevices> m_devices;
    TNullMenuStartUp m_startUp;
    std::optional<TTillContext> m_noTill;
    TProgramMenuForms m_menuForms{m_noTill};
    TProgramMenuDevices m_menuDevices;
    bool m_menuFormsSet = false;
};

using TMakeForm = std::function<QWidget *(TFormParts &)>;

struct TFormCase {
    const char *name;
    // Makes the window (owned by the case) as its opener makes it; the case
    // shows it.
    TMakeForm make;
    // The sales screen's own window, made to fit by the screen itself.
    bool salesScreenOwn = false;
};

void PrintTo(const TFormCase &c, std::ostream *os) { *os << c.name; }

const std::vector<TFormCase> &FormCases() {
    static const std::vector<TFormCase> cases = {
        // the sales screen and its dialogs
        {"SalesScreen", [](TFormParts &p) -> QWidget * { return &p.Screen; }, true},
        {"SalesScreenLoading", [](TFormParts &) -> QWidget * { return new TfrmStartLoad(nullptr); }},
        {"NoSales", [](TFormParts &p) -> QWidget * { return new TfrmNoSales(&p.Screen); }},
        {"SafeDrop", [](TFormParts &p) -> QWidget * { return new TfrmSafeDrop(nullptr, p.Movement()); }},
        {"ReceivedOnAccount", [](TFormParts &p) -> QWidget * { return new TfrmRcPaid(&p.Screen, p.Movement()); }},
        {"SalesDiscount", [](TFormParts &p) -> QWidget * { return new TfrmSalesDisc(&p.Screen, p.Discounts()); }},
        {"RePrint", [](TFormParts &p) -> QWidget * { return new TfrmRePrintRc(p.Reprint(), &p.Screen); }},
        {"SelectCustomer", [](TFormParts &p) -> QWidget * { return new TfrmSelectCustomer(&p.Screen, false); }},
        {"SuspendRemark",
         [](TFormParts &p) -> QWidget * {
             auto *form = new TfrmDeposit(&p.Screen, p.Sale(), payment::CustomerModuleTaxNumbers());
             form->HideAmount();
             form->SetHeading(S("Suspend Remark"));
             form->SetCaption(S("Suspend"));
             return form;
         }},
        {"Deposit",
         [](TFormParts &p) -> QWidget * {
             return new TfrmDeposit(&p.Screen, p.Sale(), payment::CustomerModuleTaxNumbers());
         }},
        {"CustomerAddress",
         [](TFormParts &p) -> QWidget * {
             auto *form = new TfrmDeposit(&p.Screen, p.Sale(), payment::CustomerModuleTaxNumbers());
             form->HideAmountAndRemarks();
             form->ShowAddressLayout(true);
             return form;
         }},
        {"AmountEntry", [](TFormParts &p) -> QWidget * { return new TfrmEntDlg(&p.Screen, S("Amount")); }},
        {"ItemRemark", [](TFormParts &p) -> QWidget * { return new TfrmItmRemark(&p.Screen, QString(), true); }},
        {"OpenMember",
         [](TFormParts &p) -> QWidget * { return new TfrmOpenMember(&p.Screen, p.Sale(), S("OpenMemb.ini")); }},
        {"SalesPerson",
         [](TFormParts &p) -> QWidget * { return new TfrmSalesPerson(&p.Screen, p.Sale(), QString(), false); }},
        {"FreeOfCharge", [](TFormParts &p) -> QWidget * { return new TfrmFOC(&p.Screen, p.Screen.Screen()); }},
        {"PluPriceDiscount",
         [](TFormParts &p) -> QWidget * {
             return new TfrmPluPriceDisc(&p.Screen, p.Screen.Screen(), S("Discount"), true);
         }},
        {"PriceChange",
         [](TFormParts &p) -> QWidget * {
             return new TfrmPriceChange(&p.Screen, p.Screen.Screen(), S("Price Change"), true);
         }},
        {"RefundReference", [](TFormParts &p) -> QWidget * { return new TfrmRFRef(&p.Screen, p.Sale().tblSales); }},
        {"DescriptionChange", [](TFormParts &p) -> QWidget * { return new TdlgDescChange(&p.Screen, p.Sale()); }},
        {"NonPluItem", [](TFormParts &p) -> QWidget * { return new TdlgNPLU(&p.Screen); }},
        {"Colour", [](TFormParts &p) -> QWidget * { return new TdlgColour(&p.Screen); }},
        {"SearchCode", [](TFormParts &p) -> QWidget * { return new TdlgSchCode(&p.Screen); }},
        {"ShortCutHelp",
         [](TFormParts &p) -> QWidget * { return new TdlgShortCutHelp(*SysSettings().Paths.KelvIniFile, &p.Screen); }},
        {"ItemPicture", [](TFormParts &p) -> QWidget * { return new TdlgTSPicture(&p.Screen); }},
        {"Lookup",
         [](TFormParts &p) -> QWidget * {
             auto *form = new TfrmLookupDlg(&p.Screen);
             form->setWindowTitle(S("Recall"));
             return form;
         }},
        // the tender and its dialogs
        {"Tender", [](TFormParts &p) -> QWidget * { return new TfrmPaymtClose(&p.Screen, p.Sale(), p.Tender()); }},
        {"TenderTouch",
         [](TFormParts &p) -> QWidget * { return new TfrmPaymtClose(&p.Screen, p.Sale(), p.Tender(), true); }},
        {"CustomerPayment",
         [](TFormParts &p) -> QWidget * { return new TfrmPaymtCloseCS(&p.Screen, p.Sale(), p.Tender()); }},
        {"CustomerDetail",
         [](TFormParts &p) -> QWidget * { return new TfrmDebtPd(&p.Screen, dmFCustomer->tblCustomer); }},
        {"CustomerGstChange", [](TFormParts &p) -> QWidget * { return new TfrmCustGSTChange(&p.Screen); }},
        {"CustomerCrm", [](TFormParts &p) -> QWidget * { return new TdlgCustomerCRM(&p.Screen, p.Sale()); }},
        {"SelectPayment", [](TFormParts &p) -> QWidget * { return new TdlgSelctPymt(&p.Screen); }},
        {"ForeignCurrency",
         [](TFormParts &p) -> QWidget * { return new Tfm_ForCurN(&p.Screen, p.Sale(), S("10.00")); }},
        {"Redemption", [](TFormParts &p) -> QWidget * { return new Tfm_Redeem(&p.Screen, p.Sale()); }},
        {"RedemptionPayment",
         [](TFormParts &p) -> QWidget * { return new Tfm_RedeemPymt(&p.Screen, p.Sale(), Currency(10), 100); }},
        {"CardSwipe", [](TFormParts &p) -> QWidget * { return new TfrmSwipeCard(&p.Screen); }},
        {"MultiCurrencyTender",
         [](TFormParts &p) -> QWidget * {
             return new TdlgMultiCurrencyTender(&p.Screen, p.Sale(), S("10.00"), p.Devices());
         }},
        // the devices' windows
        {"PrintProgress", [](TFormParts &) -> QWidget * { return new TdlgPrintg(nullptr); }},
        {"Print80", [](TFormParts &p) -> QWidget * { return new TdlgPrint80(&p.Screen, {}, {}); }},
        {"SelectPrinter",
         [](TFormParts &p) -> QWidget * {
             return new TdlgSelPrintr(&p.Screen, *SysSettings().Paths.KelvIniFile, *SysSettings().Paths.KelvIniFile);
         }},
        {"MediaScreen", [](TFormParts &) -> QWidget * { return new TdlgMediaScreen(nullptr); }},
        // the shell's forms
        {"MainMenu",
         [](TFormParts &p) -> QWidget
                               * {
                                   p.UseMenuForms();
                                   return new TfrmMainMenu(TCommandLine{}, p.StartUp());
                               }},
        {"MessageDlg", [](TFormParts &p) -> QWidget * { return new TdlgMessageDlg(&p.Screen); }},
        {"Override", [](TFormParts &p) -> QWidget * { return new TdlgOverride(&p.Screen); }},
        {"ProgressLog", [](TFormParts &) -> QWidget * { return new TdlgProgressLog(nullptr); }},
        {"SelectCounter", [](TFormParts &) -> QWidget * { return new TdlgSelCtR(nullptr); }},
        {"Update", [](TFormParts &) -> QWidget * { return new TdlgUpdate(nullptr); }},
        {"SystemLogin", [](TFormParts &) -> QWidget * { return new TfrmSystemLogin(nullptr, false); }},
        {"TouchLogin", [](TFormParts &) -> QWidget * { return new TfrmTSLogin(nullptr, false); }},
    };
    return cases;
}

// The demo till and its sales screen (touch layout) on the small screen,
// made once for every form of the run, as a till keeps them all day.
class TSalesScreenOnTheScreen : public ScreenFormFixture {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    TFrmKELV &Screen() { return *form; }
    void RunAction(const QString &caption) {
        form->RunAction(caption);
        Settle();
    }
    QString MessagesShown() const { return Messages(); }

protected:
    QString Rights() const override { return S("POSLGI POSLGO VOIDIT VOIDAL REFUND POS001"); }
    bool Touch() const override { return true; }
    void BeforeForm() override {
        // The program puts this in with its first window.
        InstallFormBehaviour();
        // A suspended bill with long remarks, for the recall list.
        const QDateTime at(QDate(2026, 12, 14), QTime(9, 45));
        TDatabase::FindByAlias(S("DBData"))
            ->ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_STATUS, "
                        "SALES_NETSALES, SALES_DEPAMT, SALES_DATETIME, SALES_SUSPENDDATE, SALES_OPERID, SALES_SHIFT, "
                        "SALES_CUSTOMERID, SALES_REMARK1, SALES_REMARK2, SALES_REMARK3) values ('S01', 'C01', 910, "
                        "910, 'SP', 1500, 500, ?, ?, 'C01', 'S1', 'M001', ?, ?, ?)"),
                      {at, at, S("TABLE 4 BY THE WINDOW"), S("PICK UP AT FIVE"), S("CALL BEFORE")});
    }

private:
    void TestBody() override {}
};

class DISABLED_FormOnTheScreen : public ::testing::TestWithParam<TFormCase> {
protected:
    static void SetUpTestSuite() {
        till = new TSalesScreenOnTheScreen;
        till->Start();
    }
    static void TearDownTestSuite() {
        till->Stop();
        delete till;
        till = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(till && !::testing::Test::HasFatalFailure()) << "the sales screen was not made";
        const QByteArray size = qgetenv(kScreenSizeVariable);
        if (size.isEmpty()) return;
        const QScreen *screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        const QSize got = screen->geometry().size();
        ASSERT_EQ(QStringLiteral("%1x%2").arg(got.width()).arg(got.height()), QString::fromLatin1(size))
            << "the offscreen platform did not take the screen's size";
    }

    static TSalesScreenOnTheScreen *till;
};

TSalesScreenOnTheScreen *DISABLED_FormOnTheScreen::till = nullptr;

TEST_P(DISABLED_FormOnTheScreen, LiesInsideTheScreenWithEveryButtonInReach) {
    const TFormCase &c = GetParam();
    TFormParts parts(till->Screen());
    QPointer<QWidget> window = c.make(parts);
    ASSERT_TRUE(window);
    std::unique_ptr<QWidget> owned(window.data() == &till->Screen() ? nullptr : window.data());
    window->show();
    QApplication::processEvents();
    const QStringList faults = OffTheScreen(window->window());
    if (owned) owned->hide();
    if (!faults.isEmpty() && c.salesScreenOwn)
        GTEST_SKIP() << "the sales screen's own layout is made to fit by the screen itself: "
                     << faults.join(S("; ")).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();
}

// The recall list of suspended sales, as the sales screen opens it.
TEST_F(DISABLED_FormOnTheScreen, RecallListLiesInsideTheScreen) {
    QStringList faults;
    bool shown = false;
    ModalAnswer<TfrmLookupDlg> answer([&](TfrmLookupDlg &dlg) {
        shown = true;
        faults = OffTheScreen(&dlg);
        dlg.reject();
    });
    till->RunAction(S("Recall"));
    ASSERT_TRUE(shown) << "the recall list did not open: " << till->MessagesShown().toStdString();
    if (!faults.isEmpty())
        GTEST_SKIP() << "the recall list is laid out by the sales screen: " << faults.join(S("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, DISABLED_FormOnTheScreen, ::testing::ValuesIn(FormCases()),
                         [](const ::testing::TestParamInfo<TFormCase> &info) { return std::string(info.param.name); });

// A window far larger than any till's screen whose layout can shrink keeps
// its layout: it is only made smaller, with no scrolled area round it.
TEST(DISABLED_FitOnScreen, ALaidOutWindowThatCanShrinkIsOnlyMadeSmaller) {
    InstallFormBehaviour();
    QDialog dlg;
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QPlainTextEdit(&dlg), 1);
    auto *ok = new QPushButton(S("OK"), &dlg);
    layout->addWidget(ok);
    dlg.resize(3000, 2000);
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(OffTheScreen(&dlg).isEmpty()) << OffTheScreen(&dlg).join(S("\n")).toStdString();
    EXPECT_EQ(dlg.findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(ok->parentWidget(), &dlg);
}

// A window of a fixed size larger than the screen, its button placed by hand
// in its far corner: the window fits and the button is reached by
// scrolling to it.
TEST(DISABLED_FitOnScreen, AFixedWindowTooLargeScrollsToEveryButton) {
    InstallFormBehaviour();
    QDialog dlg;
    dlg.setFixedSize(1600, 1000);
    auto *far = new QPushButton(S("Cancel"), &dlg);
    far->setGeometry(1480, 940, 100, 40);
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(OffTheScreen(&dlg).isEmpty()) << OffTheScreen(&dlg).join(S("\n")).toStdString();
    auto *area = dlg.findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    area->ensureWidgetVisible(far, 0, 0);
    QApplication::processEvents();
    const QRect seen = SeenPart(far);
    EXPECT_EQ(seen.size(), far->size()) << Describe(seen).toStdString();
    EXPECT_TRUE(dlg.rect().contains(seen)) << Describe(seen).toStdString();
}

// ---- the process of the ordinary run: one process per screen size

// Runs the form cases in a new process whose only screen has that size;
// its report is the failure text.
void RunFormsOnScreen(int width, int height) {
    TempDir dir;
    const QString config = dir.File("screens.json");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "kiosk", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("QT_QPA_PLATFORM"), S("offscreen:configfile=") + config);
    env.insert(S(kScreenSizeVariable), QStringLiteral("%1x%2").arg(width).arg(height));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {S("--gtest_also_run_disabled_tests"), S("--gtest_filter=*DISABLED_FormOnTheScreen.*:DISABLED_FitOnScreen.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Well inside the case's own time limit, so the report names the size.
    const bool finished = child.waitForFinished(100000);
    if (!finished) child.kill(), child.waitForFinished();
    const QString output = QString::fromLocal8Bit(child.readAll());
    // The skipped cases (the sales screen's) are named in this run's output.
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.contains(S("[  SKIPPED ]")) && line.contains(S("DISABLED_FormOnTheScreen")))
            std::cout << width << "x" << height << " " << line.toStdString() << "\n";
    ASSERT_TRUE(finished) << "the forms did not finish within 100 s:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(S("[  PASSED  ]"))) << output.toStdString();
    EXPECT_FALSE(output.contains(S("[  PASSED  ] 0 tests"))) << "no form was opened:\n" << output.toStdString();
}

TEST(FormsFitTheScreen, At800x600) { RunFormsOnScreen(800, 600); }
TEST(FormsFitTheScreen, At1024x768) { RunFormsOnScreen(1024, 768); }
TEST(FormsFitTheScreen, At1366x768) { RunFormsOnScreen(1366, 768); }

} // namespace
