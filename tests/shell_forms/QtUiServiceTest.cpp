/*
 * Checks that a real Qt message box hands back the button pressed on it, with the click queued
 * before the blocking call opens the box.
 */
#include "shell/forms/QtUiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

// The Qt message box answers with the button the cashier pressed.
TEST(QtUiService, MessageBoxReturnsThePressedButton) {
    ui::QtUiService service;
    QString seenText;
    // Runs from the box's own event loop; code placed after the call would wait for an answer that
    // nobody gives.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seenText = box->text();
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_EQ(service.MessageBox("Void All ?", ui::MsgType::Confirmation, ui::mbYes | ui::mbNo, "Confirm"), ui::mbNo);
    EXPECT_EQ(seenText, QStringLiteral("Void All ?"));
}
