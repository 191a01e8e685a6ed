// Select Customer's CRM search: the stub program records its arguments and
// answers through Get/customer.ini; a hanging stub is stopped at the
// time-out with a message and leaves the sale without a customer.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "payment/CrmExchange.h"
#include "screen/forms/CrmAnswers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "screen/CustomerFunctions.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

namespace {

// Drives the customer search from the sale through the real exchange to a stub program and back.
// Stub writes the program and enters it in the sale's settings, so it must come before Select; the
// stub's answer file is then read and applied to the sale header, which the tests inspect along
// with the messages shown. The stub's stored arguments show what it was asked.
class CustomerCrmSearch : public ScreenLogicFixture {
protected:
    QString Rights() const override { return S("POS001"); }

    // A CRM stub in its own folder: records its arguments, then runs body.
    QString Stub(const QString &body) {
        // The script finds its folder from $0, so arguments and answer land beside it whatever the
        // working directory is.
        const QString path =
            dir.Write(S("crm/crm.sh"),
                      (S("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n") + body + S("\n")).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The shell's redirection doesn't create folders, so Get must exist before the stub writes
        // its answer there.
        QDir().mkpath(dir.Path() + S("/crm/Get"));
        TSaleSettings &s = till->sale->Settings;
        s.CrmOn = true;
        // The switch and the path share index 0, so the search finds this stub under the same
        // entry it sees turned on.
        s.CrmIntegration[0] = true;
        s.CrmAppsPath[0] = path;
        return path;
    }
    QString Args() {
        QFile f(dir.Path() + S("/crm/args"));
        // Empty when the stub never ran, as the file is then missing.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The search as Select Customer runs it, through the exchange.
    screen::TCrmSelectResult Select(int timeoutSeconds = 30) {
        // The callback receives the program's path from the search and turns the exchange's result
        // into the answer that is applied. The time-out is handed in here so that the hanging test
        // can use 1 second instead of 30.
        return screen::SelectCrmCustomer(*till->sale, dir.Path(), {}, [timeoutSeconds](const QString &program) {
            return screen::CrmSearchAnswerOf(payment::TCrmExchange(program, timeoutSeconds).SearchCustomer());
        });
    }
    QString Header(const char *f) { return till->sale->tblSales.FieldByName(S(f))->AsString().trimmed(); }

    TempDir dir;
};

// The quoted 'E' keeps the shell from expanding anything in the text. The closing E must stand
// alone on its line, which the newline added by Stub ensures.
const char *kAnswer = "cat > \"$(dirname \"$0\")/Get/customer.ini\" <<'E'\n[RESULT]\nSTATUS=1\nID=M0042\n"
                      "NAME=Siti Aminah\nADDR1=12 Jalan Mawar\nGROUP=GOLD\nPOINT=150\nE";

} // namespace

TEST_F(CustomerCrmSearch, FoundMemberGoesOnTheHeaderWithItsCodeAsTelephone) {
    // Taken before the search, to compare with afterwards.
    const QString level = Header("SALES_PRICELVL");
    Stub(S(kAnswer));
    const screen::TCrmSelectResult r = Select();
    EXPECT_EQ(Args(), S("SEARCH\n"));
    ASSERT_TRUE(r.Applied) << Messages().toStdString();
    EXPECT_EQ(r.Group, S("GOLD"));
    EXPECT_EQ(Header("SALES_CUSTOMERID"), S("M0042"));
    EXPECT_EQ(Header("SALES_CUSTOMERDESC"), S("Siti Aminah"));
    EXPECT_EQ(Header("SALES_CUSTOMERADD1"), S("12 Jalan Mawar"));
    EXPECT_EQ(Header("SALES_CUSTOMERTEL"), S("M0042"));
    EXPECT_EQ(Header("SALES_PRICELVL"), level); // no PRICELEVEL: the level stays
    EXPECT_EQ(till->sale->CrmLastPoint, S("150"));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(CustomerCrmSearch, RefusedAnswerLeavesNoCustomerAndShowsNothing) {
    // The answer carries an ID in spite of STATUS=0, so the test shows that the status decides and
    // the ID alone puts nobody on the sale.
    Stub(S("printf '[RESULT]\\nSTATUS=0\\nID=X\\n' > \"$(dirname \"$0\")/Get/customer.ini\""));
    const screen::TCrmSelectResult r = Select();
    EXPECT_TRUE(r.Searched);
    EXPECT_FALSE(r.Applied);
    EXPECT_TRUE(Header("SALES_CUSTOMERID").isEmpty());
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(CustomerCrmSearch, HangingProgramIsStoppedAtItsTimeOutWithAMessage) {
    // exec makes the sleep the started process itself, so the stop reaches it directly.
    Stub(S("exec sleep 60"));
    const screen::TCrmSelectResult r = Select(1);
    EXPECT_FALSE(r.Applied);
    EXPECT_TRUE(Header("SALES_CUSTOMERID").isEmpty());
    ASSERT_EQ(script.Texts().size(), 1) << Messages().toStdString();
    EXPECT_TRUE(script.Texts().first().contains(S("was stopped"))) << Messages().toStdString();
}

TEST_F(CustomerCrmSearch, PaymentOnTheSaleKeepsTheProgramFromRunning) {
    Stub(S(kAnswer));
    TDataSet &p = till->sale->tblsPymt;
    // The test needs a sale whose only payment is the row it adds itself.
    if (p.Active() && !p.IsEmpty()) GTEST_SKIP();
    // A sale with a payment row: the search is not run.
    bool ran = false;
    p.Append();
    p.FieldByName(S("PYMT_PAYBYCODE"))->SetAsString(S("CS"));
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsFloat(1);
    p.Post();
    // This callback replaces the exchange, so ran tells whether the search was asked for at all.
    screen::SelectCrmCustomer(*till->sale, dir.Path(), {}, [&ran](const QString &) {
        ran = true;
        return screen::TCrmSearchAnswer{};
    });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Args().isEmpty());
}

TEST_F(CustomerCrmSearch, CustomerGroupIsTheCrmGroupElseTheCustomerType) {
    App(S("update MAS_CUSTOMER set M_TYPE = 'VIP' where M_CODE = (select first 1 M_CODE from MAS_CUSTOMER)"));
    const QString code = AppValue(S("select first 1 M_CODE from MAS_CUSTOMER")).toString().trimmed();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(screen::CustomerGroupFor(S("GOLD"), code), S("GOLD"));
    // The CRM gave no group, so the customer's type is looked up; the blanks around the code must
    // be trimmed first. An unknown code gives an empty group.
    EXPECT_EQ(screen::CustomerGroupFor(QString(), S(" ") + code + S(" ")), S("VIP"));
    EXPECT_EQ(screen::CustomerGroupFor(QString(), S("NO-SUCH")), QString());
    // A code with a quote is a value, not SQL.
    EXPECT_EQ(screen::CustomerGroupFor(QString(), S("x' or '1'='1")), QString());
}
