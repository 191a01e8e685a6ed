// The "Print In Progress" window offscreen: what it shows, and that closing
// it by its picture while a receipt prints leaves the printer's own free of
// the window harmless.
#include "devices/forms/dlg_Printg.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        m_title = QApplication::applicationDisplayName();
        QApplication::setApplicationDisplayName(QStringLiteral("Demo Mart POS"));
    }
    void TearDown() override {
        FreePrintWindow();
        QApplication::setApplicationDisplayName(m_title);
    }

private:
    QString m_title;
};

} // namespace

TEST_F(PrintWindow, ShowsTheMessageUnderTheApplicationsTitleOnTopOfAll) {
    ShowPrintWindow();
    ASSERT_NE(dlgPrintg, nullptr);
    EXPECT_TRUE(dlgPrintg->isVisible());
    EXPECT_EQ(dlgPrintg->lblMsg->text(), QStringLiteral("Print In Progress"));
    EXPECT_TRUE(dlgPrintg->lblMsg->font().bold());
    EXPECT_EQ(dlgPrintg->lblMsg->font().pixelSize(), 24);
    EXPECT_TRUE(QFontInfo(dlgPrintg->lblMsg->font()).fixedPitch());
    EXPECT_EQ(dlgPrintg->ApplicationName->text(), QStringLiteral("Demo Mart POS"));
    EXPECT_EQ(dlgPrintg->size(), QSize(364, 161));
    EXPECT_TRUE(dlgPrintg->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dlgPrintg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dlgPrintg->Image1->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PrintWindow, ShowingAgainKeepsTheOneWindow) {
    ShowPrintWindow();
    TdlgPrintg *first = dlgPrintg;
    ShowPrintWindow();
    EXPECT_EQ(dlgPrintg, first);
}

TEST_F(PrintWindow, ClosedByItsPictureDuringAPrintTheFreeAfterwardsFindsNothing) {
    ShowPrintWindow();
    QPointer<TdlgPrintg> window = dlgPrintg;
    QTest::mouseClick(dlgPrintg->Image1, Qt::LeftButton);
    EXPECT_EQ(dlgPrintg, nullptr) << "the window is forgotten as soon as it closes";
    EXPECT_FALSE(window->isVisible());
    // The printer ends its receipt and frees "its" window: nothing is left to free.
    EXPECT_NO_FATAL_FAILURE(FreePrintWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window freed itself";
    // A later receipt gets a window of its own.
    ShowPrintWindow();
    EXPECT_NE(dlgPrintg, nullptr);
}
