// The pole display writer against a plain file as its port: what reaches
// the port, that the port stays open between writes, and that a failing
// port is reported once and never stops the caller.
#include "devices/PoleDisplay.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace devices;

namespace {

class PoleDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_enabled = EnableCustomerDisplay;
        m_port = DisplayPort;
        CloseCustomerDisplay();
        SetDisplayParams(20, false, QString());
        EnableCustomerDisplay = true;
        DisplayPort = dir.File(QStringLiteral("pole.out"));
    }
    void TearDown() override {
        CloseCustomerDisplay();
        SetDisplayParams(kDefaultPoleWidth, false, QString());
        EnableCustomerDisplay = m_enabled;
        DisplayPort = m_port;
    }

    QByteArray Sent() const { return dir.Read(QStringLiteral("pole.out")); }
    QStringList Warnings() const {
        QStringList out;
        for (const ui::RecordedMessage &m : cashier.messages)
            if (m.type == ui::MsgType::Warning) out << m.text;
        return out;
    }

    TempDir dir;
    ui::ScriptedUi cashier;

private:
    bool m_enabled = false;
    QString m_port;
};

struct WriteCase {
    const char *name;
    int width;
    QString initial;
    QString message;
    QByteArray expected;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class PoleDisplayWrite : public PoleDisplayTest, public ::testing::WithParamInterface<WriteCase> {};

} // namespace

TEST_P(PoleDisplayWrite, SendsTwoLinesOfTheWidth) {
    const WriteCase &c = GetParam();
    SetDisplayParams(c.width, !c.initial.isEmpty(), c.initial);
    ShowCustomerDisplay(c.message, false);
    EXPECT_EQ(Sent(), c.expected);
    EXPECT_TRUE(cashier.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoleDisplayWrite,
    ::testing::Values(
        WriteCase{"LinesFilledWithBlanks", 20, "", "ITEM VOID\r\n ", "ITEM VOID           \r\n                    "},
        WriteCase{"LinesCutToTheWidth", 10, "", "CHOCOLATE WAFERS\r\nX2    12.50 EACH", "CHOCOLATE \r\nX2    12.5"},
        WriteCase{"InitialStringGoesFirst", 8, "#$0C#$1B#$40", "HELLO\r\nANN", "\x0c\x1b@HELLO   \r\nANN     "},
        WriteCase{"OneLineMessageGetsABlankSecondLine", 5, "", "HELLO", "HELLO\r\n     "},
        WriteCase{"LoneLineFeedSeparatesToo", 5, "", "AB\nCD\nEF", "AB   \r\nCD   "},
        WriteCase{"WidthBelowOneMeansTwenty", 0, "", "A\r\nB", "A                   \r\nB                   "},
        WriteCase{"TextGoesOneByteACharacter", 6, "", QStringLiteral("CAF\u00C9\r\n\u20AC 5"), "CAF\xC9  \r\n? 5   "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PoleDisplayTest, PortStaysOpenAndTheInitialStringPrecedesEachWrite) {
    SetDisplayParams(4, true, QStringLiteral("#$0C"));
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    ShowCustomerDisplay(QStringLiteral("C\r\nD"), true);
    EXPECT_EQ(Sent(), QByteArray("\x0c"
                                 "A   \r\nB   "
                                 "\x0c"
                                 "C   \r\nD   "));
}

TEST_F(PoleDisplayTest, InitialStringIsNotSentWhenSwitchedOff) {
    SetDisplayParams(4, false, QStringLiteral("#$0C"));
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_EQ(Sent(), QByteArray("A   \r\nB   "));
}

TEST_F(PoleDisplayTest, NothingIsWrittenWhileTheDisplayIsOff) {
    EnableCustomerDisplay = false;
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("pole.out"))));
    EXPECT_TRUE(cashier.messages.empty());
}

TEST_F(PoleDisplayTest, NoPortNameMeansNoDisplay) {
    DisplayPort = QStringLiteral("  ");
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("A\r\nB"), false));
    EXPECT_TRUE(cashier.messages.empty());
}

TEST_F(PoleDisplayTest, FailingPortIsReportedOnceAndNeverRaises) {
    const QString missing = dir.File(QStringLiteral("no/such/folder/pole.out"));
    DisplayPort = missing;
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("ITEM VOID\r\n "), false));
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("ALL VOID\r\nRECEIPT #   R1"), false));
    ASSERT_EQ(Warnings().size(), 1) << Warnings().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Warnings().first().contains(missing)) << Warnings().first().toStdString();
    EXPECT_EQ(cashier.messages.size(), 1u);
}

TEST_F(PoleDisplayTest, AnotherPortNameEndsTheSilence) {
    const QString missing = dir.File(QStringLiteral("no/such/folder/pole.out"));
    DisplayPort = missing;
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    ASSERT_EQ(Warnings().size(), 1);

    DisplayPort = dir.File(QStringLiteral("pole.out"));
    SetDisplayParams(2, false, QString());
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_EQ(Sent(), QByteArray("A \r\nB "));

    // The broken port named again is tried again, and reported again.
    DisplayPort = missing;
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_EQ(Warnings().size(), 2);
}

TEST_F(PoleDisplayTest, ChangedPortGetsTheFollowingWrites) {
    SetDisplayParams(2, false, QString());
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    DisplayPort = dir.File(QStringLiteral("second.out"));
    ShowCustomerDisplay(QStringLiteral("C\r\nD"), false);
    EXPECT_EQ(Sent(), QByteArray("A \r\nB "));
    EXPECT_EQ(dir.Read(QStringLiteral("second.out")), QByteArray("C \r\nD "));
}

TEST_F(PoleDisplayTest, UnreadableInitialStringIsReportedOnceAndNotSent) {
    SetDisplayParams(2, true, QStringLiteral("#$1"));
    SetDisplayParams(2, true, QStringLiteral("#$1"));
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    ASSERT_EQ(Warnings().size(), 1);
    EXPECT_TRUE(Warnings().first().contains(QStringLiteral("#$1")));
    EXPECT_EQ(Sent(), QByteArray("A \r\nB "));
}
