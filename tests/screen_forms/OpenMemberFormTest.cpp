// The open member of the sale through the sales screen's Open Member
// function: a swiped card read into the header, Cancel putting the header's
// card fields back, swipes of three tracks one after another, and the
// choice of the CRM program among the slots of Kelv.ini.
#include "support/ScreenFormFixture.h"
#include "sale/dm_KElv.h"
#include "payment/forms/dlg_CustomerCRM.h"
#include "screen/forms/frm_OpenMember.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A member card of two tracks by default; a three-track kind besides.
const char *const kOpenMembIni = R"([Open_Member]
Default=Member
Member_Format=MEMBER_CARD
Long_Format=LONG_CARD

[MEMBER_CARD]
NO_TRACK=2
Separator_Symbol=^
Param_ID=0
Position_ID=2,3
Param_Name=1
Position_Name=1,0
Validate=NONE

[LONG_CARD]
NO_TRACK=3
Separator_Symbol=^
Param_ID=0
Position_ID=1,0
Param_Name=1
Position_Name=1,0
Validate=MOD10
)";

using OpenMemberDialog = ModalAnswer<TfrmOpenMember>;

// Each test lines up its steps in a ModalAnswer before it runs the function, since the dialog is
// modal and the steps act on it while it is open. The header is checked once the function has
// returned.
class OpenMemberForm : public ScreenFormFixture {
protected:
    // Two tracks are the starting point for each test here. A test that needs the three-track kind
    // writes the ini again before it opens the dialog.
    void BeforeForm() override { WriteIni(kOpenMembIni); }
    // The old content is replaced as a whole. The file is closed when f goes out of scope, so the
    // text is on disk by the time the caller goes on. ASSERT_TRUE needs a void function and leaves
    // only this helper, not the test that called it.
    void WriteIni(const QByteArray &text) {
        QFile f(SysUtil->OpenMembIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString H(const char *field) { return Header().FieldByName(field)->AsString(); }
    // Gives the sale an earlier card, so that a test can tell fields that were put back or emptied
    // from fields that were never touched.
    void SetHeader(const QString &type, const QString &code, const QString &name) {
        Header().Edit();
        Header().FieldByName("SALES_OPENMEMB_TYPE")->SetAsString(type);
        Header().FieldByName("SALES_OPENMEMB_CODE")->SetAsString(code);
        Header().FieldByName("SALES_OPENMEMB_NAME")->SetAsString(name);
    }

    // A swipe: each track line typed into the card edit and entered.
    static OpenMemberDialog::Step Swipe(const QString &line) {
        // The line is captured by value because the step runs later, when the dialog is open and
        // the caller's string may be gone. One step is one track, so a full card takes as many
        // steps as NO_TRACK says.
        return [line](TfrmOpenMember &dlg) {
            dlg.cedAmount->setText(line);
            QTest::keyClick(dlg.cedAmount, Qt::Key_Return);
        };
    }
    static void PressOk(TfrmOpenMember &dlg) { dlg.pnlOK->click(); }
    static void PressCancel(TfrmOpenMember &dlg) { dlg.pnlCancel->click(); }
};

TEST_F(OpenMemberForm, ASwipedCardIsReadIntoTheHeader) {
    // The separator splits the line into K123 and Member One. Position_ID=2,3 takes three
    // characters from the second on, giving 123; Position_Name=1,0 takes the name from its first
    // character to the end. The name is expected in capitals. The second track completes the card
    // and adds nothing to the fields.
    OpenMemberDialog answer({Swipe(QStringLiteral("K123^Member One")), Swipe(QStringLiteral(";0000=1234?")),
                             [](TfrmOpenMember &dlg) {
                                 EXPECT_EQ(dlg.edCode->text(), QStringLiteral("123"));
                                 EXPECT_EQ(dlg.edName->text(), QStringLiteral("MEMBER ONE"));
                                 EXPECT_EQ(dlg.edType->text(), QStringLiteral("MEMBER_CARD"));
                                 EXPECT_EQ(dlg.Tracks().Counter(), 1) << "the second track was passed over";
                             },
                             PressOk});
    ASSERT_TRUE(form->RunAction(QStringLiteral("Open Member")));
    EXPECT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_EQ(H("SALES_OPENMEMB_TYPE"), QStringLiteral("MEMBER_CARD"));
    EXPECT_EQ(H("SALES_OPENMEMB_CODE"), QStringLiteral("123"));
    EXPECT_EQ(H("SALES_OPENMEMB_NAME"), QStringLiteral("MEMBER ONE"));
    EXPECT_EQ(script.Texts(), QStringList()) << "no message";
}

TEST_F(OpenMemberForm, CancelPutsTheHeaderFieldsBack) {
    SetHeader(QStringLiteral("OLD_KIND"), QStringLiteral("777"), QStringLiteral("EARLIER HOLDER"));
    // Only the first of the two tracks is sent. The number is already in the dialog by then, so
    // Cancel has something to undo even in the middle of a card.
    OpenMemberDialog answer({Swipe(QStringLiteral("K123^Member One")),
                             [](TfrmOpenMember &dlg) { EXPECT_EQ(dlg.edCode->text(), QStringLiteral("123")); },
                             PressCancel});
    ASSERT_TRUE(form->RunAction(QStringLiteral("Open Member")));
    EXPECT_TRUE(answer.Ran());
    EXPECT_EQ(H("SALES_OPENMEMB_TYPE"), QStringLiteral("OLD_KIND"));
    EXPECT_EQ(H("SALES_OPENMEMB_CODE"), QStringLiteral("777"));
    EXPECT_EQ(H("SALES_OPENMEMB_NAME"), QStringLiteral("EARLIER HOLDER"));
}

TEST_F(OpenMemberForm, OkWithoutANumberEmptiesTheCardType) {
    OpenMemberDialog answer({[](TfrmOpenMember &dlg) { QTest::keyClick(dlg.cedAmount, Qt::Key_F12); }, PressOk});
    // The type is empty from the start, so the effect shows in the other two fields: 777 and its
    // holder must be gone after F12 and OK.
    SetHeader(QString(), QStringLiteral("777"), QStringLiteral("EARLIER HOLDER"));
    ASSERT_TRUE(form->RunAction(QStringLiteral("Open Member")));
    EXPECT_EQ(H("SALES_OPENMEMB_TYPE"), QString());
    EXPECT_EQ(H("SALES_OPENMEMB_CODE"), QString());
    EXPECT_EQ(H("SALES_OPENMEMB_NAME"), QString());
}

// Three tracks a swipe: the second card is read as well as the first, and a
// number that fails the MOD10 check is refused without reaching the header.
TEST_F(OpenMemberForm, SwipesOfThreeTracksAreEachRead) {
    // Default=Long leads through Long_Format to the section LONG_CARD, with three tracks and the
    // MOD10 check. The form already exists here, so the new text has to be in place before the
    // function runs.
    WriteIni(QByteArray(kOpenMembIni).replace("Default=Member", "Default=Long"));
    // Only the first track carries number and name. The other two fill up the count; without them
    // the next card's first line would arrive as a later track of this one.
    const auto swipe3 = [](const QString &first) {
        return std::vector<OpenMemberDialog::Step>{Swipe(first), Swipe(QStringLiteral(";2")),
                                                   Swipe(QStringLiteral(";3"))};
    };
    // Both numbers pass MOD10: their digit sums, with every second digit from the right doubled,
    // are 70 and 30.
    std::vector<OpenMemberDialog::Step> steps = swipe3(QStringLiteral("79927398713^First Holder"));
    for (const auto &s : swipe3(QStringLiteral("4111111111111111^Second Holder"))) steps.push_back(s);
    // The last digit raises the sum from 30 to 31, so the check fails. One track is enough, as the
    // refusal comes on the first line and the second card's number stays in the dialog.
    steps.push_back(Swipe(QStringLiteral("4111111111111112^Bad Number")));
    steps.push_back([](TfrmOpenMember &dlg) {
        EXPECT_EQ(dlg.edCode->text(), QStringLiteral("4111111111111111"));
        EXPECT_EQ(dlg.Tracks().Counter(), 1) << "the refused card leaves the counter at the start";
    });
    steps.push_back(PressOk);
    OpenMemberDialog answer(steps);
    ASSERT_TRUE(form->RunAction(QStringLiteral("Open Member")));
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_EQ(H("SALES_OPENMEMB_TYPE"), QStringLiteral("LONG_CARD"));
    EXPECT_EQ(H("SALES_OPENMEMB_CODE"), QStringLiteral("4111111111111111"));
    EXPECT_EQ(H("SALES_OPENMEMB_NAME"), QStringLiteral("SECOND HOLDER"));
    // The whole list is compared, so this also shows that the two good cards brought up no
    // message.
    EXPECT_EQ(script.Texts().join(QStringLiteral("|")), QStringLiteral("Invalid Card No. !\n\r4111111111111112"));
}

TEST_F(OpenMemberForm, OkRefusesATypedNumberThatFailsMod10) {
    WriteIni(QByteArray(kOpenMembIni).replace("Default=Member", "Default=Long"));
    // The number is typed straight into the code field, so no swipe has checked it and OK has to.
    // The MOD10 sum of 12345 is 5+8+3+4+1 = 21, not a multiple of ten.
    OpenMemberDialog answer({[](TfrmOpenMember &dlg) {
                                 QTest::keyClicks(dlg.edCode, QStringLiteral("12345"));
                                 dlg.pnlOK->click();
                             },
                             [](TfrmOpenMember &dlg) {
                                 EXPECT_TRUE(dlg.isVisible()) << "the form stays open";
                                 // keyClicks adds to what is there, so the refused number has to
                                 // go first.
                                 dlg.edCode->clear();
                                 QTest::keyClicks(dlg.edCode, QStringLiteral("79927398713"));
                             },
                             PressOk});
    ASSERT_TRUE(form->RunAction(QStringLiteral("Open Member")));
    EXPECT_EQ(H("SALES_OPENMEMB_CODE"), QStringLiteral("79927398713"));
    EXPECT_EQ(script.Texts().join(QStringLiteral("|")), QStringLiteral("Invalid Card No. !\n\r12345"));
}

// ---------------------------------------------------------------- CRM

TEST_F(OpenMemberForm, TheCrmDialogShowsTheSlotsInUseAndKeepsTheChosenPath) {
    // A real file is needed, because the choice is accepted only if the program can be run, as the
    // second half of the test shows.
    const QString stub = SysSettings().Paths.AppPath + QStringLiteral("crm3.sh");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
    }
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString section = QStringLiteral("FRONT POS SETTING");
    // The ini keys count from 1, the arrays and buttons from 0: CRM_INTEGRATION_3 belongs to
    // CrmIntegration[2] and btnCRM[2]. Slot 3 gets no CRM_NAME, and slot 4 is not set up, so its
    // button is expected to be hidden.
    for (int n : {1, 2, 3})
        SysSettings().Paths.KelvIniFile->WriteString(section, QStringLiteral("CRM_INTEGRATION_%1").arg(n), "1");
    SysSettings().Paths.KelvIniFile->WriteString(section, QStringLiteral("CRM_NAME_1"), QStringLiteral("Alpha Club"));
    SysSettings().Paths.KelvIniFile->WriteString(section, QStringLiteral("CRM_NAME_2"), QStringLiteral("Beta Club"));
    TdmKELV &sale = form->Sale();
    sale.Settings.CrmIntegration[0] = sale.Settings.CrmIntegration[1] = sale.Settings.CrmIntegration[2] = true;
    sale.Settings.CrmAppsPath[2] = stub;

    ModalAnswer<TdlgCustomerCRM> answer([](TdlgCustomerCRM &dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Membership  Type"));
        EXPECT_EQ(dlg.btnCRM[0]->text(), QStringLiteral("Alpha Club"));
        EXPECT_TRUE(dlg.btnCRM[2]->isVisible());
        EXPECT_EQ(dlg.btnCRM[2]->text(), QString()) << "a slot without a name has no caption";
        EXPECT_FALSE(dlg.btnCRM[3]->isVisible());
        dlg.btnCRM[2]->click();
    });
    EXPECT_EQ(PickCrmProgram(sale, form.get()), stub);
    EXPECT_TRUE(answer.Ran());
    EXPECT_EQ(sale.CrmChosenPath, stub);

    // The same slot set to a file that cannot be run: a message, no CRM.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner);
    // CrmChosenPath still holds the stub from the first choice, so the failed one has to empty it
    // as well as return an empty path.
    ModalAnswer<TdlgCustomerCRM> again([](TdlgCustomerCRM &dlg) { dlg.btnCRM[2]->click(); });
    EXPECT_EQ(PickCrmProgram(sale, form.get()), QString());
    EXPECT_EQ(sale.CrmChosenPath, QString());
    EXPECT_TRUE(script.Texts().join(QStringLiteral("|")).contains(QStringLiteral("without CRM")));
}

} // namespace
