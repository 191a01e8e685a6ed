// Serial numbers typed through the real sales screen on a demo home with
// online stock: scanning the serial-numbered phone opens the entry for its
// unit, a sold number is refused in the grid, an available one closes it;
// the Serial Number function opens it again for the current line.
#include "support/ScreenFormFixture.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "screen/SerialNumbers.h"
#include "screen/forms/dlg_EnterSN.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kPhone = QStringLiteral("9555000010135"); // serial-numbered, S01 holds PH0001..PH0004

// The fixture drives the entry from inside and checks the outcome from outside. TypeSerial and
// Cell work on the open dialog from a ModalAnswer's steps, so the ModalAnswer has to exist before
// Scan or RunAction opens the entry. Units reads back what was stored once the entry has gone.
class SerialNumberForm : public ScreenFormFixture {
protected:
    // Serial numbers are kept only with online stock.
    void PrepareHome(const QString &home) override {
        TIniFile(home + QStringLiteral("/Kelv.ini"))
            .WriteBool(QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), true);
    }
    void BeforeForm() override {
        // OkDelayMs is a static member, so a changed value would outlast this test. Keep is called
        // while it still holds the old value.
        Keep(TdlgEnterSN::OkDelayMs);
        TdlgEnterSN::OkDelayMs = 0;
    }

    // Gives the stored units of the current line in sequence order as number/validate flag, joined
    // by blanks, for example "PH0001/F". A line with no units gives an empty string. Moving the
    // Lines() cursor changes whose units are read.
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

    // Types a number into a unit's cell as the cashier does, ending with Enter.
    static void TypeSerial(TdlgEnterSN &dlg, int row, const QString &serial) {
        const QModelIndex cell = dlg.Rows()->index(row, dlg.Rows()->SerialColumn());
        dlg.dbgSN->setCurrentIndex(cell);
        dlg.dbgSN->edit(cell);
        // The cell's widget exists only because edit() has just opened an editor on it; the cast
        // also fails if that editor is not a line edit.
        auto *editor = qobject_cast<QLineEdit *>(dlg.dbgSN->indexWidget(cell));
        // The assertion leaves only this helper. The test step that called it goes on, with
        // nothing typed.
        ASSERT_NE(editor, nullptr);
        // On a second try the cell still holds the refused number. Selecting it makes the new
        // number replace it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, serial);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static QString Cell(TdlgEnterSN &dlg, int row, const QString &title) {
        // The column is found by its heading, so the checks do not depend on the column order. A
        // missing heading gives a marker text that shows up in the failed comparison.
        for (int c = 0; c < dlg.Rows()->columnCount(); ++c)
            if (dlg.Rows()->headerData(c, Qt::Horizontal).toString() == title)
                return dlg.Rows()->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(title);
    }
};

} // namespace

TEST_F(SerialNumberForm, ASoldNumberIsRefusedInTheGridAndAnAvailableOneClosesTheEntry) {
    QString caption, title, refusal, strip;
    bool redRow = false, openAfterRefusal = false;
    QStringList headings;
    // The steps share one opening of the entry: type the sold PH0003, confirm, read the refusal
    // and type PH0001, confirm again. The results go into the locals above, because the dialog can
    // no longer be asked once Scan has returned.
    ModalAnswer<TdlgEnterSN> driver({
        [&](TdlgEnterSN &dlg) {
            caption = dlg.windowTitle();
            title = dlg.lblTitle->text() + QLatin1Char('|') + dlg.lblDesc->text();
            for (int c = 0; c < dlg.Rows()->columnCount(); ++c)
                headings << dlg.Rows()->headerData(c, Qt::Horizontal).toString();
            TypeSerial(dlg, 0, QStringLiteral("PH0003"));
        },
        // Enter took the focus past the only unit to OK; Enter there confirms.
        [&](TdlgEnterSN &dlg) { QTest::keyClick(&dlg, Qt::Key_Return); },
        [&](TdlgEnterSN &dlg) {
            openAfterRefusal = dlg.isVisible();
            refusal = Cell(dlg, 0, QStringLiteral("Status"));
            // Row 0, column 0 is the "No." cell, so the red is looked for outside the Status cell
            // that carries the message.
            redRow = dlg.Rows()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
            strip = dlg.lblResult->text();
            TypeSerial(dlg, 0, QStringLiteral("PH0001"));
        },
        [&](TdlgEnterSN &dlg) { dlg.pnlOK->click(); },
    });
    Scan(kPhone);

    // One showing for both attempts: the refusal kept the same entry open and did not bring up a
    // second one.
    EXPECT_EQ(driver.shown, 1) << script.Texts().join(" | ").toStdString();
    EXPECT_FALSE(driver.closedLeftOver) << "OK did not close the entry after a clean check";
    EXPECT_EQ(caption, QStringLiteral("Serial Number Entry | MOBILE PHONE"));
    EXPECT_EQ(title, QStringLiteral("9555000010135|MOBILE PHONE"));
    EXPECT_EQ(headings, QStringList({"No.", "Status", "Serial Number"}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(refusal, QStringLiteral("Serial Number Sold !"));
    EXPECT_TRUE(redRow);
    EXPECT_EQ(strip, QStringLiteral("* Serial No. Found Error *"));

    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kPhone);
    // Only the accepted number was stored; the refused PH0003 left no unit behind.
    EXPECT_EQ(Units(), QStringLiteral("PH0001/F"));
}

TEST_F(SerialNumberForm, TheSerialNumberFunctionReopensTheCurrentLineAndEscLeavesItAsItWas) {
    {
        // The inner block ends this driver before the next one is made, so the two do not compete
        // for the entry when it is reopened.
        ModalAnswer<TdlgEnterSN> first({[](TdlgEnterSN &dlg) { TypeSerial(dlg, 0, QStringLiteral("PH0002")); },
                                        [](TdlgEnterSN &dlg) { dlg.pnlOK->click(); }});
        Scan(kPhone);
        ASSERT_EQ(first.shown, 1);
    }
    ASSERT_EQ(Units(), QStringLiteral("PH0002/F"));

    QString shown;
    // Esc is pressed without typing anything. The cell must already show PH0002, which proves that
    // the entry was filled from the stored unit.
    ModalAnswer<TdlgEnterSN> again([&](TdlgEnterSN &dlg) {
        shown = Cell(dlg, 0, QStringLiteral("Serial Number"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_TRUE(form->RunAction(QStringLiteral("Serial Number")));
    Settle();

    EXPECT_EQ(again.shown, 1);
    EXPECT_FALSE(again.closedLeftOver);
    EXPECT_EQ(shown, QStringLiteral("PH0002"));
    EXPECT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Units(), QStringLiteral("PH0002/F"));
}

TEST_F(SerialNumberForm, TheSerialNumberFunctionDoesNothingWithoutOnlineStockOrOnAnEmptySale) {
    {
        // A driver without steps just counts showings. Nothing has been scanned yet, so there is
        // no current line to open the entry for.
        ModalAnswer<TdlgEnterSN> none;
        form->RunAction(QStringLiteral("Serial Number"));
        Settle();
        EXPECT_EQ(none.shown, 0);
    }
    {
        // A line with a stored unit is rung up first, so that the switched-off stock below is the
        // one reason left for the entry to stay away.
        ModalAnswer<TdlgEnterSN> first({[](TdlgEnterSN &dlg) { TypeSerial(dlg, 0, QStringLiteral("PH0001")); },
                                        [](TdlgEnterSN &dlg) { dlg.pnlOK->click(); }});
        Scan(kPhone);
        ASSERT_EQ(first.shown, 1);
    }

    // Switched off on the running sale, since the home was prepared with online stock on.
    form->Sale().UseOnlineStock = false;
    ModalAnswer<TdlgEnterSN> off;
    form->RunAction(QStringLiteral("Serial Number"));
    Settle();
    EXPECT_EQ(off.shown, 0);
}

TEST_F(SerialNumberForm, AnUnknownKindIsRefusedAndALineWithoutUnitsShowsNothing) {
    ModalAnswer<TdlgEnterSN> driver;
    // "SNI" is the type the units are stored under, yet as the kind passed in here it is refused
    // by name in the message.
    bool result = EnterSerialNumbers(form.get(), 1, QStringLiteral("S01-C01-0000000001-000001"), "X", "Y",
                                     QStringLiteral("SNI"), QStringLiteral("NS"));
    Settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(script.LastText(), QStringLiteral("Invalid Parameter Pass In : SNI"));

    // "NMI" is an accepted kind, but no line with this key was rung up, so there are no units to
    // ask for and the result is false again. The driver spans both calls, and its zero count
    // covers both.
    result = EnterSerialNumbers(form.get(), 1, QStringLiteral("S01-C01-0000000009-000001"), "X", "Y",
                                QStringLiteral("NMI"), QStringLiteral("NS"));
    Settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(driver.shown, 0);
}
