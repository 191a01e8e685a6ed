// Serial numbers typed through the real sales screen on a demo home with
// online stock: scanning the serial-numbered phone opens the entry for its
// unit, a sold number is refused in the grid, an available one closes it;
// the Serial Number function opens it again for the current line.
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/SerialNumbers.h"
#include "screen/forms/dlg_EnterSN.h"
#include "screen/forms/frm_KELV.h"
#include "shell/RightsCheck.h"
#include "support/TillHarness.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the serial number entry while it is open. The action that opens it doesn't return until
// the dialog closes, so Drive starts a timer first, and its ticks run the prepared steps inside
// the dialog. The steps copy what they see into the test's locals, which are checked once the
// dialog is gone. What was really saved is read from the database by Units, not from the screen.
const QString kPhone = QStringLiteral("9555000010135"); // serial-numbered, S01 holds PH0001..PH0004

class SerialNumberForm : public ::testing::Test {
protected:
    void SetUp() override {
        m_rights = UserRights;
        m_delay = TdlgEnterSN::OkDelayMs;
        // A static shared by all entry dialogs, so the old value is kept and put back in TearDown.
        // Zero takes the wait out of OK.
        TdlgEnterSN::OkDelayMs = 0;
        TillOptions options;
        options.clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        // Serial numbers are kept only with online stock.
        options.prepareHome = [](const QString &home) {
            // Written while the home is being prepared, so the setting is in place for the till
            // and the form that are built on it.
            TIniFile(home + QStringLiteral("/Kelv.ini"))
                .WriteBool(QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), true);
        };
        till = std::make_unique<TillHarness>(options.DemoCashier());
        UserRights = QStringList{QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND")};
        form = std::make_unique<TFrmKELV>(nullptr, false);
        form->show();
        QApplication::processEvents();
    }
    // The form is destroyed before the till it works on, and the globals are restored after both.
    void TearDown() override {
        form.reset();
        till.reset();
        UserRights = m_rights;
        TdlgEnterSN::OkDelayMs = m_delay;
    }

    void Scan(const QString &code) {
        QTest::keyClicks(form->lcdSearchCode, code);
        QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
        Settle();
    }
    void Settle() {
        QTest::qWait(50);
        QApplication::processEvents();
    }
    TDataSet &Lines() { return form->Sale().TblSalesDtl; }
    // The stored units of the sale's current line in sequence order, each as number/validate flag
    // and parted by blanks, such as PH0001/F. It depends on where the lines' cursor stands and is
    // empty when the line has no units.
    QString Units() {
        TQuery q(QStringLiteral("q"));
        q.DatabaseName = QStringLiteral("DBData");
        q.SetSQL(QStringLiteral("select SD_SN, SD_VALIDATE from POS_SUBDTL where SD_DTLLINK = :k and SD_TYPE = 'SNI' "
                                "order by SD_SNSEQNO"));
        q.ParamByName(QStringLiteral("k"))->SetAsString(Lines().FieldByName("SDTL_DTLLINK")->AsString());
        q.Open();
        QStringList units;
        for (q.First(); !q.Eof(); q.Next())
            units << q.FieldByName("SD_SN")->AsString() + QLatin1Char('/') + q.FieldByName("SD_VALIDATE")->AsString();
        return units.join(QLatin1Char(' '));
    }

    // Drives each entry dialog that opens, one step a tick; a dialog still
    // open after its steps is cancelled, so no test can hang on it.
    struct Driver {
        // Run in order, one a tick and counted across all the dialogs of one Drive call, not anew
        // for each dialog.
        std::vector<std::function<void(TdlgEnterSN &)>> steps;
        int dialogs = 0;
        bool cancelledLeftOver = false;
    };
    // The timer and the counters are locals that the ticks use by reference; the polling ends when
    // the call returns.
    void Drive(Driver &driver, const std::function<void()> &action) {
        QTimer tick;
        size_t step = 0;
        TdlgEnterSN *seen = nullptr;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<TdlgEnterSN *>(QApplication::activeModalWidget());
            if (!dlg) return;
            // A dialog other than the last one seen counts as newly opened.
            if (dlg != seen) {
                seen = dlg;
                ++driver.dialogs;
            }
            // Once the steps are used up, step goes on counting ticks. With four steps the dialog
            // is rejected when step reaches 25, on the 21st spare tick, about 0.4 seconds after
            // the last step.
            if (step < driver.steps.size()) {
                driver.steps[step++](*dlg);
            } else if (++step > driver.steps.size() + 20) {
                driver.cancelledLeftOver = true;
                dlg->reject();
            }
        });
        tick.start(20);
        action();
        Settle();
    }
    // Types a number into a unit's cell as the cashier does, ending with Enter.
    static void TypeSerial(TdlgEnterSN &dlg, int row, const QString &serial) {
        const QModelIndex cell = dlg.Rows()->index(row, dlg.Rows()->SerialColumn());
        dlg.dbgSN->setCurrentIndex(cell);
        dlg.dbgSN->edit(cell);
        // edit() has placed an editor in the cell, and indexWidget() hands it out; null means that
        // the cell didn't open for editing. The ASSERT then leaves only this helper, not the test.
        auto *editor = qobject_cast<QLineEdit *>(dlg.dbgSN->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // Selecting the old text makes the typed number replace it, as needed after a refusal.
        editor->selectAll();
        QTest::keyClicks(editor, serial);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Finds the column by its heading, so the tests don't depend on the column order. A missing
    // heading gives a telling text instead of an empty one that could pass for an empty cell.
    static QString Cell(TdlgEnterSN &dlg, int row, const QString &title) {
        for (int c = 0; c < dlg.Rows()->columnCount(); ++c)
            if (dlg.Rows()->headerData(c, Qt::Horizontal).toString() == title)
                return dlg.Rows()->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(title);
    }

    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
    std::unique_ptr<TFrmKELV> form;

private:
    QStringList m_rights;
    int m_delay = 0;
};

} // namespace

TEST_F(SerialNumberForm, ASoldNumberIsRefusedInTheGridAndAnAvailableOneClosesTheEntry) {
    Driver driver;
    QString caption, title, refusal, strip;
    bool redRow = false, openAfterRefusal = false;
    QStringList headings;
    driver.steps = {
        [&](TdlgEnterSN &dlg) {
            caption = dlg.windowTitle();
            title = dlg.lblTitle->text() + QLatin1Char('|') + dlg.lblDesc->text();
            for (int c = 0; c < dlg.Rows()->columnCount(); ++c)
                headings << dlg.Rows()->headerData(c, Qt::Horizontal).toString();
            // PH0003 is the sold number; the refusal comes only with the confirmation in the next
            // step.
            TypeSerial(dlg, 0, QStringLiteral("PH0003"));
        },
        // Enter took the focus past the only unit to OK; Enter there confirms.
        [&](TdlgEnterSN &dlg) { QTest::keyClick(&dlg, Qt::Key_Return); },
        [&](TdlgEnterSN &dlg) {
            // Looked at one tick after the confirmation: the dialog must still be open, with the
            // refusal in its row and in the strip below.
            openAfterRefusal = dlg.isVisible();
            refusal = Cell(dlg, 0, QStringLiteral("Status"));
            redRow = dlg.Rows()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
            strip = dlg.lblResult->text();
            TypeSerial(dlg, 0, QStringLiteral("PH0001"));
        },
        [&](TdlgEnterSN &dlg) { dlg.pnlOK->click(); },
    };
    Drive(driver, [&] { Scan(kPhone); });

    // One dialog in all: the second number was typed into the same entry, not into a reopened one.
    EXPECT_EQ(driver.dialogs, 1) << script.Texts().join(" | ").toStdString();
    EXPECT_FALSE(driver.cancelledLeftOver) << "OK did not close the entry after a clean check";
    EXPECT_EQ(caption, QStringLiteral("Serial Number Entry | MOBILE PHONE"));
    EXPECT_EQ(title, QStringLiteral("9555000010135|MOBILE PHONE"));
    EXPECT_EQ(headings, QStringList({"No.", "Status", "Serial Number"}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(refusal, QStringLiteral("Serial Number Sold !"));
    EXPECT_TRUE(redRow);
    EXPECT_EQ(strip, QStringLiteral("* Serial No. Found Error *"));

    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kPhone);
    // Only the accepted number is stored; the refused PH0003 leaves no row.
    EXPECT_EQ(Units(), QStringLiteral("PH0001/F"));
}

TEST_F(SerialNumberForm, TheSerialNumberFunctionReopensTheCurrentLineAndEscLeavesItAsItWas) {
    Driver first;
    first.steps = {[](TdlgEnterSN &dlg) { TypeSerial(dlg, 0, QStringLiteral("PH0002")); },
                   [](TdlgEnterSN &dlg) { dlg.pnlOK->click(); }};
    Drive(first, [&] { Scan(kPhone); });
    ASSERT_EQ(first.dialogs, 1);
    ASSERT_EQ(Units(), QStringLiteral("PH0002/F"));

    Driver again;
    QString shown;
    // The stored number must already be in the grid when the entry reopens. Esc then leaves
    // without a check, and the row read afterwards is the same as before.
    again.steps = {[&](TdlgEnterSN &dlg) {
        shown = Cell(dlg, 0, QStringLiteral("Serial Number"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
    }};
    Drive(again, [&] { EXPECT_TRUE(form->RunAction(QStringLiteral("Serial Number"))); });

    EXPECT_EQ(again.dialogs, 1);
    EXPECT_FALSE(again.cancelledLeftOver);
    EXPECT_EQ(shown, QStringLiteral("PH0002"));
    EXPECT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Units(), QStringLiteral("PH0002/F"));
}

TEST_F(SerialNumberForm, TheSerialNumberFunctionDoesNothingWithoutOnlineStockOrOnAnEmptySale) {
    Driver none;
    // The sale has no lines yet, so there is nothing to open an entry for, although online stock
    // is on.
    Drive(none, [&] { form->RunAction(QStringLiteral("Serial Number")); });
    EXPECT_EQ(none.dialogs, 0);

    // A line with a serial number is made first, so that the missing dialog below can only come
    // from online stock being turned off.
    Driver first;
    first.steps = {[](TdlgEnterSN &dlg) { TypeSerial(dlg, 0, QStringLiteral("PH0001")); },
                   [](TdlgEnterSN &dlg) { dlg.pnlOK->click(); }};
    Drive(first, [&] { Scan(kPhone); });
    ASSERT_EQ(first.dialogs, 1);

    form->Sale().UseOnlineStock = false;
    Driver off;
    Drive(off, [&] { form->RunAction(QStringLiteral("Serial Number")); });
    EXPECT_EQ(off.dialogs, 0);
}

TEST_F(SerialNumberForm, AnUnknownKindIsRefusedAndALineWithoutUnitsShowsNothing) {
    Driver driver;
    bool result = true;
    Drive(driver, [&] {
        // SNI is the type under which units are stored in POS_SUBDTL, but it isn't a kind this
        // call accepts; the message names it.
        result = EnterSerialNumbers(form.get(), 1, QStringLiteral("S01-C01-0000000001-000001"), "X", "Y",
                                    QStringLiteral("SNI"), QStringLiteral("NS"));
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(script.LastText(), QStringLiteral("Invalid Parameter Pass In : SNI"));

    // Set to true again, so that the false checked below must come from the second call.
    result = true;
    // NMI is an accepted kind, but no units are stored under this line key, so the call returns
    // false without a dialog. The driver is the same for both calls, so its count of 0 covers the
    // two.
    Drive(driver, [&] {
        result = EnterSerialNumbers(form.get(), 1, QStringLiteral("S01-C01-0000000009-000001"), "X", "Y",
                                    QStringLiteral("NMI"), QStringLiteral("NS"));
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(driver.dialogs, 0);
}
