/*
 * Drives the login decision from its small rules up to whole logins against the fixture's
 * databases. The rule tests call the hour, password and status filter functions directly. The
 * LoginCheck tests change rows through App and Sys, run CheckLogin through Fails, then read the
 * count, the answer in last, the scripted messages and the session globals. A refused login need
 * not add to the count, so count and answer are checked separately. Module() supplies the login
 * module, and login.reset() drops it so that the next call starts on a new one.
 */
#include "support/LoginFixture.h"

#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"

namespace {

// The day differs from the one in Hours, so a comparison that took the dates in would put every
// moment here after every bound and fail the cases expected to be within.
QDateTime Tod(int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, 10), QTime(h, m, s)); }
// Login-hour values carry a date of their own, which must not count.
QDateTime Hours(int h, int m, int s = 0) { return QDateTime(QDate(1899, 12, 30), QTime(h, m, s)); }

// Because the count restarts at zero, Fails gives 0 or 1 for its single attempt. A 0 does not mean
// success: a refusal outside the login hours gives 0 too, so last has to be read with it.
class LoginCheck : public LoginFixture {
protected:
    // CheckLogin with a fresh failure count; returns the count after.
    int Fails(const QString &user, const QString &password, bool group = false, const QString &shift = "S1") {
        int fails = 0;
        last = Module().CheckLogin(user, password, group, fails, shift);
        return fails;
    }
    // Holds the answer of the latest Fails call only; read it before the next one.
    bool last = false;
};

} // namespace

TEST(LoginHours, BothEndsCountAndDatesAreIgnored) {
    ui::ScriptedUi script;
    // Both bounds are tested against the time of day alone. 17:00:00 is still within 08:00 to
    // 17:00 and 17:00:01 is not. For 22:00 to 06:00, 23:00 passes the start but not the end and
    // 03:00 the reverse, so neither is admitted. Two empty fields leave only 00:00:00.
    struct Case {
        QVariant from, to;
        QDateTime now;
        bool within;
    } cases[] = {
        {Hours(8, 0), Hours(17, 0), Tod(8, 0), true},
        {Hours(8, 0), Hours(17, 0), Tod(17, 0), true},
        {Hours(8, 0), Hours(17, 0), Tod(17, 0, 1), false},
        {Hours(8, 0), Hours(17, 0), Tod(7, 59, 59), false},
        {Hours(22, 0), Hours(6, 0), Tod(23, 0), false}, // across midnight admits nobody
        {Hours(22, 0), Hours(6, 0), Tod(3, 0), false},
        {QVariant(), QVariant(), Tod(0, 0), true}, // empty fields are midnight
        {QVariant(), QVariant(), Tod(0, 0, 1), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithinLoginHours(c.from, c.to, c.now), c.within) << c.now.toString().toStdString();
    // Being outside the hours is answered silently here; the text the user sees appears only when
    // the check runs through CheckLogin.
    EXPECT_TRUE(script.messages.empty());
}

// A bound that cannot be read as a time refuses the login and reports it, unlike an empty bound,
// which counts as midnight.
TEST(LoginHours, TextThatIsNoTimeIsAnError) {
    ui::ScriptedUi script;
    EXPECT_FALSE(WithinLoginHours(QStringLiteral("half past eight"), Hours(17, 0), Tod(9, 0)));
    EXPECT_EQ(script.Texts(), QStringList{"Time Conversion Error !"});
}

TEST(LoginPasswords, ScrambledStoredTextIsNoPassword) {
    const QString stored = EncodePassword(QStringLiteral("1111"), kUserPasswordKey);
    EXPECT_TRUE(StoredPasswordIsScrambled(stored));
    EXPECT_FALSE(StoredPasswordIsScrambled(QStringLiteral("1111")));
    EXPECT_FALSE(StoredPasswordIsScrambled(QString()));
    // Blanks around the typed text are dropped before comparing. Against a scrambled value only
    // the password behind it matches; against plain text the comparison ignores case, since the
    // field sends upper case.
    struct Case {
        QString typed, stored;
        bool match;
    } cases[] = {
        {"1111", stored, true},
        {" 1111 ", stored, true},
        {"1112", stored, false},
        {stored, stored, false},           // the stored text itself
        {stored.toUpper(), stored, false}, // as the upper-case field sends it
        {"secret", "SECRET", true},        // plainly stored, case ignored
        {"SECRET", "secret", true},
        {"SECRE", "SECRET", false},
    };
    for (const auto &c : cases) EXPECT_EQ(PasswordMatches(c.typed, c.stored), c.match) << c.typed.toStdString();
}

TEST_F(LoginCheck, PlainAndScrambledStoredPasswordsLogIn) {
    // Replaces the scrambled value of C02 with plain text, so one test covers both stored forms.
    // The mixed case shows that typing plain9 still matches.
    App("update MAS_USER set M_PASSWORD = 'Plain9' where M_CODE = 'C02'");
    EXPECT_EQ(Fails("C01", "1111"), 0);
    EXPECT_TRUE(last);
    EXPECT_EQ(Fails("C02", "plain9"), 0);
    EXPECT_TRUE(last);
}

TEST_F(LoginCheck, TypingTheStoredScrambledTextIsAWrongPassword) {
    const QString stored =
        be->dbGavAppData.SelectValue("select M_PASSWORD from MAS_USER where M_CODE = 'C01'").toString();
    // An empty value would be refused as well and would make the checks below pass without proving
    // anything.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(Fails("C01", stored.toUpper()), 1);
    EXPECT_FALSE(last);
    EXPECT_EQ(Fails("C01", stored), 1);
    EXPECT_FALSE(last);
}

TEST_F(LoginCheck, SuccessSetsIdentityRightsAndFilter) {
    // Gives the cashier group a second code, so the rights list must hold both and the status
    // filter must change with it.
    Sys("insert into MAS_USERGROUPACCESS (M_CODE, M_ACCESS) values ('CSH', 'NOTDEB')");
    // A value that no login here produces, so the check on C02 proves the field was overwritten.
    su->UserID = "OLD";
    EXPECT_EQ(Fails("C02", "2222", true, " S2 "), 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(su->UserID, "C02");
    EXPECT_EQ(su->UserName, "CASHIER 2");
    EXPECT_EQ(su->UserGroup, "CSH");
    EXPECT_EQ(su->UserDrawer, "2");
    // The shift was passed with blanks around it and is kept without them.
    EXPECT_EQ(su->ShiftCode, "S2");
    EXPECT_EQ(su->CounterCode, "C01");
    EXPECT_EQ(su->UserPassword, EncodePassword("2222", kUserPasswordKey));
    // Each entry carries its line end, and contains on a string list compares whole entries, so
    // the line end belongs in the expected text.
    EXPECT_TRUE(SysSettings().Session.UserRights.contains("POSLGI\r\n"));
    EXPECT_TRUE(SysSettings().Session.UserRights.contains("NOTDEB\r\n"));
    EXPECT_EQ(SysSettings().Session.UserStatusFilter, " Where (m_Status like '1%' or m_Status like '3%' ) ");
}

TEST_F(LoginCheck, FailedLoginLeavesTheLastIdentity) {
    ASSERT_EQ(Fails("C01", "1111"), 0);
    // A copy taken before the failed attempt; the identity and the rights must both survive it.
    const QStringList rights = SysSettings().Session.UserRights;
    EXPECT_EQ(Fails("ADMIN", "1111"), 1);
    EXPECT_EQ(su->UserID, "C01");
    EXPECT_EQ(SysSettings().Session.UserRights, rights);
}

TEST_F(LoginCheck, WhatCountsAsAFailure) {
    // Narrows the hours of C02 to half an hour that does not include the fixture's clock, so a
    // correct password is still refused.
    App("update MAS_USER set M_DATEFROM = '1899-12-30 08:00:00', M_DATETO = '1899-12-30 08:30:00' "
        "where M_CODE = 'C02'");
    struct Case {
        const char *user, *password, *shift;
        int fails;
    } cases[] = {
        {"C01", "9999", "S1", 1}, // wrong password
        {"C09", "1111", "S1", 1}, // no such user
        {"C01", "1111", "S9", 1}, // no such shift
        {"c01", "1111", "S1", 1}, // the ID is matched exactly
        {"C02", "2222", "S1", 0}, // outside the login hours
    };
    for (const auto &c : cases) {
        // Only the last case's message is left for the check after the loop, so the case outside
        // the hours has to stay last.
        script.Clear();
        EXPECT_EQ(Fails(c.user, c.password, false, c.shift), c.fails) << c.user << " " << c.password;
        EXPECT_FALSE(last);
    }
    EXPECT_EQ(script.Texts(), QStringList{"User not allow to login at this time !"});
}

TEST_F(LoginCheck, ThreeWrongPasswordsCountToThree) {
    int fails = 0;
    // Calls CheckLogin directly because it adds to the caller's count; Fails would start again
    // from zero on every attempt.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Module().CheckLogin("C01", "0000", false, fails, "S1"));
    EXPECT_EQ(fails, 3);
    EXPECT_TRUE(script.messages.empty()); // the form reports
}

TEST_F(LoginCheck, LoginHoursAtBothEnds) {
    App("update MAS_USER set M_DATEFROM = '2001-01-01 08:00:00', M_DATETO = '2001-01-01 17:00:00' "
        "where M_CODE = 'C01'");
    // One second past the end is refused without counting as a failure, while the loop below
    // accepts both bounds exactly.
    At(17, 0, 1);
    EXPECT_EQ(Fails("C01", "1111"), 0);
    EXPECT_FALSE(last);
    EXPECT_EQ(script.Texts(), QStringList{"User not allow to login at this time !"});
    for (const QTime t : {QTime(8, 0), QTime(17, 0)}) {
        At(t.hour(), t.minute());
        EXPECT_EQ(Fails("C01", "1111"), 0);
        EXPECT_TRUE(last) << t.toString().toStdString();
    }
}

TEST_F(LoginCheck, InactiveUser) {
    App("update MAS_USER set M_ACTIVE = 'F' where M_CODE = 'C01'");
    // Only F is reported and counted as an inactive user. Another value such as X is refused too,
    // but without message or count.
    App("update MAS_USER set M_ACTIVE = 'X' where M_CODE = 'C02'");
    EXPECT_EQ(Fails("C01", "1111"), 1);
    EXPECT_FALSE(last);
    EXPECT_EQ(script.Texts(), QStringList{"Inactive User !"});
    script.Clear();
    EXPECT_EQ(Fails("C02", "2222"), 0);
    EXPECT_FALSE(last);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(LoginCheck, StoreList) {
    // No rows: every store.
    EXPECT_EQ(Fails("C01", "1111"), 0);
    EXPECT_TRUE(last);
    // The first row turns the list into a restriction: with S02 alone, this counter's store is no
    // longer allowed. Adding S01 below lets the user in again.
    App("insert into MAS_USER_STORE (M_USERCODE, M_STORE) values ('C01', 'S02')");
    login.reset();
    EXPECT_EQ(Fails("C01", "1111"), 0);
    EXPECT_FALSE(last);
    EXPECT_TRUE(script.messages.empty());
    App("insert into MAS_USER_STORE (M_USERCODE, M_STORE) values ('C01', 'S01')");
    EXPECT_EQ(Fails("C01", "1111"), 0);
    EXPECT_TRUE(last);
}

TEST_F(LoginCheck, GroupLoginRightOnlyWithGroupCheck) {
    // The user and password stay valid throughout, so the group flag alone decides between the two
    // logins below. The denial is reported but not counted as a failure.
    Sys("delete from MAS_USERGROUPACCESS where M_CODE = 'CSH' and M_ACCESS = 'POSLGI'");
    EXPECT_EQ(Fails("C01", "1111", true), 0);
    EXPECT_FALSE(last);
    EXPECT_EQ(script.Texts(), QStringList{"Group Access Denied !"});
    script.Clear();
    EXPECT_EQ(Fails("C01", "1111", false), 0);
    EXPECT_TRUE(last);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(LoginCheck, AutomaticShiftFollowsTheClosedOne) {
    App("insert into MAS_SHIFT (M_CODE, M_DESC, M_STARTTIME, M_ENDTIME) values ('S3', 'NIGHT', "
        "'1899-12-30 20:00:00', '1899-12-30 23:59:59')");
    SysSettings().Paths.KelvIniFile->WriteBool("CLOSING REPORT", "AUTO_SHIFT_RUNNING", true);
    // The shift after the closed one is taken: S1 gives S2. The last one stays, so S3 gives S3 and
    // does not wrap round to S1. An unknown or empty closed shift starts at the first.
    struct Case {
        const char *closed, *code, *desc;
    } cases[] = {{"S1", "S2", "EVENING"},
                 {"S2", "S3", "NIGHT"},
                 {"S3", "S3", "NIGHT"},
                 {"XX", "S1", "MORNING"},
                 {"", "S1", "MORNING"}};
    for (const auto &c : cases) {
        SysSettings().Paths.KelvIniFile->WriteString("EOS", "EOS_SHIFT_CLOSED", c.closed);
        // The proposal is the shift's description, while the login below stores its code; both
        // have to follow the same closed shift.
        EXPECT_EQ(Module().ProposeShift(), c.desc) << c.closed;
        // The shift typed at login is overruled.
        EXPECT_EQ(Fails("C01", "1111", false, "S1"), 0);
        ASSERT_TRUE(last);
        EXPECT_EQ(su->ShiftCode, c.code) << c.closed;
    }
}

TEST_F(LoginCheck, ProposedShiftByItsHoursWithoutAutomaticShifts) {
    At(9, 0);
    EXPECT_EQ(Module().ProposeShift(), "MORNING");
    At(14, 0);
    EXPECT_EQ(Module().ProposeShift(), "EVENING");
    // Although EVENING was just proposed, the shift table stands on its first record, so the
    // search does not leave the cursor on its match.
    EXPECT_EQ(Module().tblShift.RecNo(), 1);
    EXPECT_EQ(Module().ShiftCodeOfDesc("EVENING"), "S2");
    EXPECT_EQ(Module().ShiftCodeOfDesc("NONE"), "");
    // The clock is still at 14:00, which no remaining shift covers, so nothing is proposed.
    App("delete from MAS_SHIFT where M_CODE = 'S2'");
    login.reset();
    EXPECT_EQ(Module().ProposeShift(), "");
}

TEST(UserStatusFilter, ByNotMemAndNotDeb) {
    // The argument is the rights list as one text, each entry ending in CR LF with a further LF
    // between entries. Both codes together give a pattern of their own rather than the two single
    // filters joined, and neither code gives no condition at all.
    EXPECT_EQ(BuildUserStatusFilter("NOTMEM\r\n\nNOTDEB\r\n"), " Where m_Status like '-1%'");
    EXPECT_EQ(BuildUserStatusFilter("POSLGI\r\n\nNOTDEB\r\n"), " Where (m_Status like '1%' or m_Status like '3%' ) ");
    EXPECT_EQ(BuildUserStatusFilter("NOTMEM\r\n"), " Where (m_Status like '2%' or m_Status like '3%' ) ");
    EXPECT_EQ(BuildUserStatusFilter("POSLGI\r\n"), "");
}

TEST_F(LoginCheck, CardSwipeFindsPlainAndScrambledCardsAndLogsIn) {
    App("update MAS_USER set M_CARDID = 'CARD-01' where M_CODE = 'C01'");
    App("update MAS_USER set M_CARDID = ? where M_CODE = 'C02'", {EncodePassword("5555", kUserPasswordKey)});
    App("update MAS_USER set M_PASSWORD = 'PLAIN7' where M_CODE = 'C02'");
    // The lookup returns the password in the form a user would type: C01's is unscrambled to 1111
    // and C02's plain text comes back as stored. It can therefore go straight into CheckLogin.
    struct Case {
        const char *card, *user, *password;
    } cases[] = {{" CARD-01 ", "C01", "1111"}, {"5555", "C02", "PLAIN7"}};
    for (const auto &c : cases) {
        const TCardLogin found = LookupCardLogin(c.card);
        ASSERT_TRUE(found.Found) << c.card;
        EXPECT_EQ(found.UserID, c.user);
        EXPECT_EQ(found.Password, c.password);
        EXPECT_EQ(Fails(found.UserID, found.Password), 0);
        EXPECT_TRUE(last) << c.card;
    }
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(LoginCheck, UnknownCardIsReportedAndQuotesStayText) {
    App("update MAS_USER set M_CARDID = 'CARD-01' where M_CODE = 'C01'");
    // A swipe longer than the card column (a whole track, a scanner burst)
    // is an unknown card too, not a database error.
    for (const QString &card :
         {QStringLiteral("NOPE"), QStringLiteral("x' or M_CARDID = 'CARD-01"),
          QStringLiteral("CARD-01") + QString(40, QLatin1Char('9')), QString(31, QLatin1Char('7'))}) {
        script.Clear();
        EXPECT_FALSE(LookupCardLogin(card).Found);
        // The message repeats the whole swipe, including the overlong ones, without shortening it.
        EXPECT_EQ(script.Texts(), QStringList{"Card No. not found !\n\r" + card});
    }
    script.Clear();
    // A blank swipe counts as no card and stays silent, unlike an unknown one.
    EXPECT_FALSE(LookupCardLogin("   ").Found);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(LoginCheck, GlobalPointerFollowsTheModule) {
    // The fixture does not build the module by itself; the first Module() call does, and the
    // global is null again once the module is destroyed.
    EXPECT_EQ(dmSystemLogin, nullptr);
    Module();
    EXPECT_EQ(dmSystemLogin, login.get());
    login.reset();
    EXPECT_EQ(dmSystemLogin, nullptr);
}
