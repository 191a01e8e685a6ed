// Only a user's own password logs in, on every road into the program: the
// keyboard and touch login forms, a card swipe, the command line and the
// supervisor override. The near misses are passwords whose scrambled form
// differs from the stored one in letter case only.
#include "MainMenuFixture.h"
#include "support/LoginFixture.h"

#include "platform/Errors.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "shell/RightsCheck.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/frm_SystemLogin.h"
#include "shell/forms/frm_TSLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every text the password fields could send (printable, already upper case,
// no blanks at the ends) whose scrambled form equals `scrambled` but for the
// case of its letters: each case variant of the scrambled text, unscrambled.
QStringList NearMisses(const QString &password) {
    const QString scrambled = EncodePassword(password, kUserPasswordKey);
    QList<int> letters;
    for (int i = 0; i < scrambled.size(); ++i)
        if (scrambled[i].isLetter()) letters << i;
    QStringList found;
    for (int mask = 1; mask < (1 << letters.size()); ++mask) {
        QString variant = scrambled;
        for (int b = 0; b < letters.size(); ++b)
            if (mask & (1 << b)) {
                const QChar c = variant[letters[b]];
                variant[letters[b]] = c.isUpper() ? c.toLower() : c.toUpper();
            }
        QString plain;
        try {
            plain = DecodePassword(variant, kUserPasswordKey);
        } catch (const EConvertError &) {
            continue;
        }
        if (plain.isEmpty() || plain != plain.trimmed().toUpper()) continue;
        bool printable = true;
        for (const QChar c : plain) printable = printable && c.unicode() >= 33 && c.unicode() <= 126;
        if (!printable || EncodePassword(plain, kUserPasswordKey) != variant) continue;
        found << plain;
    }
    return found;
}

TEST(NearMisses, TheKnownNearMissOfTheDemoAdministratorIsFound) {
    EXPECT_TRUE(NearMisses("1234").contains("1=V6")) << NearMisses("1234").join(' ').toStdString();
    for (const char *pw : {"1234", "1111", "9999"}) EXPECT_FALSE(NearMisses(pw).isEmpty()) << pw;
}

TEST(NearMisses, NeverMatchTheStoredPassword) {
    for (const char *pw : {"1234", "1111", "9999", "2222", "SECRET"}) {
        const QString stored = EncodePassword(pw, kUserPasswordKey);
        EXPECT_TRUE(PasswordMatches(pw, stored)) << pw;
        EXPECT_TRUE(PasswordMatches(QString(pw).toLower(), stored)) << pw << ": typed case does not matter";
        for (const QString &miss : NearMisses(pw))
            EXPECT_FALSE(PasswordMatches(miss, stored)) << pw << " let in " << miss.toStdString();
        // A scrambled form kept with its letter case changed is no longer a
        // scrambled password of anybody, nor a plain one.
        EXPECT_FALSE(PasswordMatches(pw, stored.toUpper())) << pw;
        EXPECT_FALSE(PasswordMatches(pw, stored.toLower())) << pw;
    }
}

enum class Road { KeyboardForm, TouchForm, CardSwipe, SupervisorOverride };

std::string RoadName(const ::testing::TestParamInfo<Road> &info) {
    switch (info.param) {
    case Road::KeyboardForm: return "KeyboardForm";
    case Road::TouchForm: return "TouchForm";
    case Road::CardSwipe: return "CardSwipe";
    case Road::SupervisorOverride: return "SupervisorOverride";
    }
    return "Unknown";
}

void PrintTo(Road road, std::ostream *os) { *os << RoadName(::testing::TestParamInfo<Road>(road, 0)); }

class NearMissLogin : public LoginFixture, public ::testing::WithParamInterface<Road> {
protected:
    NearMissLogin() {
        // The supervisor's card is stored scrambled, so a near miss of the
        // card number is one of its scrambled form, as with passwords.
        App("update MAS_USER set M_CARDID = ? where M_CODE = 'SUP01'", {EncodePassword("1234", kUserPasswordKey)});
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "LOGIN_SCREEN",
                                                     GetParam() == Road::CardSwipe ? "SC" : "KB");
    }

    // True when the road lets `user` in with `password` (for the card road,
    // `password` is the swiped card).
    bool LogsIn(const QString &user, const QString &password) {
        su->UserID.clear();
        script.Clear();
        switch (GetParam()) {
        case Road::KeyboardForm: {
            TfrmSystemLogin f(nullptr, false);
            f.edCashier->setText(user);
            f.edPassword->setText(password);
            f.cbShift->setCurrentIndex(f.cbShift->findText("MORNING"));
            f.OKClick();
            return f.result() == QDialog::Accepted && su->UserID == user;
        }
        case Road::TouchForm: {
            TfrmTSLogin f(nullptr, false);
            Type(f.edInput, user);
            Enter(f.edInput);
            Type(f.edInput, password);
            Enter(f.edInput);
            return f.result() == QDialog::Accepted && su->UserID == user;
        }
        case Road::CardSwipe: {
            TfrmTSLogin f(nullptr, false);
            Type(f.edInput, password);
            Enter(f.edInput);
            return f.result() == QDialog::Accepted && su->UserID == user;
        }
        case Road::SupervisorOverride:
            return SupervisorApproves(user, password, "VOIDAL") == TOverrideVerdict::Approved;
        }
        return false;
    }

    static void Type(QLineEdit *edit, const QString &text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    static void Enter(QLineEdit *edit) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
    }
};

} // namespace

TEST_P(NearMissLogin, OnlyTheOwnPasswordLogsIn) {
    const QString user = "SUP01";
    const QString own = GetParam() == Road::CardSwipe ? "1234" : "9999";
    ASSERT_TRUE(LogsIn(user, own)) << script.Texts().join(" | ").toStdString();
    const QStringList misses = NearMisses(own);
    ASSERT_FALSE(misses.isEmpty());
    for (const QString &miss : misses) EXPECT_FALSE(LogsIn(user, miss)) << "let in with " << miss.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, NearMissLogin,
                         ::testing::Values(Road::KeyboardForm, Road::TouchForm, Road::CardSwipe,
                                           Road::SupervisorOverride),
                         RoadName);

// The command line is the last road: a near miss of the administrator's
// password is refused before anything opens.
class NearMissCommandLine : public MainMenuFixture {
protected:
    NearMissCommandLine() {
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "0");
    }
};

TEST_F(NearMissCommandLine, RefusesTheNearMissesOfTheAdministratorsPassword) {
    for (const QString &miss : NearMisses("1234")) {
        script.Clear();
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", miss, "S1", "POSLGI"}, startUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc)) << miss.toStdString();
        EXPECT_EQ(script.LastText(), QStringLiteral("Access Denied !")) << miss.toStdString();
        delete dmFBackEnd;
    }
}
