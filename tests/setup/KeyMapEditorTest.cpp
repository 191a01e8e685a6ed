// The key map editor's rules without its form: what selecting a key loads,
// what Apply and Remove write into the entries, the row counts and the
// preview's places, the refusals, and the save and reset against real files.
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "setup/KeyMapEditor.h"
#include "setup/SettingsFileSave.h"
#include "support/FailingSettingsDisk.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using keymap::TKeySection;

namespace {

// One map that the fixture tests share. Keys are numbered from one in the file and from zero in
// the arrays, so A05 is A[4] and PANEL3 is BRows[2]. A row owns three key numbers: B row 1 has B01
// to B03, B row 3 starts at B07, payment row 2 at P04. A payment entry has one field more than a B
// entry, the value, so its last bar stays even when the value is empty. The gaps matter too: tests
// lean on A05, P07 and P98 being absent, so filling them in changes what those tests mean.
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
                        "B07=T|0401|clYellow|CUSTOMER|clBlack|Courier|16|1\r\n"
                        "[KEYMAP PAYMENT]\r\n"
                        "PANEL2=T|2\r\n"
                        "P04=T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50\r\n"
                        "P05=T|0901|clYellow|DEPOSIT|clBlack|Arial|12|0|\r\n"
                        "P99=T|0999|clLime|PAID|clBlack|Arial|14|1|\r\n";

class KeyMapEditorTest : public ::testing::Test {
protected:
    // The file has to be on disk before Open, which reads it. Open answers with a message about
    // values it had to repair, so an empty one proves kMap is sound and that a test starts from
    // exactly these entries.
    void SetUp() override {
        dir.Write("TS/keymap.ini", kMap);
        ASSERT_TRUE(editor.Open().isEmpty());
    }
    // The order of these members counts: the editor is built from the folder's path and the disk
    // object, so both must be declared before it. They are then also destroyed after it.
    TempDir dir;
    TDiskSettingsFiles disk;
    TKeyMapEditor editor{dir.Path(), disk};
};

// A05 is absent from kMap, so the editor starts from the empty entry with its white face. The test
// follows one key through filling, emptying by Apply and emptying by Remove.
TEST_F(KeyMapEditorTest, TransactionVoidOnA05WithTheDefaultColour) {
    TKeyMapFields f = editor.SelectA(5, TKeyMapFields());
    EXPECT_TRUE(f.UseDefaultColour) << "an empty key's white face ticks the default colour";
    f.Function = "0107";
    // The form fills an empty caption with the function's name.
    EXPECT_EQ(TKeyMapEditor::FunctionName(TKeySection::A, f.Function), "Transaction Void");
    f.Caption = " " + TKeyMapEditor::FunctionName(TKeySection::A, f.Function) + " ";
    // Apply returns the text of a refusal, so an empty optional, false here, means the entry was
    // written.
    EXPECT_FALSE(editor.Apply(f));
    // Three things differ from what was typed: the ticked default colour is written as $004F4F2F
    // instead of the button colour, the spaces around the caption are gone, and the flag is T.
    EXPECT_EQ(editor.Map().A[4], "T|0107|$004F4F2F|Transaction Void|clWhite");

    // Unticked, Apply empties the key; Remove does too.
    f.Active = false;
    EXPECT_FALSE(editor.Apply(f));
    EXPECT_EQ(editor.Map().A[4], "F||clWhite||clWhite");
    // Remove takes no argument and works on the selected key, so A01 must be selected first. It
    // holds NEW SALES until then, which makes the emptied entry below a real change.
    editor.SelectA(1, f);
    editor.Remove();
    EXPECT_EQ(editor.Map().A[0], "F||clWhite||clWhite");
}

// The fields on show are handed to the selection because one of them, the default colour tick, can
// carry over. The others must come from the key's own entry, or a key would be applied with its
// neighbour's settings.
TEST_F(KeyMapEditorTest, SelectingAKeyLoadsEveryFieldOfIt) {
    // The panel last showed a bold key with a function and a value; the
    // key chosen now has an empty function, yet every field is its own.
    TKeyMapFields shown;
    shown.Function = "0911";
    shown.Caption = "old";
    shown.FontName = "Old Font";
    shown.FontSize = 36;
    shown.Bold = true;
    shown.Value = "99";
    shown.UseDefaultColour = false;
    // Payment row 3 begins at key 7, and P07 is absent from kMap, so it loads as an empty entry:
    // MS Sans Serif, size 12, not bold. Its white face ticks the default colour although the panel
    // showed it unticked.
    const TKeyMapFields f = editor.SelectRow(TKeySection::Payment, 3, shown);
    EXPECT_EQ(f.Function, "");
    EXPECT_EQ(f.Caption, "");
    EXPECT_EQ(f.FontName, "MS Sans Serif");
    EXPECT_EQ(f.FontSize, 12);
    EXPECT_FALSE(f.Bold);
    EXPECT_EQ(f.Value, "");
    EXPECT_TRUE(f.UseDefaultColour);

    // A coloured face keeps whatever "Use Default Color" showed.
    TKeyMapFields ticked;
    ticked.UseDefaultColour = true;
    // Key 7 is the first of B row 3 and has a yellow face. The tick passed in comes back as it
    // was, while the colour field still loads clYellow. The last line below selects the same key
    // with unticked fields and gets an unticked answer, so the tick depends on what was shown and
    // not on the key.
    const TKeyMapFields b7 = editor.SelectRow(TKeySection::B, 3, ticked, 7);
    EXPECT_EQ(b7.Function, "0401");
    EXPECT_EQ(b7.ButtonColour, "clYellow");
    EXPECT_EQ(b7.FontName, "Courier");
    EXPECT_EQ(b7.FontSize, 16);
    EXPECT_TRUE(b7.Bold);
    EXPECT_TRUE(b7.UseDefaultColour);
    EXPECT_FALSE(editor.SelectRow(TKeySection::B, 3, TKeyMapFields(), 7).UseDefaultColour);
}

TEST_F(KeyMapEditorTest, ARowSelectedByItsFrameOrAKeyLoadsItsOwnKeys) {
    // A button counts from zero inside its row and a key from one inside its section, so key =
    // (row - 1) * 3 + button + 1. Payment row 2, button 1 gives 3 + 1 + 1 = 5, which is P05.
    const struct {
        TKeySection section;
        int row;
        // The key number within the section that was clicked, or nothing when the row was chosen
        // by its frame. It is not a place within the row: 9 in row 3 would be that row's third
        // key, but PANEL3 has a count of one, so the selection falls back to key 7.
        std::optional<int> clicked;
        int count, button, key;
        const char *function;
    } cases[] = {
        {TKeySection::B, 1, std::nullopt, 3, 0, 1, "0227"}, // the frame: the row's first key
        {TKeySection::B, 1, 2, 3, 1, 2, "0214"},            // a key: that key
        {TKeySection::B, 3, 9, 1, 0, 7, "0401"},            // a key the count hides: the first
        {TKeySection::Payment, 2, std::nullopt, 2, 0, 4, "0911"},
        {TKeySection::Payment, 2, 5, 2, 1, 5, "0901"},
    };
    // The cases share one editor and run one after another, so a button or count left over from
    // the row before would show up as a wrong answer in the next.
    for (const auto &c : cases) {
        const TKeyMapFields f = editor.SelectRow(c.section, c.row, TKeyMapFields(), c.clicked);
        EXPECT_EQ(editor.SelectedRow(), c.row);
        EXPECT_EQ(editor.ButtonCount(), c.count);
        EXPECT_EQ(editor.SelectedButton(), c.button);
        EXPECT_EQ(editor.SelectedKey(), c.key);
        EXPECT_EQ(f.Function, QString::fromLatin1(c.function)) << "row " << c.row;
    }
}

// SetButtonCount needs a selected row. With nothing selected, or with a section-A key selected, it
// returns no fields and must leave both the preview and the row entry alone, since there is no row
// the count could belong to.
TEST_F(KeyMapEditorTest, ButtonCountWaitsForARow) {
    EXPECT_FALSE(editor.SetButtonCount(2, TKeyMapFields()));
    editor.SelectA(1, TKeyMapFields());
    EXPECT_FALSE(editor.SetButtonCount(2, TKeyMapFields())) << "a section-A key is no row";
    EXPECT_EQ(editor.PreviewKeys(TKeySection::B, 3), 1);
    EXPECT_EQ(editor.Map().BRows[2], "F|1");
}

// A new count is held by the editor as pending: the preview shows it at once, the row entry takes
// it when a key of the row is applied, and another selection throws it away. The test walks
// through these three in turn.
TEST_F(KeyMapEditorTest, CountTwoLaysOutTwoKeysAndApplyWritesIt) {
    editor.SelectRow(TKeySection::B, 3, TKeyMapFields());
    const std::optional<TKeyMapFields> f = editor.SetButtonCount(2, TKeyMapFields());
    ASSERT_TRUE(f);
    // The B row is 246 wide, so two keys get 123 each. The preview starts 2 pixels in, which puts
    // the second key at 2 + 123 = 125.
    EXPECT_EQ(editor.PreviewSpans(TKeySection::B, 3), (std::vector<keymap::TKeySpan>{{2, 123}, {125, 123}}));
    EXPECT_EQ(editor.SelectedKey(), 7) << "the first key is selected";
    EXPECT_EQ(editor.Map().BRows[2], "F|1") << "nothing written before Apply";
    // SetButtonCount gives back the fields of the key it selected, and the edits are made on a
    // copy of those, as the form would do it.
    TKeyMapFields g = *f;
    g.UseDefaultColour = false;
    g.ButtonColour = "clMaroon";
    g.Caption = "Void Item";
    g.CaptionColour = "clWhite";
    g.Function = "0227";
    g.Bold = true;
    g.FontName = "MS Sans Serif";
    g.FontSize = 12;
    EXPECT_FALSE(editor.Apply(g));
    // PANEL3 was F|1. Applying an active key writes the pending count and also turns the row's
    // flag to T, so that a key set up in a hidden row makes the row visible.
    EXPECT_EQ(editor.Map().BRows[2], "T|2");
    EXPECT_EQ(editor.Map().B[6], "T|0227|clMaroon|Void Item|clWhite|MS Sans Serif|12|1");

    // The second selector is the second key; a third is not there.
    EXPECT_TRUE(editor.SelectButton(1, g));
    EXPECT_EQ(editor.SelectedKey(), 8);
    // SelectButton counts from zero, so 2 asks for a third key. The row now has two, and the
    // answer is empty.
    EXPECT_FALSE(editor.SelectButton(2, g));

    // A count chosen and not applied is dropped at the next selection.
    editor.SelectRow(TKeySection::B, 1, TKeyMapFields());
    // PANEL1 says three keys. The count of one is chosen here but never applied, so after the A
    // key is selected the preview must be back at three.
    editor.SetButtonCount(1, TKeyMapFields());
    editor.SelectA(2, TKeyMapFields());
    EXPECT_EQ(editor.PreviewKeys(TKeySection::B, 1), 3);
    // A payment row that is not selected previews from its stored entry, T|2. Half of 333 is
    // 166.5, which comes out as 167, so the second key starts at 2 + 167 = 169.
    EXPECT_EQ(editor.PreviewSpans(TKeySection::Payment, 2), (std::vector<keymap::TKeySpan>{{2, 167}, {169, 167}}));
}

// Unticking a row key does more than empty it: the row's count falls to one as well. Here B row 1
// goes from T|3 to T|1, so it keeps showing B01 while B02 is cleared.
TEST_F(KeyMapEditorTest, AnInactiveRowKeyIsEmptiedAndItsRowShowsOneKey) {
    TKeyMapFields f = editor.SelectRow(TKeySection::B, 1, TKeyMapFields(), 2);
    f.Active = false;
    f.Caption = "kept | nowhere"; // an emptied key has no caption to refuse
    // The order of the checks in Apply matters here. An inactive key writes no caption, so the bar
    // in the text must not lead to a refusal, or the user could not clear the key without first
    // mending the caption.
    EXPECT_FALSE(editor.Apply(f));
    EXPECT_EQ(editor.Map().B[1], "F||clWhite||clWhite|MS Sans Serif|12|0");
    EXPECT_EQ(editor.Map().BRows[0], "T|1");
    EXPECT_EQ(editor.Map().B[0], "T|0227|clMaroon|Void Item|clWhite|Arial|14|1") << "its neighbours stay";
}

// The last field of a payment entry is a value that belongs to code 0911. For that code it is
// stored trimmed and may be empty. For another code it is dropped, but the bar before it stays, so
// the entry keeps its nine fields.
TEST_F(KeyMapEditorTest, OnlyAFastTenderKeyKeepsAValue) {
    const struct {
        const char *function, *value, *entry;
    } cases[] = {
        {"0911", " 50 ", "T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50"},
        {"0911", "", "T|0911|clGreen|FIFTY|clWhite|Arial|12|0|"},
        {"0901", "50", "T|0901|clGreen|FIFTY|clWhite|Arial|12|0|"},
    };
    for (const auto &c : cases) {
        // P04 is selected afresh for each case, although the case before has rewritten it. That
        // does no harm, because the function and the value are both set again, and the caption,
        // colours and font are the same throughout.
        TKeyMapFields f = editor.SelectRow(TKeySection::Payment, 2, TKeyMapFields());
        f.Function = c.function;
        f.Value = c.value;
        // With the box ticked, Apply would write the default colour in place of clGreen, and the
        // expected entries would not match.
        f.UseDefaultColour = false;
        EXPECT_FALSE(editor.Apply(f));
        EXPECT_EQ(editor.Map().Pay[3], QString::fromLatin1(c.entry)) << c.function << " " << c.value;
        EXPECT_EQ(editor.Map().PayRows[1], "T|2");
    }
}

// Pay (99) and Cancel (98) belong to no row and are selected by their numbers. Their codes, 0999
// and 0998, stay put through Apply and Remove. What can be changed is the look, and Remove brings
// back the built-in one.
TEST_F(KeyMapEditorTest, TheFixedKeysKeepTheirCodesAndRemoveRestoresThem) {
    TKeyMapFields pay = editor.SelectFixed(99, TKeyMapFields());
    EXPECT_EQ(pay.Caption, "PAID");
    EXPECT_EQ(pay.Function, "0999");
    pay.Active = false; // not consulted for a fixed key
    pay.Caption = "PAY NOW";
    pay.Value = "12";
    EXPECT_FALSE(editor.Apply(pay));
    // The caption is taken over, the flag stays T in spite of the unticked box, and the value 12
    // is dropped because the code is not 0911.
    EXPECT_EQ(editor.Map().Paid, "T|0999|clLime|PAY NOW|clBlack|Arial|14|1|");

    // Unlike a key of the sections, a fixed key is not emptied by Remove. The fields returned are
    // those of the restored entry, so the form can show them without selecting the key again.
    const std::optional<TKeyMapFields> restored = editor.Remove();
    ASSERT_TRUE(restored);
    EXPECT_EQ(editor.Map().Paid, "T|0999|clRed|Pay|clWhite|MS Sans Serif|12|0|");
    EXPECT_EQ(restored->Caption, "Pay");
    EXPECT_EQ(restored->ButtonColour, "clRed");
    EXPECT_TRUE(restored->Active);

    editor.SelectFixed(98, TKeyMapFields());
    editor.Remove();
    // P98 is absent from kMap and is therefore read with the flag F. After Remove it is T:
    // restoring a fixed key also turns it on.
    EXPECT_EQ(editor.Map().Cancel, "T|0998|clNavy|Cancel|clWhite|MS Sans Serif|12|0|");

    // A row key never takes a fixed key's code.
    TKeyMapFields f = editor.SelectRow(TKeySection::Payment, 1, TKeyMapFields());
    f.Function = "0999";
    // The refusal is an answer with text in it, and P01 must still hold its empty entry
    // afterwards.
    EXPECT_TRUE(editor.Apply(f));
    EXPECT_EQ(editor.Map().Pay[0], "F||clWhite||clWhite|MS Sans Serif|12|0|");
}

// Each case spoils one field of a key that is otherwise fit to apply. A bar inside a text would
// split the entry into more fields when it is read back and shift those after it, so it is refused
// before anything is written.
TEST_F(KeyMapEditorTest, ABarOrAnUnreadableColourIsRefusedAndChangesNothing) {
    // This is a copy, not a reference to the editor's map, so it keeps the state from before the
    // first case. Comparing the whole map also covers the row entries and the neighbouring keys.
    const keymap::TTouchKeyMap before = editor.Map();
    const struct {
        const char *name;
        TKeySection section;
        void (*edit)(TKeyMapFields &);
        const char *says;
    } cases[] = {
        {"caption A", TKeySection::A, [](TKeyMapFields &f) { f.Caption = "T|2"; }, "caption cannot hold \"|\""},
        {"caption B", TKeySection::B, [](TKeyMapFields &f) { f.Caption = "VOID|ITEM"; }, "caption cannot hold"},
        {"font", TKeySection::B, [](TKeyMapFields &f) { f.FontName = "Ar|al"; }, "font name cannot hold"},
        {"value", TKeySection::Payment, [](TKeyMapFields &f) { f.Value = "5|0"; }, "value cannot hold"},
        {"colour", TKeySection::B,
         [](TKeyMapFields &f) {
             // The button colour counts when the default colour is not ticked, so the tick is
             // cleared to make sure that clGren is the text Apply would write.
             f.UseDefaultColour = false;
             f.ButtonColour = "clGren";
         },
         "\"clGren\" is not a colour"},
        {"caption colour", TKeySection::A, [](TKeyMapFields &f) { f.CaptionColour = "$GG"; },
         "\"$GG\" is not a colour"},
    };
    for (const auto &c : cases) {
        TKeyMapFields f = c.section == TKeySection::A ? editor.SelectA(1, TKeyMapFields())
                                                      : editor.SelectRow(c.section, 1, TKeyMapFields());
        // The payment case needs 0911, the code whose value is kept. With another code the value
        // would be dropped, and its bar would have nothing to spoil.
        f.Function = c.section == TKeySection::Payment ? "0911" : "0104";
        c.edit(f);
        const std::optional<QString> refused = editor.Apply(f);
        // An assertion that ends the test, because the next line reads the text inside the
        // optional.
        ASSERT_TRUE(refused) << c.name;
        EXPECT_TRUE(refused->contains(QString::fromLatin1(c.says))) << refused->toStdString();
        EXPECT_EQ(editor.Map(), before) << c.name;
    }
}

// With no keymap.ini but a default beside it, Open first copies the default and then reads the
// copy. The bytes are compared, so line ends and order have to survive as well.
TEST(KeyMapEditorFiles, OpeningRecreatesAMissingKeyMapFromTheDefault) {
    TempDir dir;
    dir.Write("TS/default_keymap.ini", kMap);
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    EXPECT_TRUE(editor.Open().isEmpty());
    EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap);
    EXPECT_EQ(editor.Map().A[0], "T|0104|clGreen|NEW SALES|clBlack");
}

// A bad value does not stop the map from opening. Each of the three faults here is named by its
// key in the one message, and its field alone is replaced: a face colour by clWhite, a size by 12.
// The rest of each entry stays.
TEST(KeyMapEditorFiles, UnreadableValuesOpenWithDefaultsAndOneMessage) {
    TempDir dir;
    dir.Write("TS/keymap.ini", "[KEYMAP A]\nFONTSIZE=x\nA01=T|0104|clGren|NEW|clBlack\n"
                               "[KEYMAP B]\nB01=T|0227|clRed|VOID|clWhite|Arial|big|0\n");
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    const QString message = editor.Open();
    EXPECT_TRUE(message.contains("FONTSIZE: font size \"x\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("A01: colour \"clGren\""));
    EXPECT_TRUE(message.contains("B01: font size \"big\""));
    EXPECT_EQ(editor.Map().FontSize, "12");
    EXPECT_EQ(editor.Map().A[0], "T|0104|clWhite|NEW|clBlack");
    EXPECT_EQ(editor.Map().B[0], "T|0227|clRed|VOID|clWhite|Arial|12|0");
}

// A save touches two kinds of content: the three key map sections are written in full, and a
// section the editor does not know, NOTES, stays at the top as it was.
TEST(KeyMapEditorFiles, SaveWritesTheWholeMapAndKeepsTheRestOfTheFile) {
    TempDir dir;
    dir.Write("TS/keymap.ini", QByteArray("[NOTES]\r\nBY=shop\r\n") + kMap);
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    editor.Open();
    // A02 is absent from kMap, so its white face ticks the default colour on loading. The test
    // never sets a colour, yet $004F4F2F is what must appear in the file.
    TKeyMapFields f = editor.SelectA(2, TKeyMapFields());
    f.Function = "0110";
    f.Caption = "SUB TOTAL";
    editor.Apply(f);
    // The A keys share one font for the section and carry none in their own entries, which is why
    // it is set through its own call and lands in FONTNAME, FONTSIZE and BOLD.
    editor.SetSectionFont("DejaVu Sans", 14, true);
    editor.Save();

    const QByteArray saved = dir.Read("TS/keymap.ini");
    EXPECT_TRUE(
        saved.startsWith("[NOTES]\r\nBY=shop\r\n[KEYMAP A]\r\nFONTNAME=DejaVu Sans\r\nFONTSIZE=14\r\nBOLD=1\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("A02=T|0110|$004F4F2F|SUB TOTAL|clWhite\r\n"));
    EXPECT_TRUE(saved.contains("P98=F|0998|clNavy|Cancel|clWhite|MS Sans Serif|12|0|\r\n"))
        << "every key is written, absent ones with their empty values";
    EXPECT_TRUE(saved.contains("B18=F||clWhite||clWhite|MS Sans Serif|12|0\r\n"));

    // Opened again it is the map saved.
    TKeyMapEditor again(dir.Path(), disk);
    // A second editor reads the file from scratch, so the comparison is with what reached the disk
    // and not with what the first one holds in memory.
    again.Open();
    EXPECT_EQ(again.Map(), editor.Map());
    EXPECT_TRUE(QDir(dir.File("TS")).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary is left";
}

// The default replaces the map and is not merged into it: A28 comes from the default, and A01,
// which the default lacks, ends up empty although keymap.ini has it. The file keeps its old bytes
// until a Save.
TEST(KeyMapEditorFiles, ResetLoadsTheDefaultAndTouchesNoFile) {
    TempDir dir;
    dir.Write("TS/keymap.ini", kMap);
    dir.Write("TS/default_keymap.ini", "[KEYMAP A]\r\nA28=T|0301|clRed|NO SALES|clWhite\r\n");
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    editor.Open();
    EXPECT_TRUE(editor.LoadDefault().isEmpty());
    EXPECT_EQ(editor.Map().A[27], "T|0301|clRed|NO SALES|clWhite");
    EXPECT_EQ(editor.Map().A[0], "F||clWhite||clWhite");
    EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap);

    // Without a default file the map is empty, Cancel and Pay at their own.
    QFile::remove(dir.File("TS/default_keymap.ini"));
    // The answer is not needed here, just the effect: the A28 loaded a moment ago must be gone
    // again, and the missing default must not be created along the way.
    editor.LoadDefault();
    EXPECT_EQ(editor.Map(), keymap::TTouchKeyMap());
    EXPECT_FALSE(QFile::exists(dir.File("TS/default_keymap.ini")));
}

TEST(KeyMapEditorFiles, AFailedSaveLeavesTheFileAsItWas) {
    // The test relies on folder permissions to make the write fail, and root is not held back by
    // them, so the save would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    dir.Write("TS/keymap.ini", kMap);
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    editor.Open();
    TKeyMapFields f = editor.SelectA(3, TKeyMapFields());
    f.Function = "0106";
    editor.Apply(f);
    const QString ts = dir.File("TS");
    // Read and search rights remain, so the file can still be found and read, but nothing can be
    // created, renamed or deleted in the folder.
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::ExeOwner);
    try {
        editor.Save();
        ADD_FAILURE() << "a read-only folder cannot be written";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains("Unable to write to")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("keymap.ini"));
    }
    // The write right is given back before the checks, so that the folder can be emptied at the
    // end. Up to here the test uses no check that returns early, since that would leave the folder
    // read-only.
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap);
    EXPECT_EQ(QDir(ts).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace

namespace {

// The demo shop delivers a default map of both screens' keys that opens
// without a fault and that a reset shows whole.
TEST(KeyMapEditorFiles, TheDemoShopsDefaultMapHoldsBothScreensKeys) {
    // The demo home may bring a keymap.ini of its own. It is removed so that Open has to copy the
    // default, which is the file under test.
    TempDir dir;
    MakeTestHome(dir.Path());
    QFile::remove(dir.File("TS/keymap.ini"));
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    // The second Open, after the arrows, runs only when the check fails, since the message is
    // built just then.
    EXPECT_TRUE(editor.Open().isEmpty()) << editor.Open().toStdString();
    EXPECT_EQ(dir.Read("TS/keymap.ini"), dir.Read("TS/default_keymap.ini"));
    const keymap::TTouchKeyMap &map = editor.Map();
    EXPECT_EQ(keymap::EntryField(map.A[0], 0), "T");
    EXPECT_TRUE(keymap::ParseRowEntry(map.BRows[0]).Shown);
    EXPECT_TRUE(keymap::ParseRowEntry(map.PayRows[0]).Shown);
    EXPECT_EQ(keymap::EntryField(map.Paid, 1), "0999");
    EXPECT_EQ(keymap::EntryField(map.Cancel, 1), "0998");
    // Every code it holds is one the editor names for its section, but for
    // 0601, which the sales screen runs and the list does not offer.
    const auto named = [](TKeySection section, const QString &entry) {
        // Field 1 is the function code. An empty key has none and passes, while a code unknown to
        // its section yields an empty name and fails the check.
        const QString code = keymap::EntryField(entry, 1);
        return code.isEmpty() || code == "0601" || !TKeyMapEditor::FunctionName(section, code).isEmpty();
    };
    for (const QString &entry : map.A) EXPECT_TRUE(named(TKeySection::A, entry)) << entry.toStdString();
    for (const QString &entry : map.B) EXPECT_TRUE(named(TKeySection::B, entry)) << entry.toStdString();
    // Pay and Cancel are not in this array. They have members of their own, and their codes are
    // checked above.
    for (const QString &entry : map.Pay) EXPECT_TRUE(named(TKeySection::Payment, entry)) << entry.toStdString();
}

} // namespace

namespace {

// Neither a key map nor a default exists, and the test itself makes no TS folder. Open must treat
// that as an empty map without a message, and Save must still be able to put a complete file in
// place.
TEST(KeyMapEditorFiles, AHomeWithoutAnyKeyMapSavesAWholeOne) {
    TempDir dir;
    TDiskSettingsFiles disk;
    TKeyMapEditor editor(dir.Path(), disk);
    EXPECT_TRUE(editor.Open().isEmpty());
    EXPECT_EQ(editor.Map(), keymap::TTouchKeyMap()) << "an empty map, Cancel and Pay at their own";
    editor.Save();
    TIniFile saved(dir.File("TS/keymap.ini"));
    EXPECT_EQ(keymap::ReadTouchKeyMap(saved), keymap::TTouchKeyMap());
    // Seven row entries, three keys for each of them, which makes 21, and then Cancel and Pay: 30
    // entries in the payment section.
    EXPECT_EQ(saved.ReadSection("KEYMAP PAYMENT").size(), 7 + 21 + 2);
}

} // namespace

namespace {

// A save has two steps that can fail here, writing the new content and putting it in place of the
// old file. Each gets its own pass with a new folder and editor. The failures are made by the disk
// object, so this test also works for root.
TEST(KeyMapEditorFiles, ASaveThatFailsAnywhereLeavesTheFileAsItWas) {
    for (const bool atRename : {false, true}) {
        TempDir dir;
        dir.Write("TS/keymap.ini", kMap);
        FailingSettingsDisk failing;
        (atRename ? failing.failReplaceOf : failing.failWriteOf) = 0;
        TKeyMapEditor editor(dir.Path(), failing);
        editor.Open();
        TKeyMapFields f = editor.SelectA(3, TKeyMapFields());
        f.Function = "0106";
        ASSERT_FALSE(editor.Apply(f));
        try {
            editor.Save();
            ADD_FAILURE() << "the save cannot succeed";
        } catch (const EPosError &e) {
            // The whole message is compared: it must name keymap.ini itself, whichever of the two
            // steps failed.
            EXPECT_EQ(e.Message(), "Unable to write to " + dir.File("TS/keymap.ini")) << e.Message().toStdString();
        }
        EXPECT_EQ(dir.Read("TS/keymap.ini"), kMap) << (atRename ? "rename" : "write");
        EXPECT_EQ(QDir(dir.File("TS")).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary is left";
        // The edit is still there to save once the disk lets it.
        failing.failWriteOf = failing.failReplaceOf = -1;
        // The same editor saves again without a new Open or Apply, so a failed save must not have
        // dropped the edit. The empty caption in the expected line is right, since the test set
        // nothing but the function.
        editor.Save();
        EXPECT_TRUE(dir.Read("TS/keymap.ini").contains("A03=T|0106|$004F4F2F||clWhite\r\n"));
    }
}

} // namespace
