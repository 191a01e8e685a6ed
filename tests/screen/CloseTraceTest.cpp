// The close trace: lines appended to Log/TraceLog.Txt of the program folder,
// in order, never rewritten, and never a reason for the close to fail.
#include "screen/CloseTrace.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace screen;

namespace {

// Points the process-wide program folder at a temporary one for each test, so the real trace is
// not touched.
class CloseTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_appPath = SysSettings().Paths.AppPath;
        // The closing slash is needed wherever a file name is appended straight to the path.
        SysSettings().Paths.AppPath = home.Path() + QLatin1Char('/');
    }
    // The settings outlive the test; without this, later tests would keep using its temporary
    // folder.
    void TearDown() override { SysSettings().Paths.AppPath = m_appPath; }

    QByteArray Trace() const { return home.Read(QStringLiteral("Log/TraceLog.Txt")); }

    TempDir home;

private:
    QString m_appPath;
};

} // namespace

TEST_F(CloseTraceTest, CreatesTheLogFolderAndAppendsInOrder) {
    // The folder must be missing at first, or the test would not show that the writer creates it.
    ASSERT_FALSE(QDir(home.File(QStringLiteral("Log"))).exists());
    WriteCloseTrace(QStringLiteral("qry1 )check can close"));
    WriteCloseTrace(QStringLiteral("qry2 )check Pos Logout"));
    EXPECT_EQ(Trace(), QByteArray("qry1 )check can close\r\nqry2 )check Pos Logout\r\n"));
}

TEST_F(CloseTraceTest, ASecondCloseFollowsTheFirst) {
    // The earlier text ends in CR LF, so the new line starts on its own; its repeated wording is
    // kept, not merged.
    home.Write(QStringLiteral("Log/TraceLog.Txt"), "2a )Start Close\r\n16 ) FormClose -> Normal End\r\n");
    WriteCloseTrace(QStringLiteral("2a )Start Close"));
    EXPECT_EQ(Trace(), QByteArray("2a )Start Close\r\n16 ) FormClose -> Normal End\r\n2a )Start Close\r\n"));
}

TEST_F(CloseTraceTest, AnUnwritableTraceIsIgnored) {
    // A folder where the file should be: it cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(home.File(QStringLiteral("Log/TraceLog.Txt"))));
    EXPECT_NO_THROW(WriteCloseTrace(QStringLiteral("3 )Frezing lstPackaging")));
}

TEST_F(CloseTraceTest, AFileInPlaceOfTheLogFolderIsIgnored) {
    home.Write(QStringLiteral("Log"), "not a folder");
    EXPECT_NO_THROW(WriteCloseTrace(QStringLiteral("2b )Disable Timer")));
    // The file standing in the way must also keep its content.
    EXPECT_EQ(home.Read(QStringLiteral("Log")), QByteArray("not a folder"));
}

TEST_F(CloseTraceTest, NothingIsWrittenWithoutAProgramFolder) {
    SysSettings().Paths.AppPath.clear();
    EXPECT_TRUE(CloseTraceFile().isEmpty());
    EXPECT_NO_THROW(WriteCloseTrace(QStringLiteral("qry1 )check can close")));
    // A relative path, looked up in the working directory, which is where a trace would land if
    // "Log" were joined to an empty folder name.
    EXPECT_FALSE(QDir(QStringLiteral("Log")).exists(QStringLiteral("TraceLog.Txt")));
}
