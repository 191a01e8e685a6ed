// The printer dialog of the 80-column receipts.
#include "devices/forms/dlg_Print80.h"

#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(Print80Dialog, QueueAndCopiesFromTheChoices) {
    report::TPrintTarget start;
    start.program = QStringLiteral("/opt/lp");
    start.queue = QStringLiteral("BACKOFFICE");
    TdlgPrint80 dlg(nullptr, {QStringLiteral("FRONT80"), QStringLiteral("BACKOFFICE")}, start);
    EXPECT_EQ(dlg.Target().queue, QStringLiteral("BACKOFFICE"));
    dlg.cbQueue->setCurrentIndex(0); // the system's default printer
    dlg.spCopies->setValue(3);
    const report::TPrintTarget chosen = dlg.Target();
    EXPECT_EQ(chosen.queue, QString());
    EXPECT_EQ(chosen.copies, 3);
    EXPECT_EQ(chosen.program, QStringLiteral("/opt/lp"));

    // A queue of the settings the system does not list stays choosable.
    start.queue = QStringLiteral("GONE");
    TdlgPrint80 other(nullptr, {QStringLiteral("FRONT80")}, start);
    EXPECT_EQ(other.Target().queue, QStringLiteral("GONE"));
    EXPECT_EQ(other.cbQueue->count(), 3);
}
