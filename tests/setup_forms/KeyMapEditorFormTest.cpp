// The key map editor on screen: a key given a function from the list and
// applied, a row's count laid out and applied, a caption with "|" refused,
// the save, the reset that writes nothing, a failed save, the payment rows
// and fixed keys, and the map recreated from the default when opened.
#include "platform/ui/ScriptedUi.h"
#include "setup/forms/dlg_TSKeyMap.h"
#include "support/CaptionWhole.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Drives the touch-screen key map editor through real mouse clicks against a temporary folder and
// checks three things in turn: the widgets, the map held in memory, and keymap.ini on disk. A test
// opens TdlgTSKeyMap on the folder, clicks a preview key or a row to load its editing section,
// changes fields and presses Apply, which alters only the in-memory map. Save is what puts that
// map in the file. Message boxes go to the scripted UI, whose list of messages the tests read
// back. Preview arrays count from 0 while the file counts from 1, so KeysA[4] is A05 and KeysB[6]
// is B07.
const QByteArray kMap = "[KEYMAP A]\r\n"
                        "FONTNAME=Arial\r\n"
                        "FONTSIZE=11\r\n"
                        "BOLD=0\r\n"
                        "A01=T|0104|clGreen|NEW SALES|clBlack\r\n"
                        "[KEYMAP B]\r\n"
                        "PANEL1=T|3\r\n"
                        "PANEL3=F|1\r\n"
                        "B01=T|0227|clMaroon|Void Item|clWhite|Arial|14|1\r\n"
                        "B02=T|0214|clSilver|REFUND|clBlack|Arial|11|0\r\n"
                        "B07=T|0401|clYellow|CUSTOMER|clBlack|Arial|12|0\r\n"
                        "[KEYMAP PAYMENT]\r\n"
                        "PANEL2=T|2\r\n"
                        "P04=T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50\r\n"
                        "P05=T|0901|clYellow|DEPOSIT|clBlack|Arial|12|0|\r\n"
                        "P99=T|0999|clLime|PAID|clBlack|Arial|14|1|\r\n";

// Gives each test a fresh folder holding both map files and a scripted UI, so no message box waits
// for a user and no test sees another's saved map.
class KeyMapEditorForm : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("TS/keymap.ini", kMap);
        // The default map differs from kMap on purpose: its one entry, A28, is not in kMap, and
        // kMap's A01 is not in it. A single look at KeysA[27] or KeysA[0] thus tells which of the
        // two maps is on screen.
        dir.Write("TS/default_keymap.ini", "[KEYMAP A]\r\nA28=T|0301|clRed|NO SALES|clWhite\r\n");
    }
    // Lays out what a page change has just shown, then clicks.
    static void Click(QWidget *w) {
        // A widget that has just become visible gets its final place only when pending layout
        // events run. Without this the click could be aimed at the old geometry.
        QCoreApplication::processEvents();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // A choice takes a click on its mark, not beside its text.
    static void Choose(QAbstractButton *choice) {
        QCoreApplication::processEvents();
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
    }
    // Reads the file afresh at each call, so it shows what has been saved, not what the open
    // editor holds.
    QString KeyMap() const { return QString::fromLatin1(dir.Read("TS/keymap.ini")); }

    TempDir dir;
    ui::ScriptedUi script;
};

TEST_F(KeyMapEditorForm, OpensOnTheFilesMapWithItsRowsLaidOut) {
    // The dialog has to be shown before the visibility checks: isVisible() is false for every
    // child of a hidden window, and the checks for hidden keys would then pass without proving
    // anything.
    TdlgTSKeyMap dlg(dir.Path());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Touch Screen Key Map");
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(dlg.KeysA[0].Face->text(), "NEW SALES");
    EXPECT_EQ(dlg.KeysB[0].Face->text(), "Void Item");
    EXPECT_TRUE(dlg.KeysB[0].Face->font().bold());
    EXPECT_EQ(dlg.KeysB[0].Face->palette().color(QPalette::Window), QColor(0x80, 0, 0)) << "clMaroon";
    // Row 1 of three keys; row 3 not shown: its first key alone, full width.
    EXPECT_EQ(dlg.KeysB[1].Frame->geometry(), QRect(84, 3, 82, 68));
    // A row of section B is 246 wide from x = 2. Three keys get 246 / 3 = 82 each, so the second
    // starts at 2 + 82 = 84; a single key gets all 246. B07 is the first key of row 3, as each row
    // owns three numbers.
    EXPECT_EQ(dlg.KeysB[6].Frame->geometry(), QRect(2, 3, 246, 68));
    EXPECT_FALSE(dlg.KeysB[7].Frame->isVisible());
    // P05 is the second key of payment row 2, which shows two keys: it starts at 169, one key
    // width of 167 after x = 2.
    EXPECT_EQ(dlg.KeysPay[4].Frame->geometry(), QRect(169, 2, 167, 52));
    EXPECT_EQ(dlg.KeyPay.Face->text(), "PAID");
    EXPECT_FALSE(dlg.SecA.Panel->isEnabled()) << "nothing to apply before a key is chosen";
    EXPECT_FALSE(dlg.RowB.Panel->isEnabled());
}

TEST_F(KeyMapEditorForm, AKeyGetsAFunctionFromTheListAndIsSaved) {
    TdlgTSKeyMap dlg(dir.Path());
    dlg.show();
    // A05 has no entry in kMap, so this is a blank key: the section must come up enabled, with
    // default colours and the active mark already ticked, ready for a function.
    Click(dlg.KeysA[4].Face);
    EXPECT_EQ(dlg.SecA.KeyCode->text(), "A05");
    EXPECT_TRUE(dlg.SecA.Panel->isEnabled());
    EXPECT_TRUE(dlg.SecA.UseDefaultColour->isChecked());
    EXPECT_TRUE(dlg.SecA.Active->isChecked());

    Click(dlg.SecA.CallFunc);
    EXPECT_TRUE(dlg.FunctionList->isVisible());
    EXPECT_FALSE(dlg.KeyEditor->isVisible()) << "the list takes the editor's place";
    QAbstractButton *choice = dlg.FunctionChoice("0107");
    // A code that is not offered gives a null button, so the pointer is checked before its text is
    // read.
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->text(), "Transaction Void");
    EXPECT_EQ(dlg.FunctionChoice("0601"), nullptr) << "not offered";
    ASSERT_NE(dlg.FunctionChoice("0603"), nullptr);
    EXPECT_EQ(dlg.FunctionChoice("0603")->text(), "Attendance Clocker");
    EXPECT_EQ(dlg.FunctionChoice("0602")->text(), "Log Off");
    Choose(choice);
    // Picking a choice only marks it. This OK carries the code and its name into the section and
    // brings the key editor back in place of the list.
    Click(dlg.bbtnok);
    EXPECT_FALSE(dlg.FunctionList->isVisible());
    EXPECT_TRUE(dlg.KeyEditor->isVisible());
    EXPECT_EQ(dlg.SecA.Function->text(), "0107");
    EXPECT_EQ(dlg.SecA.FunctionName->text(), "Transaction Void");
    EXPECT_EQ(dlg.SecA.Caption->text(), "Transaction Void") << "an empty caption takes the name";

    Click(dlg.SecA.Apply);
    // The entry's fields are the active flag, function, key colour, caption and caption colour.
    // The default key colour goes in as a number, not as a colour name.
    EXPECT_EQ(dlg.Editor().Map().A[4], "T|0107|$004F4F2F|Transaction Void|clWhite");
    EXPECT_EQ(dlg.KeysA[4].Face->text(), "Transaction Void");
    EXPECT_FALSE(KeyMap().contains("A05=")) << "nothing is written before Save";

    Click(dlg.imgTS_Save);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "Save Successfully!");
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Information);
    EXPECT_TRUE(KeyMap().contains("A05=T|0107|$004F4F2F|Transaction Void|clWhite\r\n"));
    // Saving must also keep the section's own font lines, in their order, since the keys of
    // section A carry no font of their own.
    EXPECT_TRUE(KeyMap().contains("FONTNAME=Arial\r\nFONTSIZE=11\r\nBOLD=0\r\n"));

    // Exit and open again: the saved map.
    Click(dlg.imgTS_Exit);
    TdlgTSKeyMap again(dir.Path());
    EXPECT_EQ(again.KeysA[4].Face->text(), "Transaction Void");
}

TEST_F(KeyMapEditorForm, ButtonCountWaitsForARowThenLaysItOut) {
    TdlgTSKeyMap dlg(dir.Path());
    dlg.show();
    // A copy by value, so later edits in the dialog cannot change it and the comparison below
    // means something.
    const keymap::TTouchKeyMap before = dlg.Editor().Map();
    // No row yet: a count goes nowhere.
    dlg.PageControl2->setCurrentIndex(1);
    dlg.RowB.Count->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The signal is sent by hand so that the form reacts as it would to a real pick;
    // index 1 stands for a count of 2.
    emit dlg.RowB.Count->activated(1);
    EXPECT_EQ(dlg.Editor().Map(), before);
    EXPECT_FALSE(dlg.KeysB[7].Frame->isVisible());

    // Row 3 by its frame: its own first key is loaded.
    Click(dlg.RowsB[2]);
    // The yellow header marks the section being edited, so it must move to B and not stay on A as
    // well.
    EXPECT_EQ(dlg.lblSecB_Header->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_NE(dlg.lblSecA_Header->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_TRUE(dlg.RowB.Panel->isEnabled());
    EXPECT_EQ(dlg.RowB.Count->currentText(), "1");
    // For section B this field shows the row, 3, while KeyNumber below shows the key within the
    // section: row 3 starts at (3 - 1) * 3 + 1 = 7, hence "07".
    EXPECT_EQ(dlg.SecB.KeyCode->text(), "3");
    EXPECT_EQ(dlg.SecB.Function->text(), "0401");
    EXPECT_EQ(dlg.SecB.Caption->text(), "CUSTOMER");

    dlg.RowB.Count->setCurrentIndex(1);
    emit dlg.RowB.Count->activated(1);
    // Two keys now share the 246 pixels: 246 / 2 = 123 each, at x = 2 and at 2 + 123 = 125. The
    // third key of the row stays hidden, and the selector buttons follow the same count.
    EXPECT_EQ(dlg.KeysB[6].Frame->geometry(), QRect(2, 3, 123, 68));
    EXPECT_EQ(dlg.KeysB[7].Frame->geometry(), QRect(125, 3, 123, 68));
    EXPECT_TRUE(dlg.KeysB[7].Frame->isVisible());
    EXPECT_FALSE(dlg.KeysB[8].Frame->isVisible());
    EXPECT_TRUE(dlg.RowB.Buttons[1]->isVisible());
    EXPECT_FALSE(dlg.RowB.Buttons[2]->isVisible());
    EXPECT_EQ(dlg.SecB.KeyNumber->text(), "07") << "the first key is selected";

    Click(dlg.SecB.Apply);
    // The file had this row as F|1. After the new count and Apply it is shown with two keys, while
    // the first key's own entry stays exactly as it was loaded.
    EXPECT_EQ(dlg.Editor().Map().BRows[2], "T|2");
    EXPECT_EQ(dlg.Editor().Map().B[6], "T|0401|clYellow|CUSTOMER|clBlack|Arial|12|0");

    // The second selector loads the second key.
    Click(dlg.RowB.Buttons[1]);
    EXPECT_EQ(dlg.SecB.KeyNumber->text(), "08");
    EXPECT_EQ(dlg.SecB.Function->text(), "");
    // B08 has no entry, so its function is blank and its font is the default. Arial here would
    // mean that B07's fields had been left behind when the selection moved.
    EXPECT_EQ(dlg.SecB.FontName->currentText(), "MS Sans Serif") << "every field is the key's own";
}

TEST_F(KeyMapEditorForm, ACaptionWithABarIsRefusedAtApply) {
    TdlgTSKeyMap dlg(dir.Path());
    dlg.show();
    Click(dlg.KeysB[1].Face);
    EXPECT_EQ(dlg.SecB.KeyNumber->text(), "02") << "the key clicked, its row having three";
    // Taken after the key is selected, so the comparison covers what Apply does and nothing
    // earlier.
    const keymap::TTouchKeyMap before = dlg.Editor().Map();
    // "|" separates the fields of an entry. Written as typed, "VOID|2" would read back as the
    // caption VOID with "2" in the place of the caption colour, and every later field would move
    // along by one.
    dlg.SecB.Caption->setText("VOID|2");
    Click(dlg.SecB.Apply);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains("caption cannot hold \"|\"")) << script.messages[0].text.toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Warning);
    EXPECT_EQ(dlg.Editor().Map(), before);
}

TEST_F(KeyMapEditorForm, ResetShowsTheDefaultAndWritesNothing) {
    const QByteArray original = dir.Read("TS/keymap.ini");
    {
        // The dialog lives in its own block so that it is destroyed before the file is compared; a
        // write made while closing would be caught too.
        TdlgTSKeyMap dlg(dir.Path());
        dlg.show();
        // The answer has to be queued before the click, because the question is asked and answered
        // inside it. The second reset finds nothing queued and is answered Yes.
        script.QueueButton(ui::mbNo);
        Click(dlg.imgTS_Reset);
        EXPECT_EQ(script.LastText(), "Reset to default ?");
        EXPECT_EQ(dlg.KeysA[0].Face->text(), "NEW SALES") << "No keeps the map";

        Click(dlg.imgTS_Reset); // Yes
        EXPECT_EQ(dlg.KeysA[0].Face->text(), "");
        EXPECT_EQ(dlg.KeysA[27].Face->text(), "NO SALES");
        // The default file has no P99 entry, so the fixed key falls back to its built-in caption
        // instead of going blank.
        EXPECT_EQ(dlg.KeyPay.Face->text(), "Pay");
        Click(dlg.imgTS_Exit);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(dir.Read("TS/keymap.ini"), original);
    TdlgTSKeyMap reopened(dir.Path());
    EXPECT_EQ(reopened.KeysA[0].Face->text(), "NEW SALES");
}

TEST_F(KeyMapEditorForm, PaymentRowsAndTheFixedKeys) {
    TdlgTSKeyMap dlg(dir.Path());
    dlg.show();
    // A payment row's frame loads its own keys.
    Click(dlg.RowsPay[1]);
    EXPECT_EQ(dlg.PageControl1->currentIndex(), 1);
    // Row 2 of the payment page starts at P04, whose entry ends in 50. That last field is the
    // key's value, and the form enables it for function 0911 but not for the 0901 of P05.
    EXPECT_EQ(dlg.SecPay.Function->text(), "0911");
    EXPECT_EQ(dlg.SecPay.Value->text(), "50");
    EXPECT_TRUE(dlg.SecPay.Value->isEnabled()) << "a fast tender key has a value";
    Click(dlg.KeysPay[4].Face);
    EXPECT_EQ(dlg.SecPay.Function->text(), "0901");
    EXPECT_FALSE(dlg.SecPay.Value->isEnabled());

    // The tender list offers the tender's codes by the names they run.
    Click(dlg.SecPay.CallFunc);
    EXPECT_TRUE(dlg.TenderFunctionList->isVisible());
    EXPECT_FALSE(dlg.PaymentEditor->isVisible());
    EXPECT_EQ(dlg.FunctionChoice("0912")->text(), "Select Customer");
    EXPECT_EQ(dlg.FunctionChoice("0910")->text(), "Customer Address");
    // 0999 belongs to the fixed key P99 and must not be given to an ordinary payment key.
    EXPECT_EQ(dlg.FunctionChoice("0999"), nullptr);
    Choose(dlg.FunctionChoice("0911"));
    Click(dlg.bbtnok_Payment);
    EXPECT_EQ(dlg.SecPay.Function->text(), "0911");
    EXPECT_TRUE(dlg.SecPay.Value->isEnabled());
    dlg.SecPay.Value->setText("20");
    dlg.SecPay.Caption->setText("TWENTY");
    Click(dlg.SecPay.Apply);
    // Only the function, caption and value differ from the loaded P05 entry; colours and font come
    // through Apply untouched.
    EXPECT_EQ(dlg.Editor().Map().Pay[4], "T|0911|clYellow|TWENTY|clBlack|Arial|12|0|20");

    Click(dlg.KeyPay.Face);
    EXPECT_FALSE(dlg.RowPay.Panel->isEnabled());
    EXPECT_FALSE(dlg.SecPay.CallFunc->isEnabled());
    EXPECT_EQ(dlg.SecPay.KeyCode->text(), "99");
    EXPECT_EQ(dlg.SecPay.Caption->text(), "PAID");
    Click(dlg.SecPay.Remove);
    // Removing the fixed key's entry restores its built-in one instead of leaving the key empty,
    // and the preview and the caption field follow at once.
    EXPECT_EQ(dlg.Editor().Map().Paid, "T|0999|clRed|Pay|clWhite|MS Sans Serif|12|0|");
    EXPECT_EQ(dlg.KeyPay.Face->text(), "Pay");
    EXPECT_EQ(dlg.SecPay.Caption->text(), "Pay");
}

TEST_F(KeyMapEditorForm, AMissingKeyMapIsMadeFromTheDefaultWhenOpened) {
    QFile::remove(dir.File("TS/keymap.ini"));
    // Constructing the dialog is enough to create the file; it is neither shown nor saved here.
    TdlgTSKeyMap dlg(dir.Path());
    EXPECT_EQ(dir.Read("TS/keymap.ini"), dir.Read("TS/default_keymap.ini"));
    EXPECT_EQ(dlg.KeysA[27].Face->text(), "NO SALES");
}

TEST_F(KeyMapEditorForm, UnreadableValuesAreNamedInOneMessage) {
    // Two bad values in two sections, a colour name and a font size, to show that they are
    // gathered into one message and not told one by one. Each then gets a fallback: white for the
    // colour, 12 points for the size.
    dir.Write("TS/keymap.ini", "[KEYMAP A]\r\nA01=T|0104|clGren|NEW|clBlack\r\n"
                               "[KEYMAP B]\r\nPANEL1=T|1\r\nB01=T|0227|clRed|VOID|clWhite|Arial|big|0\r\n");
    TdlgTSKeyMap dlg(dir.Path());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains("A01: colour \"clGren\""));
    EXPECT_TRUE(script.messages[0].text.contains("B01: font size \"big\""));
    EXPECT_EQ(dlg.KeysA[0].Face->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(dlg.KeysB[0].Face->font().pointSize(), 12);
}

TEST_F(KeyMapEditorForm, OpenedAsLargeAsTheTillsScreenAndClosedByExit) {
    const struct {
        const char *kelv;
        QSize size;
    } cases[] = {
        {"", QSize(1024, 768)}, // the settings' defaults
        {"[FRONT POS SETTING]\r\nSCREEN_RESOLUTION_WIDTH=1280\r\nSCREEN_RESOLUTION_HEIGHT=800\r\n", QSize(1280, 800)},
    };
    for (const auto &c : cases) {
        dir.Write("Kelv.ini", c.kelv);
        QSize size;
        bool borderless = false;
        // Queued before the editor opens because ExecKeyMapEditor blocks in a modal loop. The
        // lambda runs inside that loop, copies out what is checked afterwards and clicks Exit,
        // which lets the call return.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TdlgTSKeyMap *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            size = dlg->size();
            // The whole editor fits the smallest screen a till has.
            EXPECT_LE(dlg->minimumSizeHint().width(), 1024);
            EXPECT_LE(dlg->minimumSizeHint().height(), 768);
            borderless = dlg->windowFlags().testFlag(Qt::FramelessWindowHint);
            dlg->imgTS_Exit->click();
        });
        ExecKeyMapEditor(dir.Path(), nullptr);
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(borderless);
        // Opening and leaving by Exit must not rewrite the file, not even with the same map in
        // another layout.
        EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap);
    }
}

// Long captions in large fonts on the narrowest keys, on the screens a till
// has: every caption the preview shows is whole inside its key (its words
// and its lines), and one that fits keeps the font its entry gives.
TEST_F(KeyMapEditorForm, EveryPreviewCaptionShowsWhole) {
    dir.Write("TS/keymap.ini", "[KEYMAP A]\r\nFONTNAME=Arial\r\nFONTSIZE=16\r\nBOLD=1\r\n"
                               "A01=T|0401|clYellow|CUSTOMER|clBlack\r\n"
                               "A02=T|0107|clRed|TRANSACTION VOID|clWhite\r\n"
                               "A03=T|0104|clGreen|NEW|clBlack\r\n"
                               "[KEYMAP B]\r\nPANEL1=T|3\r\n"
                               "B01=T|0401|clYellow|CUSTOMER|clBlack|Arial|14|1\r\n"
                               "B02=T|0403|clYellow|CUSTOMER DETAILS|clBlack|Arial|14|1\r\n"
                               "B03=T|0227|clMaroon|VOID|clWhite|Arial|14|1\r\n"
                               "[KEYMAP PAYMENT]\r\nPANEL1=T|3\r\n"
                               "P01=T|0916|clGreen|CUSTOMER ADDRESS|clWhite|Arial|16|1|\r\n"
                               "P02=T|0913|clGreen|STORE VOUCHER PERCENT|clWhite|Arial|16|1|\r\n"
                               "P99=T|0999|clRed|PAYMENT COMPLETED|clWhite|Arial|20|1|\r\n");
    // Returns a description of each caption that is cut. Blank keys are skipped, and so are keys
    // on a page that is not in front, which is why it is called once for each page.
    const auto cut = [](const TdlgTSKeyMap &dlg) {
        QStringList faults;
        std::vector<const TKeyMapPreviewKey *> keys;
        for (const TKeyMapPreviewKey &k : dlg.KeysA) keys.push_back(&k);
        for (const TKeyMapPreviewKey &k : dlg.KeysB) keys.push_back(&k);
        for (const TKeyMapPreviewKey &k : dlg.KeysPay) keys.push_back(&k);
        keys.push_back(&dlg.KeyCancel);
        keys.push_back(&dlg.KeyPay);
        for (const TKeyMapPreviewKey *k : keys) {
            if (!k->Face->isVisibleTo(&dlg) || k->Face->text().isEmpty()) continue;
            if (const QString c = CaptionCut(k->Face); !c.isEmpty()) faults << c;
        }
        return faults;
    };
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        TdlgTSKeyMap dlg(dir.Path());
        dlg.resize(size);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.KeysA[2].Face->font().pointSize(), 16) << "NEW fits in the section's font";
        EXPECT_EQ(dlg.KeysB[2].Face->font().pointSize(), 14) << "VOID fits in its own font";
        // Only the size gives way when a caption is too wide: CUSTOMER goes below its 14 points on
        // a key 82 wide but stays bold.
        EXPECT_LT(dlg.KeysB[0].Face->font().pointSize(), 14) << "CUSTOMER does not, on a key of 82";
        EXPECT_TRUE(dlg.KeysB[0].Face->font().bold());
        // A caption given on screen is fitted as it is applied.
        Click(dlg.KeysA[3].Face);
        dlg.SecA.Caption->setText("CUSTOMER REDEMPTION");
        Click(dlg.SecA.Apply);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.KeysA[3].Face->text(), "CUSTOMER REDEMPTION");
        QStringList faults = cut(dlg);
        // Brings the payment keys to the front. Their faults are added to those of the first page,
        // so one failure message lists them all.
        dlg.PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        faults += cut(dlg);
        EXPECT_TRUE(faults.isEmpty()) << size.width() << "x" << size.height() << ": "
                                      << faults.join("; ").toStdString();
    }
}

TEST_F(KeyMapEditorForm, AFailedSaveSaysSoAndLeavesTheFile) {
    // The superuser is not held back by folder permissions, so the save would succeed and the test
    // would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TdlgTSKeyMap dlg(dir.Path());
    Click(dlg.KeysA[1].Face);
    Click(dlg.SecA.Apply);
    // Without the write bit no file can be created or renamed in the folder, while the existing
    // map can still be read.
    QFile::setPermissions(dir.File("TS"), QFile::ReadOwner | QFile::ExeOwner);
    Click(dlg.imgTS_Save);
    // The rights come back before any check, since a failing ASSERT leaves the test at once and
    // the temporary folder could then not be emptied.
    QFile::setPermissions(dir.File("TS"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains("Unable to write to"));
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap);
}

} // namespace
