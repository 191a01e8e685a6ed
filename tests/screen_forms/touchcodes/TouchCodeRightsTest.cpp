// Every touch function code of the sales screen against its menu item, on
// the real screen in the touch layout: the key laid out by the key map is
// pressed, the menu item is triggered, and what each did is compared: the
// audit roll's entries, the rights asked of the supervisor, the messages, the
// dialogs that opened, the activity rows and what became of the sale. The
// cashier holds every right, holds none and the supervisor refuses, or holds
// none and the supervisor approves. Every dialog a function opens is closed
// at once (Cancel), so each function shows that it started and then stops.
//
// The same keys run nothing while the screen blocks its actions, while
// their action is disabled, or while a recall runs.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "screen/SalesScreen.h"
#include "screen/TouchFunctionCodes.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

const char *const kWater = "9555000010012";
const char *const kRice = "9555000010050";
const char *const kBread = "9555000010029";
const char *const kMagazine = "9555000010081";
const char *const kParacetamol = "9555000010159"; // SC and PWD
const char *const kGlasses = "9555000010166";     // SC only

// What each code needs before it reaches its right: a line on the sale (and
// which item), or an empty sale. `toggle`: the function switches a mode, so
// each road runs twice and ends where it began.
struct TCodeCase {
    const char *code;
    const char *right; // empty: the function is not guarded
    const char *item;  // the current line's item; null: an empty sale
    bool toggle = false;
    bool fresh = false; // on a sale of its own: the BIR discounts exclude each other
};

// The right each function checks, as its runner asks for it.
const TCodeCase kCodes[] = {
    {"0101", "PRILVL", nullptr},
    {"0102", "", nullptr},
    {"0103", "SEARCH", nullptr},
    {"0104", "", nullptr},
    {"0105", "", nullptr},
    {"0106", "VOIDAL", kWater},
    {"0107", "TRVOID", nullptr},
    {"0108", "EXMP07", kWater},
    {"0109", "", kWater},
    {"0110", "", kWater},
    {"0111", "", nullptr},
    {"0201", "", kWater},
    {"0202", "", nullptr},
    {"0203", "SEARCH", nullptr},
    {"0204", "SEARCH", nullptr},
    {"0205", "SEARCH", nullptr},
    {"0206", "SEARCH", nullptr},
    {"0207", "SEARCH", nullptr},
    {"0208", "SEARCH", nullptr},
    {"0209", "SEARCH", nullptr},
    {"0210", "SEARCH", nullptr},
    {"0211", "SEARCH", nullptr},
    {"0212", "POS003", kBread},
    {"0213", "NONPLU", nullptr},
    {"0214", "REFUND", nullptr, true},
    {"0215", "PURPUR", nullptr, true},
    {"0216", "DISPER", kGlasses, false, true},
    {"0217", "DISPER", kGlasses, false, true},
    {"0218", "DISPER", kParacetamol, false, true},
    {"0219", "PRICHG", kWater},
    {"0220", "DISMIN", kMagazine},
    {"0221", "DISPER", kWater},
    {"0222", "DISMIN", kRice},
    {"0223", "VVCPCN", kBread},
    {"0224", "VVCAMT", kBread},
    {"0225", "EDITIT", kWater},
    {"0226", "", kWater},
    {"0227", "VOIDIT", kWater},
    {"0228", "", nullptr},
    {"0229", "", kWater},
    {"0301", "NOSALE", nullptr},
    {"0302", "RECAMT", nullptr},
    {"0303", "PAIDOT", nullptr},
    {"0304", "SAFEDP", nullptr},
    {"0401", "POS001", nullptr},
    {"0402", "", nullptr},
    {"0403", "POS002", nullptr},
    {"0404", "POS002", nullptr},
    {"0405", "POS004", nullptr},
    {"0501", "", nullptr},
    {"0502", "REPRNT", nullptr},
    {"0503", "CHGPAY", nullptr},
    {"0601", "", nullptr},
    {"0602", "", nullptr},
    {"0603", "", nullptr},
    {"0701", "", nullptr},
    {"0702", "", nullptr},
    {"0703", "", nullptr},
};
constexpr int kCodeCount = int(sizeof kCodes / sizeof kCodes[0]);
// A key map holds 18 B keys and 28 A keys: the codes are laid out in two
// halves, one screen each.
constexpr int kHalf = (kCodeCount + 1) / 2;
constexpr int kBKeys = 18;

// The functions that check their right without the function-use entry.
bool LogsNoEntry(const QString &code) { return code == QLatin1String("0213"); }

// The functions that write their activity row with no dialog answered (the
// message boxes say yes): the row names who authorised them.
bool WritesRowUnasked(const QString &code) {
    static const QStringList codes = {S("0106"), S("0217"), S("0218"), S("0223"), S("0224"), S("0227")};
    return codes.contains(code);
}

QString Caption(const TCodeCase &c) { return screen::TouchFunctionCaption(S(c.code)); }

// What one road did.
struct TTrace {
    QStringList audit;     // the audit roll's new entries, without their headers
    QStringList overrides; // the rights the supervisor was asked for
    QStringList messages;
    QStringList dialogs;  // class names of the modal dialogs that opened
    QStringList activity; // new activity rows: code and authorising user
    int linesAdded = 0;
    bool newSale = false;

    bool operator==(const TTrace &o) const {
        return audit == o.audit && overrides == o.overrides && messages == o.messages && dialogs == o.dialogs &&
               activity == o.activity && linesAdded == o.linesAdded && newSale == o.newSale;
    }
    bool Empty() const {
        return audit.isEmpty() && overrides.isEmpty() && messages.isEmpty() && dialogs.isEmpty() &&
               activity.isEmpty() && linesAdded == 0 && !newSale;
    }
    std::string Text() const {
        const QString t = S("audit[") + audit.join(S(" / ")) + S("] overrides[") + overrides.join(' ') +
                          S("] messages[") + messages.join(S(" / ")) + S("] dialogs[") + dialogs.join(' ') +
                          S("] activity[") + activity.join(' ') + S("] lines+") + QString::number(linesAdded) +
                          (newSale ? S(" new sale") : QString());
        return t.toStdString();
    }
};

// Closes every modal dialog the moment it shows and remembers its class.
class DialogCloser {
public:
    DialogCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) return;
            seen << S(w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
        m_timer.start(5);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

enum class TRight { Held, Refused, Approved };

// The messages as they are shown, with a hook the recall test uses to press
// keys while a function is in the middle of its run.
class HookedUi : public ui::ScriptedUi {
public:
    ui::Button MessageBox(const QString &text, ui::MsgType type, ui::Buttons buttons, const QString &caption) override {
        const ui::Button b = ScriptedUi::MessageBox(text, type, buttons, caption);
        if (onMessage) {
            const auto hook = std::move(onMessage);
            onMessage = nullptr;
            hook(text);
        }
        return b;
    }
    std::function<void(const QString &)> onMessage;
};

class TouchCodeScreen : public ScreenFormFixture {
protected:
    bool Touch() const override { return true; }
    bool FormAtSetUp() const override { return false; }
    virtual TRight State() const { return TRight::Held; }
    virtual int Half() const { return 0; }

    QString Rights() const override {
        QString rights = S("POSLGI POSLGO");
        if (State() == TRight::Held)
            for (const TCodeCase &c : kCodes)
                if (*c.right) rights += QLatin1Char(' ') + S(c.right);
        return rights;
    }
    QList<TCodeCase> Codes() const {
        QList<TCodeCase> codes;
        for (int i = Half() * kHalf; i < qMin(kCodeCount, (Half() + 1) * kHalf); ++i) codes << kCodes[i];
        return codes;
    }
    // The half's codes on the keys: the B keys first, then A01 onwards.
    void PrepareHome(const QString &home) override {
        QByteArray map = "[KEYMAP A]\r\nFONTSIZE=10\r\n";
        QByteArray b = "[KEYMAP B]\r\n";
        for (int r = 1; r <= 6; ++r) b += "PANEL" + QByteArray::number(r) + "=T|3\r\n";
        const QList<TCodeCase> codes = Codes();
        for (int i = 0; i < codes.size(); ++i) {
            const QByteArray caption = Caption(codes[i]).toLatin1();
            const QByteArray code = codes[i].code;
            if (i < kBKeys)
                b += "B" + QByteArray::number(i + 1).rightJustified(2, '0') + "=|" + code + "|clSilver|" + caption +
                     "|clBlack|Sans|10|0\r\n";
            else
                map += "A" + QByteArray::number(i - kBKeys + 1).rightJustified(2, '0') + "=T|" + code + "|clSilver|" +
                       caption + "|clBlack\r\n";
        }
        QDir(home).mkpath(S("TS"));
        QFile f(home + S("/TS/keymap.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(map + b);
        TIniFile kelv(home + S("/Kelv.ini"));
        // The BIR functions and the order search reach their rights only
        // with these on.
        kelv.WriteString(S("FRONT POS SETTING"), S("ENABLE_BIR"), S("1"));
        kelv.WriteString(S("FRONT POS SETTING"), S("ENABLE_ORDER_PURCHASE"), S("1"));
    }
    void BeforeForm() override {
        SysUtil->UserGroup = S("CSH");
        AnswerOverrides([this](const QString &, const QString &code, QString &supervisor) {
            overrides << code;
            if (State() == TRight::Refused) return false;
            supervisor = S("SUP01");
            return SupervisorApproves(S("SUP01"), S("9999"), code) == TOverrideVerdict::Approved;
        });
        // The demo's SC and PWD items without the VAT exemption, which the
        // demo's tax 1 does not fit; the BIR discounts over the cashier's 10 %.
        App(S("update MAS_STOCK set M_STATUS = '00000000110200002000' where M_PLUCODE = '1015'"));
        App(S("update MAS_STOCK set M_STATUS = '00000000100200000000' where M_PLUCODE = '1016'"));
        till->be->dbGavSysData.ExecSQL(S("update MAS_USERGROUP set M_DISCOUNT = 20 where M_CODE = 'CSH'"));
        TIniFile(SysUtil->SetupIni).WriteString(S("POS"), S("PURCHASE_WITH_PURCHASE"), S("T"));
    }
    void FormMade() override {
        // The login after a log off or a re-login: the same cashier again.
        login = {SysUtil->UserID, SysUtil->ShiftCode, SysUtil->CounterCode};
        AnswerLogins([this] {
            LogInAgain();
            return true;
        });
    }
    // The login after a log off or a re-login: the same cashier at the same
    // counter and shift again.
    void LogInAgain() {
        SysUtil->UserID = login[0];
        SysUtil->ShiftCode = login[1];
        SysUtil->CounterCode = login[2];
    }
    QStringList login;

    // ---- the two roads

    QLabel *KeyOf(const QString &code) {
        const QList<TCodeCase> codes = Codes();
        for (int i = 0; i < codes.size(); ++i)
            if (S(codes[i].code) == code)
                return i < kBKeys ? form->lbl_TS_KeyMap_B[i] : form->lbl_TS_KeyMap_A[i - kBKeys];
        return nullptr;
    }
    // The cashier touches the key and it runs once its pressed look ends.
    void PressKey(const QString &code) {
        QLabel *key = KeyOf(code);
        ASSERT_NE(key, nullptr) << code.toStdString();
        ASSERT_EQ(key->property("Hint").toString(), code);
        const bool aKey = key->objectName().startsWith(QLatin1String("lbl_TS_KeyMap_A"));
        if (aKey && form->panel_TS_FuncB->isHidden()) {
            auto *fn = form->findChild<QPushButton *>(S("imgTS_keyFn"));
            fn->click();
            ASSERT_TRUE(QTest::qWaitFor([this] { return !form->timer_KeyCalculator->isActive(); }, 60000));
            ASSERT_FALSE(form->panel_TS_FuncB->isHidden());
        }
        QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_TRUE(form->timer_KeyFunction->isActive()) << "the key shows pressed first";
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->timer_KeyFunction->isActive(); }, 60000));
        Settle();
    }
    void PickMenuItem(const QString &caption) {
        QAction *item = form->Action(caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        item->trigger();
        Settle();
    }

    // ---- the sale as a function needs it

    void Prepare(const TCodeCase &c) {
        form->ActionsBlocked = false;
        TDataSet &lines = Lines();
        const bool hasLines = lines.Active() && !lines.IsEmpty();
        if (!c.item || c.fresh) {
            if (hasLines) {
                form->Screen().VoidAll(false);
                Settle();
            }
            if (!c.item) return;
            Scan(S(c.item));
            return;
        }
        if (hasLines && lines.FieldByName(S("SDTL_BARCODE"))->AsString().trimmed() == S(c.item)) return;
        Scan(S(c.item));
    }

    // ---- what a road did

    QString AuditRoll() {
        const QVariant v = Front(S("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = ? and CTR_CODE = ?"),
                                 {SysUtil->StoreCode, SysUtil->CounterCode});
        return v.toString();
    }
    int ActivityCount() { return Front(S("select count(*) from POS_ACTIVITIESLOG")).toInt(); }
    QStringList ActivitySince(int count) {
        QStringList rows;
        TQuery q(S("qActivity"));
        q.DatabaseName = S("DBData");
        q.SetSQL(S("select AL_CODE, AL_AUTHORISEID from POS_ACTIVITIESLOG order by AL_ID"));
        q.Open();
        int i = 0;
        for (q.First(); !q.Eof(); q.Next())
            if (i++ >= count) rows << q.Fields(0)->AsString().trimmed() + S(":") + q.Fields(1)->AsString().trimmed();
        return rows;
    }
    int LineCount() { return Lines().Active() ? Lines().RecordCount() : 0; }
    int TransNo() { return Header().FieldByName(S("SALES_TRANSNO"))->AsInteger(); }

    TTrace Trace(const std::function<void()> &road) {
        const QString audit = AuditRoll();
        const int activity = ActivityCount();
        const size_t messages = shown.messages.size();
        const int lines = LineCount(), trans = TransNo();
        overrides.clear();
        DialogCloser closer;
        road();
        Settle();
        TTrace t;
        for (const QString &line : AuditRoll().mid(audit.size()).split(S("\r\n"), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1Char('['))) t.audit << line.trimmed();
        t.overrides = overrides;
        for (size_t i = messages; i < shown.messages.size(); ++i) t.messages << shown.messages[i].text;
        t.dialogs = closer.seen;
        t.activity = ActivitySince(activity);
        t.linesAdded = LineCount() - lines;
        t.newSale = TransNo() != trans;
        return t;
    }
    // A road run once, or twice for a mode switched on and off again.
    QList<TTrace> Road(const TCodeCase &c, const std::function<void()> &road) {
        QList<TTrace> traces;
        for (int i = 0; i < (c.toggle ? 2 : 1); ++i) {
            Prepare(c);
            traces << Trace(road);
        }
        return traces;
    }

    HookedUi shown;
    QStringList overrides;
};

std::string NameOf(TRight r) {
    switch (r) {
    case TRight::Held: return "Held";
    case TRight::Refused: return "Refused";
    case TRight::Approved: return "Approved";
    }
    return {};
}

class TouchCodeRoads : public TouchCodeScreen, public ::testing::WithParamInterface<std::tuple<int, TRight>> {
protected:
    TRight State() const override { return std::get<1>(GetParam()); }
    int Half() const override { return std::get<0>(GetParam()); }
};

class TouchCodeBlocks : public TouchCodeScreen, public ::testing::WithParamInterface<int> {
protected:
    int Half() const override { return GetParam(); }
};

} // namespace

// The table covers every code of the dispatcher, each once.
TEST(TouchCodeTable, EveryCodeOfTheDispatcherIsCovered) {
    QStringList mine, dispatcher;
    for (const TCodeCase &c : kCodes) mine << S(c.code);
    for (const screen::TTouchFunction &f : screen::TouchFunctionCodes()) dispatcher << f.Code;
    EXPECT_EQ(mine, dispatcher);
}

// Each code acts and logs as its menu item does; held, the right is not
// asked for; refused, the function stops at its right; approved, it runs and
// its activity row names the supervisor.
TEST_P(TouchCodeRoads, EachKeyActsAndLogsAsItsMenuItem) {
    MakeForm();
    for (const TCodeCase &c : Codes()) {
        const QString caption = Caption(c), right = S(c.right);
        SCOPED_TRACE(std::string(c.code) + " " + caption.toStdString());
        ASSERT_FALSE(caption.isEmpty());
        const QList<TTrace> menu = Road(c, [&] { PickMenuItem(caption); });
        const QList<TTrace> key = Road(c, [&] { PressKey(S(c.code)); });
        for (int i = 0; i < menu.size(); ++i) {
            EXPECT_EQ(key[i], menu[i]) << "key:  " << key[i].Text() << "\nmenu: " << menu[i].Text();
        }
        const TTrace &t = key.first();
        const QString entry = S("Login To ") + caption;
        if (!LogsNoEntry(S(c.code)) && (*c.right || !t.audit.isEmpty())) {
            EXPECT_TRUE(t.audit.value(0) == entry) << t.Text();
        }
        const bool refused = t.messages.contains(S("Invalid User Level On Module Access !"));
        if (right.isEmpty()) {
            EXPECT_TRUE(t.overrides.isEmpty()) << t.Text();
            continue;
        }
        if (WritesRowUnasked(S(c.code)) && State() != TRight::Refused) {
            const QString who = State() == TRight::Held ? S("C01") : S("SUP01");
            EXPECT_EQ(t.activity, QStringList{right + S(":") + who}) << t.Text();
        }
        switch (State()) {
        case TRight::Held:
            EXPECT_TRUE(t.overrides.isEmpty()) << t.Text();
            EXPECT_FALSE(refused) << t.Text();
            break;
        case TRight::Refused:
            EXPECT_EQ(t.overrides.value(0), right) << t.Text();
            EXPECT_TRUE(refused) << t.Text();
            // Nothing of the function ran: no dialog, no row, no line.
            EXPECT_TRUE(t.dialogs.isEmpty()) << t.Text();
            EXPECT_TRUE(t.activity.isEmpty()) << t.Text();
            EXPECT_EQ(t.linesAdded, 0) << t.Text();
            EXPECT_FALSE(t.newSale) << t.Text();
            // The refusal itself is on the audit roll, after the function's
            // own entry.
            {
                QStringList expected{S("Override Refused ") + caption};
                if (!LogsNoEntry(S(c.code))) expected.prepend(entry);
                EXPECT_EQ(t.audit, expected) << t.Text();
            }
            break;
        case TRight::Approved:
            EXPECT_EQ(t.overrides.value(0), right) << t.Text();
            EXPECT_FALSE(refused) << t.Text();
            EXPECT_TRUE(t.audit.contains(S("Override ") + caption)) << t.Text();
            for (const QString &row : t.activity) EXPECT_TRUE(row.endsWith(S(":SUP01"))) << t.Text();
            break;
        }
    }
}

namespace {
std::string RoadsName(const ::testing::TestParamInfo<std::tuple<int, TRight>> &info) {
    return "Half" + std::to_string(std::get<0>(info.param) + 1) + "Right" + NameOf(std::get<1>(info.param));
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Codes, TouchCodeRoads,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(TRight::Held, TRight::Refused, TRight::Approved)),
                         RoadsName);

// While the screen blocks its actions no key runs, and a key whose action is
// disabled runs as little as the disabled menu item.
TEST_P(TouchCodeBlocks, NoKeyRunsWhileBlockedOrDisabled) {
    MakeForm();
    for (const TCodeCase &c : Codes()) {
        const QString caption = Caption(c);
        SCOPED_TRACE(std::string(c.code) + " " + caption.toStdString());
        Prepare(c);
        const TTrace blocked = Trace([&] {
            form->ActionsBlocked = true;
            PressKey(S(c.code));
            form->ActionsBlocked = false;
        });
        EXPECT_TRUE(blocked.Empty()) << blocked.Text();

        QAction *action = form->Action(caption);
        ASSERT_NE(action, nullptr);
        Prepare(c);
        action->setEnabled(false);
        const TTrace menu = Trace([&] { PickMenuItem(caption); });
        const TTrace key = Trace([&] { PressKey(S(c.code)); });
        action->setEnabled(true);
        EXPECT_TRUE(menu.Empty()) << menu.Text();
        EXPECT_TRUE(key.Empty()) << key.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, TouchCodeBlocks, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Half" + std::to_string(info.param + 1);
                         });

// While a recall runs (here: while it tells that no suspended sale waits),
// the keys and the log-off button run nothing.
class TouchCodeRecall : public TouchCodeScreen {
protected:
    int Half() const override { return 1; } // Recall, Re-Login and the customer keys
};

TEST_F(TouchCodeRecall, NoKeyRunsInTheMiddleOfARecall) {
    MakeForm();
    int loginsAsked = 0;
    AnswerLogins([this, &loginsAsked] {
        ++loginsAsked;
        LogInAgain();
        return true;
    });
    TTrace during;
    bool hooked = false;
    shown.onMessage = [&](const QString &text) {
        hooked = text == S("Suspended Record Not Found !");
        during = Trace([&] {
            PressKey(S("0601")); // Re-Login User
            PressKey(S("0402")); // Reset Customer Details
            form->findChild<QPushButton *>(S("imgTS_Logout"))->click();
            Settle();
        });
    };
    const TTrace recall = Trace([&] { PressKey(S("0501")); });
    ASSERT_TRUE(hooked) << recall.Text();
    EXPECT_TRUE(during.Empty()) << during.Text();
    EXPECT_EQ(loginsAsked, 0);
    EXPECT_FALSE(form->ActionsBlocked) << "the block ends with the recall";

    // Afterwards the same keys run again.
    const TTrace after = Trace([&] { PressKey(S("0601")); });
    EXPECT_EQ(after.audit.value(0), S("Login To Re-Login User")) << after.Text();
    EXPECT_EQ(loginsAsked, 1);
}
