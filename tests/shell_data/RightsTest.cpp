/*
 * Checks who may use a protected function and what is recorded about it. CheckFunctionAccess first
 * looks for the code in the session's rights; if it is missing, the override handler is asked, and
 * the outcome goes to Approval, the TOV log and the counter's audit roll. The Rights fixture
 * answers in place of the dialog, passing the typed ID and password to SupervisorApproves. Session
 * settings, Approval and the handler are global, so the fixture sets them before each test and its
 * destructor resets the handler, the log settings and Approval.
 */
#include "support/LoginFixture.h"

#include "platform/Errors.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "shell/RightsCheck.h"
#include "support/OverrideAnswers.h"

#include <QFile>

namespace {

// Tests set typedId and typedPassword before asking for access; the handler reads them when it is
// called, not when it is installed.
class Rights : public LoginFixture {
protected:
    Rights() {
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = dir.File("Tov.log");
        Approval = TApprovalState{};
        su->UserID = "C01";
        // Leaves out VOIDAL, REFUND and BELCOS, so asking for one of these has to go through an
        // override.
        SysSettings().Session.UserRights = QStringList{"POSLGI\r\n", "SEARCH\r\n"};
        // The dialog as the supervisor would fill it, deciding by its OK rule.
        AnswerOverrides([this](const QString &caption, const QString &code, QString &supervisor) {
            captions << caption;
            supervisor = typedId;
            return SupervisorApproves(typedId, typedPassword, code) == TOverrideVerdict::Approved;
        });
    }
    // The handler captures this fixture, so it has to be removed here; an override asked for later
    // would otherwise reach a destroyed object.
    ~Rights() override {
        AnswerOverrides(nullptr);
        SysSettings().Devices.EnableTOVLog = false;
        SysSettings().Devices.TOVLogFileName.clear();
        Approval = TApprovalState{};
    }
    // A missing file reads as an empty text, so a test can expect "" whether or not a log was
    // created.
    QString Tov() const {
        QFile f(dir.File("Tov.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString Roll() {
        return be->DBGavo
            .SelectValue("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'")
            .toString();
    }

    // Gains one entry each time the override is asked for; an empty list proves that no dialog was
    // needed.
    QStringList captions;
    QString typedId, typedPassword;
};

} // namespace

TEST(RightsRule, CodeHeldAnywhereInTheListText) {
    // The session rule is a search within the text, so REFUND is found inside XREFUNDX. The
    // supervisor's group is held to a stricter rule, where the code must be equal.
    SysSettings().Session.UserRights = QStringList{"POSLGI\r\n", "XREFUNDX\r\n"};
    EXPECT_TRUE(HoldsFunctionCode("REFUND")); // inside a longer entry
    EXPECT_TRUE(HoldsFunctionCode("POSLGI"));
    EXPECT_FALSE(HoldsFunctionCode("refund")); // taken as given
    EXPECT_TRUE(UserHasRight("refund"));       // upper-cased first
    EXPECT_FALSE(UserHasRight("VOIDAL"));
    SysSettings().Session.UserRights.clear();
    EXPECT_FALSE(UserHasRight("POSLGI"));
}

TEST_F(Rights, CashierHoldingTheCodePassesWithoutDialogOrLog) {
    // A marker to show that a check for another code leaves the refund approver alone, while the
    // general approver becomes the cashier.
    Approval.RefundApprovedByUserID = "EARLIER";
    EXPECT_TRUE(CheckFunctionAccess("SEARCH", "Search", true));
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(Approval.ApprovedByUserID, "C01");
    EXPECT_EQ(Approval.RefundApprovedByUserID, "EARLIER");
    EXPECT_EQ(Tov(), "");
    EXPECT_EQ(Roll(), "");
}

TEST_F(Rights, OverrideRecordsTheSupervisorAndLogsIt) {
    typedId = "SUP01";
    typedPassword = "9999";
    EXPECT_TRUE(CheckFunctionAccess("VOIDAL", "Void All", true));
    EXPECT_EQ(captions, QStringList{"Supervisor Override - Void All"});
    EXPECT_EQ(Approval.ApprovedByUserID, "SUP01");
    EXPECT_EQ(Approval.RefundApprovedByUserID, "");
    EXPECT_TRUE(Tov().contains("Supervisor SUPERVISOR 1")) << Tov().toStdString();
    // An approval is logged with the supervisor's name, whereas a refusal carries the ID that was
    // typed.
    EXPECT_TRUE(Roll().contains("Supervisor SUPERVISOR 1\r\n Override Void All\r\n")) << Roll().toStdString();
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Rights, RefundOverrideSetsBothApprovers) {
    typedId = "SUP01";
    typedPassword = "9999";
    // The REFUND code is what fills the second approver; the same supervisor approving VOIDAL
    // leaves it empty.
    EXPECT_TRUE(CheckFunctionAccess("REFUND", "Refund", true));
    EXPECT_EQ(Approval.ApprovedByUserID, "SUP01");
    EXPECT_EQ(Approval.RefundApprovedByUserID, "SUP01");
}

TEST_F(Rights, RefusedOverrideAbortsOrAnswersFalse) {
    typedId = "SUP01";
    typedPassword = "0000";
    // The last argument chooses how a refusal ends: true throws EAbort, so the caller's action
    // stops, and false returns false for the caller to handle. The message appears either way.
    EXPECT_THROW(CheckFunctionAccess("VOIDAL", "Void All", true), EAbort);
    EXPECT_EQ(script.Texts(), QStringList{"Invalid User Level On Module Access !"});
    // Approval was empty before the call, so the check itself put the cashier here and the refused
    // supervisor did not replace it.
    EXPECT_EQ(Approval.ApprovedByUserID, "C01");
    script.Clear();
    EXPECT_FALSE(CheckFunctionAccess("BELCOS", "Selling Below Unit Cost", false));
    EXPECT_EQ(script.Texts(), QStringList{"Invalid User Level On Module Access !"});
}

// Every refusal is on the TOV log and the audit roll, with the supervisor ID
// typed when there was one; the password typed is on neither.
TEST_F(Rights, RefusedOverrideIsLoggedWithTheIdTypedAndNeverThePassword) {
    // The entry is the roll's text after the heading, and tov holds the same lines as the log
    // shows them. An ID is logged even if no such user exists, but left out when it is empty or
    // too long.
    struct Case {
        const char *id, *password, *entry;
        QStringList tov;
    } const cases[] = {
        // A wrong password, an unknown user, the dialog closed with nothing typed.
        {"SUP01",
         "0000",
         "Override Refused Void All\r\n Supervisor ID SUP01\r\n",
         {"Override Refused Void All", "Supervisor ID SUP01"}},
        {"NOBODY",
         "7777",
         "Override Refused Void All\r\n Supervisor ID NOBODY\r\n",
         {"Override Refused Void All", "Supervisor ID NOBODY"}},
        {"", "", "Override Refused Void All\r\n", {"Override Refused Void All"}},
        // Too long for an ID: perhaps the password typed in the wrong field.
        {"SECRET99", "9999", "Override Refused Void All\r\n", {"Override Refused Void All"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Clears both records before each case, since the comparisons below expect exactly one
        // entry.
        be->DBGavo.ExecSQL("update POS_COUNTER set CTR_AUDITLST = '' where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
        QFile::remove(dir.File("Tov.log"));
        typedId = c.id;
        typedPassword = c.password;
        EXPECT_FALSE(CheckFunctionAccess("VOIDAL", "Void All", false));
        // The roll's entry: its heading line, then the text.
        const QString roll = Roll();
        // Only the brackets of the heading are checked, so its content may vary between runs.
        EXPECT_TRUE(roll.startsWith('[') && roll.endsWith("]\r\n" + QString::fromLatin1(c.entry)))
            << roll.toStdString();
        // A log line has a prefix, two blanks and then the text. Cutting after the first pair of
        // blanks and trimming leaves, for example, "Supervisor ID SUP01", which also removes the
        // carriage return.
        QStringList tov;
        for (const QString &line : Tov().split('\n', Qt::SkipEmptyParts))
            tov << line.mid(line.indexOf("  ") + 2).trimmed();
        EXPECT_EQ(tov, c.tov) << Tov().toStdString();
        // SECRET99 is looked for in every case because there it was typed as the ID, where the
        // password column would not cover it.
        for (const char *secret : {c.password, "SECRET99"}) {
            // Every string contains the empty one, so the case without a password would fail here
            // if it were not skipped.
            if (!*secret) continue;
            EXPECT_FALSE(Tov().contains(secret)) << Tov().toStdString();
            EXPECT_FALSE(roll.contains(secret)) << roll.toStdString();
        }
    }
    EXPECT_EQ(Approval.ApprovedByUserID, "C01");
}

TEST_F(Rights, WithoutADialogEveryOverrideIsRefused) {
    // Having no handler counts as a refusal with the usual message, not as an approval.
    AnswerOverrides(nullptr);
    EXPECT_FALSE(CheckFunctionAccess("VOIDAL", "Void All", false));
    EXPECT_EQ(script.Texts(), QStringList{"Invalid User Level On Module Access !"});
}

TEST_F(Rights, SupervisorOkDecision) {
    App("update MAS_USER set M_ACTIVE = 'F' where M_CODE = 'ADMIN'");
    const QString stored = EncodePassword("9999", kUserPasswordKey);
    // An empty ID or a blank password is not a refusal: the verdict names the field to return to.
    // Refused covers an unknown or inactive user, a wrong password and a group without exactly
    // this code, so VOIDA does not pass for VOIDAL.
    struct Case {
        const char *id, *password, *code;
        TOverrideVerdict verdict;
    } cases[] = {
        {"SUP01", "9999", "VOIDAL", TOverrideVerdict::Approved},
        {" SUP01 ", "9999", "VOIDAL", TOverrideVerdict::Approved},
        {"", "9999", "VOIDAL", TOverrideVerdict::FocusId},
        {"SUP01", " ", "VOIDAL", TOverrideVerdict::FocusPassword},
        {"NOBODY", "9999", "VOIDAL", TOverrideVerdict::Refused},
        {"SUP01", "9998", "VOIDAL", TOverrideVerdict::Refused},
        {"C01", "1111", "VOIDAL", TOverrideVerdict::Refused},   // group lacks the code
        {"SUP01", "9999", "VOIDA", TOverrideVerdict::Refused},  // the group's code must be equal
        {"ADMIN", "1234", "VOIDAL", TOverrideVerdict::Refused}, // inactive
    };
    for (const auto &c : cases)
        EXPECT_EQ(SupervisorApproves(c.id, c.password, c.code), c.verdict) << c.id << " " << c.code;
    // The stored scrambled text is no password here either.
    EXPECT_EQ(SupervisorApproves("SUP01", stored.toUpper(), "VOIDAL"), TOverrideVerdict::Refused);
    // These verdicts come without a message; the refusal text is shown by CheckFunctionAccess,
    // which keeps it to one message per refusal.
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Rights, SupervisorOutsideHoursMayRetryOrClose) {
    // Moves only the start of the hours past the fixture's clock. The password and right still
    // hold, so the verdict is StayOpen instead of Refused.
    App("update MAS_USER set M_DATEFROM = '1899-12-30 10:00:00' where M_CODE = 'SUP01'");
    EXPECT_EQ(SupervisorApproves("SUP01", "9999", "VOIDAL"), TOverrideVerdict::StayOpen);
    EXPECT_EQ(script.Texts(), QStringList{"User not allow to login at this time !"});
    // Closing the dialog then refuses once.
    script.Clear();
    // Stands for a dialog closed without approval.
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_FALSE(CheckFunctionAccess("VOIDAL", "Void All", false));
    EXPECT_EQ(script.Texts(), QStringList{"Invalid User Level On Module Access !"});
}

TEST_F(Rights, SupervisorCardSwipe) {
    App("update MAS_USER set M_CARDID = 'SUPCARD' where M_CODE = 'SUP01'");
    QString id;
    // The card alone identifies the supervisor and no password is asked for; the code is still
    // passed along for the decision.
    EXPECT_EQ(SupervisorApprovesByCard("SUPCARD", "VOIDAL", id), TOverrideVerdict::Approved);
    EXPECT_EQ(id, "SUP01");
    EXPECT_EQ(SupervisorApprovesByCard("OTHER", "VOIDAL", id), TOverrideVerdict::StayOpen);
    // An unknown card clears the ID left by the earlier swipe, so the previous supervisor is not
    // carried over.
    EXPECT_EQ(id, "");
    EXPECT_EQ(script.Texts(), QStringList{"Card No. not found !\n\rOTHER"});
}
