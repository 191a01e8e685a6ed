// The function-key pages typed into: keys pressed in a field become its
// stored shortcut, the duplicate check when the caret leaves a field, the
// four buttons against a real Kelv.ini and the receipt printer's file, and
// the panels the setup's options show.
#include "setup/forms/FunctionKeyPages.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "support/EscPos.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Presses real keys in the shortcut fields and follows each one from the field's text, through the
// stored number in Keys(), to the ini file or the printed list. A stored number is a key code plus
// 8192 for Shift, 16384 for Ctrl and 32768 for Alt. The fixture writes a small Kelv.ini into a
// temporary folder and loads the pages from it, so fields whose keys the file lacks show the
// screen's own defaults. The print test builds a whole till instead, because it needs a receipt
// printer's file.
const QString kPos = QStringLiteral("P.O.S FUNCTION KEY");
const QString kTender = QStringLiteral("TENDER FUNCTION KEY");

// Reads the file on disk, so writes still held in a TIniFile do not show. A file that cannot be
// opened gives empty bytes, the same as an empty file.
QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FunctionKeyPagesTest : public ::testing::Test {
protected:
    FunctionKeyPagesTest() {
        // The tests lean on these numbers: 123 is F12, 119 is F8, 116 is F5, 49 is the digit 1,
        // and 8307 is 8192 + 115, Shift+F4.
        dir.Write("Kelv.ini", "[P.O.S FUNCTION KEY]\r\n"
                              "Tender=123\r\n"
                              "Refund=119\r\n"
                              "Void Item=8307\r\n"
                              "[TENDER FUNCTION KEY]\r\n"
                              "Deposit=116\r\n"
                              "MultiCurrency4=49\r\n");
        pages.LoadFunctionKeys(TIniFile(KelvPath()));
    }

    QString KelvPath() const { return dir.File(QStringLiteral("Kelv.ini")); }
    // The group is part of the lookup because sales and tender functions are kept apart, and a
    // name such as Tax Exempt 1 is stored in both sections of the file.
    TShortcutEdit *Edit(const char *identifier, TFunctionKeyGroup group = TFunctionKeyGroup::Sales) {
        const int field = TFunctionKeySetup::IndexOf(QString::fromLatin1(identifier), group);
        EXPECT_GE(field, 0) << identifier;
        return pages.ShortcutEdit(field);
    }
    TShortcutEdit *TenderEdit(const char *identifier) { return Edit(identifier, TFunctionKeyGroup::Tender); }
    // The buttons have the same object names on each page, so the search has to start from one
    // page. The result is null if the page has no such button.
    QPushButton *Button(int page, const char *name) {
        return pages.Page(page)->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    ui::ScriptedUi script;
    TempDir dir;
    QWidget form;
    // Built from dir and form, so it must stay declared after them; it is then also destroyed
    // before them.
    TFunctionKeyPages pages{dir.Path(), &form};
};

TEST_F(FunctionKeyPagesTest, ThreePagesOfFieldsAndTheMultiCurrencyFields) {
    ASSERT_EQ(pages.PageCount(), 3);
    EXPECT_EQ(pages.PageCaption(0), "Page 1 Setup");
    EXPECT_EQ(pages.PageCaption(1), "Page 2 Setup");
    EXPECT_EQ(pages.PageCaption(2), "Page 3 Setup : Tender");
    // The pages hold 40 + 48 + 16 = 104 fields. The four multi-currency fields sit on a panel of
    // their own and make up the 108 values that the Reset All check expects.
    const int counts[] = {40, 48, 16};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pages.Page(p)->findChildren<TShortcutEdit *>().size(), counts[p]) << p;
        for (const char *name : {"bbtnApply", "bbtnReset", "bbtnDefault", "bbtnPrint"})
            EXPECT_NE(Button(p, name), nullptr) << p << name;
    }
    EXPECT_EQ(Button(0, "bbtnApply")->text(), "Apply All");
    EXPECT_EQ(Button(0, "bbtnReset")->text(), "Reset All");
    EXPECT_EQ(Button(0, "bbtnDefault")->text(), "Set Default");
    EXPECT_EQ(Button(0, "bbtnPrint")->text(), "Print");

    const QList<TShortcutEdit *> multi = pages.MultiCurrencyFields()->findChildren<TShortcutEdit *>();
    QStringList hints;
    for (const TShortcutEdit *e : multi) hints << e->toolTip();
    // The tooltips carry the identifiers, and findChildren returns the fields in the order they
    // were added to the panel, so this pins that order, with 4 in second place.
    EXPECT_EQ(hints, QStringList({"MultiCurrency1", "MultiCurrency4", "MultiCurrency2", "MultiCurrency3"}));

    // Loaded as stored and shown as the list prints them.
    EXPECT_EQ(Edit("Tender")->text(), "F12");
    EXPECT_EQ(Edit("Void Item")->text(), "Shift+F4");
    EXPECT_EQ(Edit("Help Screen")->text(), "F1") << "a key the file lacks shows the screen's own";
    EXPECT_EQ(Edit("Calculator")->text(), "");
    EXPECT_EQ(TenderEdit("Deposit")->text(), "F5");
    EXPECT_EQ(TenderEdit("Suspend")->text(), "F6");
    EXPECT_EQ(TenderEdit("MultiCurrency4")->text(), "1");
    EXPECT_EQ(TenderEdit("Store Voucher  ( % )")->parentWidget(), pages.Page(1)) << "a tender field on page 2";
}

TEST_F(FunctionKeyPagesTest, TheBirAndStockOrderPanelsFollowTheirOptions) {
    QWidget *bir = Edit("VAT Zero-Rated")->parentWidget();
    QWidget *order = Edit("Search By Order")->parentWidget();
    // Each option hides a whole panel, so these fields must sit on panels of their own: on the
    // page itself, hiding would take the other fields along.
    ASSERT_NE(bir, pages.Page(0));
    ASSERT_NE(order, bir);
    EXPECT_TRUE(bir->isHidden());
    EXPECT_TRUE(order->isHidden());
    pages.SetBirShown(true);
    EXPECT_FALSE(bir->isHidden());
    EXPECT_TRUE(order->isHidden());
    pages.SetStockOrderShown(true);
    // Switched off while the other panel is shown, to prove that neither option changes the other.
    pages.SetBirShown(false);
    EXPECT_TRUE(bir->isHidden());
    EXPECT_FALSE(order->isHidden());
    EXPECT_EQ(Edit("BIR SC Disc(%)")->parentWidget(), bir);
}

// One key press with the text the field must show and the number it must store; name only labels a
// failure.
struct TypedCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int value;
};

TEST_F(FunctionKeyPagesTest, AKeyPressedInAFieldBecomesItsShortcut) {
    TShortcutEdit *edit = Edit("Tax Exempt 1");
    // All cases go to the same field in turn, so their order matters: Backspace follows the digit
    // and Delete follows F1, which gives each something to clear. With Ctrl held, Backspace is an
    // ordinary key: 16384 + 8 = 16392. Ctrl+T is 16384 + 84 = 16468, and keypad 7 has its own
    // code, 0x67, apart from the digit keys.
    const TypedCase cases[] = {
        {"CtrlT", Qt::Key_T, Qt::ControlModifier, "Ctrl+T", 16468},
        {"ShiftF12", Qt::Key_F12, Qt::ShiftModifier, "Shift+F12", 8315},
        {"AltShiftCtrlHome", Qt::Key_Home, Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier,
         "Shift+Ctrl+Alt+Home", 8192 + 16384 + 32768 + 0x24},
        {"Keypad7", Qt::Key_7, Qt::KeypadModifier, "Num+7", 0x67},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "Esc", 27},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "Enter", 13},
        {"CtrlBackspace", Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+BkSp", 16384 + 8},
        {"Digit", Qt::Key_4, Qt::NoModifier, "4", '4'},
        {"Backspace clears", Qt::Key_Backspace, Qt::NoModifier, "", 0},
        {"F1", Qt::Key_F1, Qt::NoModifier, "F1", 112},
        {"Delete clears", Qt::Key_Delete, Qt::NoModifier, "", 0},
    };
    for (const TypedCase &c : cases) {
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(edit->text(), c.text) << c.name;
        EXPECT_EQ(pages.Keys().Value(edit->Field()), c.value) << c.name;
    }

    // A key without a stored code is refused; the field keeps its shortcut.
    QTest::keyClick(edit, Qt::Key_F9, Qt::ControlModifier);
    // Counted from here so that only the next two presses matter: F13 beeps once, and Shift alone
    // is silent because it may be the start of a combination.
    const int beeps = script.beeps;
    QTest::keyClick(edit, Qt::Key_F13);
    QTest::keyClick(edit, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "Ctrl+F9");
    EXPECT_EQ(pages.Keys().Value(edit->Field()), 16384 + 0x78);
    EXPECT_EQ(script.beeps, beeps + 1) << "the lone Shift is no key to refuse";

    // The setup's OK writes what was typed, in both sections for an exemption.
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(TenderEdit("MultiCurrency2"), Qt::Key_2, Qt::ShiftModifier);
    TIniFile kelv(KelvPath());
    // Held writes stay in memory: the reads below see them through this object while the file on
    // disk remains as it was.
    kelv.HoldWrites();
    pages.Apply(kelv);
    EXPECT_EQ(kelv.ReadString(kPos, "Tax Exempt 1", ""), "16468");
    // Only the sales field was typed into, yet the tender section gets the same number.
    EXPECT_EQ(kelv.ReadString(kTender, "Tax Exempt 1", ""), "16468");
    // Shift+2 is 8192 + 50 = 8242.
    EXPECT_EQ(kelv.ReadString(kTender, "MultiCurrency2", ""), "8242");
    EXPECT_EQ(kelv.ReadString(kPos, "Tender", ""), "123");
    EXPECT_FALSE(QString::fromLatin1(FileBytes(KelvPath())).contains("Tax Exempt 1")) << "held until the save";
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

TEST_F(FunctionKeyPagesTest, LeavingAFieldWithAUsedKeyIsRefusedAndTheCaretComesBack) {
    auto *host = new QHBoxLayout(&form);
    host->addWidget(pages.Page(0));
    host->addWidget(pages.Page(2));
    form.show();
    form.activateWindow();
    // Focus only works in an active window; without this wait the hasFocus checks and the check on
    // leaving a field could not be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Leave a field by Tab and let the check that follows the move run.
    const auto typeAndLeave = [&](TShortcutEdit *edit, Qt::Key key) {
        edit->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, key);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The duplicate check runs from the event queue after the focus has moved, so without this
        // call neither the message nor the returning caret would be seen yet.
        QCoreApplication::processEvents();
    };

    typeAndLeave(Edit("Help Screen"), Qt::Key_Insert); // Tender has F12: nothing to refuse
    EXPECT_TRUE(script.Texts().isEmpty());
    // Leaves this field empty like Calculator. Two empty fields are no duplicate, which the single
    // message expected below confirms.
    typeAndLeave(Edit("Help Screen"), Qt::Key_Backspace);

    typeAndLeave(Edit("Refund"), Qt::Key_F12); // Tender has F12
    EXPECT_TRUE(Edit("Refund")->hasFocus());
    // Exactly one message: moving the caret back must not set off a second check.
    ASSERT_EQ(script.Texts(), QStringList{"Duplicate Key Detected !"});
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    EXPECT_TRUE(Edit("Refund")->hasFocus());
    EXPECT_EQ(Edit("Refund")->text(), "F12") << "the field keeps the key until changed";
    script.Clear();

    // Changed to a free key, the field may be left.
    QTest::keyClick(Edit("Refund"), Qt::Key_F8);
    QTest::keyClick(Edit("Refund"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_FALSE(Edit("Refund")->hasFocus());

    // A tender function may share a key with a sales function.
    typeAndLeave(TenderEdit("Conclude"), Qt::Key_F12);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
    // ...but not with another tender function (Deposit has F5).
    typeAndLeave(TenderEdit("Premium"), Qt::Key_F5);
    EXPECT_EQ(script.Texts(), QStringList{"Duplicate Key Detected !"});
    EXPECT_TRUE(TenderEdit("Premium")->hasFocus());
    // Emptying the field lets the caret leave it; otherwise the duplicate would be refused again
    // in the next step.
    typeAndLeave(TenderEdit("Premium"), Qt::Key_Delete);
    script.Clear();

    // The redemption screen takes a key in use.
    typeAndLeave(Edit("Redemption Screen"), Qt::Key_F8);
    // F8 is back on Refund, so this is a real duplicate within the sales group, and it is still
    // accepted and stored as 119.
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
    EXPECT_EQ(pages.Keys().Value(Edit("Redemption Screen")->Field()), 119);
}

TEST_F(FunctionKeyPagesTest, ApplyAllResetAllAndSetDefault) {
    QTest::keyClick(Edit("Tax Exempt 1"), Qt::Key_T, Qt::ControlModifier);
    // The three buttons are pressed on three different pages, because each acts on the fields of
    // all pages and not just its own.
    Button(1, "bbtnApply")->click();
    {
        // A fresh reader, so the values come from the disk and not from the pages' memory.
        const TIniFile kelv(KelvPath());
        EXPECT_EQ(kelv.ReadString(kPos, "Tax Exempt 1", ""), "16468");
        EXPECT_EQ(kelv.ReadString(kTender, "Tax Exempt 1", ""), "16468");
        EXPECT_EQ(kelv.ReadString(kPos, "Void Item", ""), "8307");
    }
    const QByteArray applied = FileBytes(KelvPath());

    Button(0, "bbtnReset")->click();
    for (const TShortcutEdit *e : pages.Page(0)->findChildren<TShortcutEdit *>())
        EXPECT_TRUE(e->text().isEmpty()) << e->toolTip().toStdString();
    EXPECT_EQ(pages.Keys().Values(), QList<int>(108, 0));
    EXPECT_EQ(FileBytes(KelvPath()), applied) << "Reset All writes nothing";

    Button(2, "bbtnDefault")->click();
    // The fields return to what the file holds, including the Ctrl+T applied above, although Reset
    // All had emptied them.
    EXPECT_EQ(Edit("Tender")->text(), "F12");
    EXPECT_EQ(Edit("Tax Exempt 1")->text(), "Ctrl+T");
    EXPECT_EQ(TenderEdit("Deposit")->text(), "F5");
    EXPECT_EQ(pages.Keys().Value(Edit("Void Item")->Field()), 8307);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

TEST(FunctionKeyPagesPrint, PrintKeepsTheListInTheHomesLogAndPrintsIt) {
    ui::ScriptedUi script;
    TillHarness till;
    const QString home = till.su->Settings.Paths.AppPath;
    // Removes output left by earlier printing, so what is decoded below comes from this test
    // alone.
    QFile::remove(home + QStringLiteral("printer.txt"));
    QWidget form;
    TFunctionKeyPages pages(home, &form);
    pages.LoadFunctionKeys(TIniFile(QDir(home).filePath(QStringLiteral("Kelv.ini"))));
    // Typed but not applied: the list must show the keys as they stand in the fields, not as the
    // file has them.
    QTest::keyClick(
        pages.ShortcutEdit(TFunctionKeySetup::IndexOf("Search Item By Multiple Barcode", TFunctionKeyGroup::Sales)),
        Qt::Key_B, Qt::ControlModifier);
    // Pressed on the tender page, yet the list covers the P.O.S screen as well.
    pages.Page(2)->findChild<QPushButton *>(QStringLiteral("bbtnPrint"))->click();

    const QString list = QString::fromLatin1(FileBytes(QDir(home).filePath(QStringLiteral("Log/TempTxt.txt"))));
    EXPECT_TRUE(list.startsWith("P.O.S Screen\r\n============\r\n")) << list.toStdString();
    // A line is 40 characters wide: 18 for the key and 22 for the name, which cuts Multiple
    // Barcode down to Multipl.
    EXPECT_TRUE(list.contains("\r\nCtrl+B            Search Item By Multipl\r\n")) << list.toStdString();
    // Decode turns the printer's bytes into readable steps, where a printed line appears as TEXT
    // followed by its content.
    const QStringList printed = escpos::Decode(FileBytes(home + QStringLiteral("printer.txt")));
    EXPECT_TRUE(printed.contains("TEXT Ctrl+B            Search Item By Multipl")) << printed.join(" | ").toStdString();
    EXPECT_TRUE(printed.contains("TEXT Tender Screen")) << printed.join(" | ").toStdString();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

} // namespace
