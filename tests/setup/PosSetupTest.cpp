// The POS setup without its window on a till of the demo home: what the form
// opens with, the checks of its OK, the option rules, and the save that
// writes the three settings files and the tax pay codes as one.
#include "support/FailingSettingsDisk.h"
#include "support/KelvTypedValue.h"
#include "support/TempDatabase.h"
#include "support/TillHarness.h"

#include "closing/EosDeclaration.h"
#include "closing/MailOut.h"
#include "platform/Errors.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/PosSetup.h"
#include "setup/SettingsFileSave.h"
#include "screen/SalesScreenSettings.h"
#include "shell/KelvKeys.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The three Kelv.ini sections that the tests address most; TAX and SEND_MAIL are written out where
// they are used.
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");

// The till, the disk and the setup are built anew for each test, so a test may delete files or
// leave changed values behind. Members are built in the order of their declaration: setup takes
// its database, its settings and the disk from the members above it and has to stay last. The
// tests change a model from Load, pass it to Save, and then look at the files, the pay codes and
// the messages in script.
class PosSetupTest : public ::testing::Test {
protected:
    PosSetupTest() : till(TillOptions().DemoCashier()), setup(till.be->DBGavo, *till.su, till.su->Settings, disk) {
        // The six tax pay codes of each slot, described as a day end left them.
        TDatabase &db = till.be->DBGavo;
        // Clears whatever the demo home holds under these codes, so that the inserts below leave
        // exactly one row for each code. PayCode relies on that, as it asks by code alone.
        db.ExecSQL(QStringLiteral("Delete from POS_PAYCODE Where PC_CODE starting with 'T'"));
        // Twelve codes, three for each of the slots 1 to 4. Each starts as 'OLD', a text that the
        // form does not produce here, so a test can tell an untouched row from one that a save has
        // written.
        for (const char *code :
             {"TA1", "TAX1", "TEXMT1", "TA2", "TAX2", "TEXMT2", "TA3", "TAX3", "TEXMT3", "TA4", "TAX4", "TEXMT4"})
            db.ExecSQL(QStringLiteral("Insert into POS_PAYCODE (PC_STORE, PC_CTRNO, PC_CODE, PC_DESC) "
                                      "values ('S01', 'C01', ?, 'OLD')"),
                       {QString::fromLatin1(code)});
        // Settings every file already holds, so that a save that should
        // leave them is seen to.
        TIniFile(File("EOSDeclaration.ini")).WriteString("CURRENCY1", "EOS_CURRENCY_CODE", "USD");
        // ChangedValuesOfEveryKindComeBack looks for this 5 again after saving other values of the
        // second display.
        TIniFile(File("CdSetup.ini")).WriteString("SECOND_DISPLAY", "SECOND_DISPLAY_TOP", "5");
    }

    QString File(const char *name) const { return QDir(till.su->Settings.Paths.AppPath).filePath(name); }
    QByteArray Bytes(const char *name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Compares raw bytes and not values, so even a rewrite that only reorders or reformats a file
    // counts as a change.
    QList<QByteArray> AllFiles() const {
        return {Bytes("Kelv.ini"), Bytes("EOSDeclaration.ini"), Bytes("CdSetup.ini")};
    }
    // Builds a new TIniFile on each call, so the answer is what the file holds after the latest
    // save. "<absent>" keeps a missing key apart from a key with an empty value.
    QString Kelv(const QString &section, const char *key) const {
        return TIniFile(File("Kelv.ini")).ReadString(section, QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    // The query names neither store nor counter. It fits the twelve codes that the constructor
    // inserts, which have one row each.
    QString PayCode(const char *code) {
        return till.be->DBGavo
            .SelectValue(QStringLiteral("Select PC_DESC from POS_PAYCODE Where PC_CODE = ?"),
                         {QString::fromLatin1(code)})
            .toString();
    }

    ui::ScriptedUi script;
    TillHarness till;
    FailingSettingsDisk disk;
    TPosSetup setup;
};

// ---------------------------------------------------------------- the OK

struct OkCase {
    const char *name;
    // Applied to a freshly loaded model, on top of what the accepted cases before it have saved.
    std::function<void(TPosSetupModel &)> change;
    const char *refusal; // nullptr: saved
};

// All cases run on one till and the accepted ones really save, so their order is part of the test.
// The case "40 columns on LPT", for example, leaves both of its values in the file for the cases
// after it, while the on-line tick of the refused case before it is never written.
TEST_F(PosSetupTest, TheChecksOfTheOkRefuseWithTheirMessageAndWriteNothing) {
    const OkCase cases[] = {
        {"80 columns on LPT",
         [](TPosSetupModel &m) {
             m.SetValue(kReceipt, "RECEIPT COLUMN", "80");
             m.SetTicked(kFront, "40COL_RECEIPT_ON LPT", true);
         },
         "Receipt Type Not In 40 Column Format !"},
        {"40 columns, on-line and LPT",
         [](TPosSetupModel &m) {
             // Differs from the next case only in the on-line tick, which shows that this tick
             // alone causes the refusal.
             m.SetValue(kReceipt, "RECEIPT COLUMN", "40");
             m.SetTicked(kFront, "40COL_RECEIPT_ON LPT", true);
             m.SetTicked(kFront, "ON-LINE PRINTING", true);
         },
         "On-Line Printing Not Allow For Printing Receipt On LPT Port !"},
        {"40 columns on LPT",
         [](TPosSetupModel &m) {
             m.SetValue(kReceipt, "RECEIPT COLUMN", "40");
             m.SetTicked(kFront, "40COL_RECEIPT_ON LPT", true);
         },
         nullptr},
        {"negative amount", [](TPosSetupModel &m) { m.SetValue(kFront, "RECEIVE AMOUNT", "-5"); }, "Invalid Amount !"},
        {"amount no number", [](TPosSetupModel &m) { m.SetValue(kFront, "RECEIVE AMOUNT", "abc"); },
         "Invalid Amount !\nConversion Error"},
        {"amount with thousands", [](TPosSetupModel &m) { m.SetValue(kFront, "RECEIVE AMOUNT", "1,000.50"); }, nullptr},
        {"odd feed", [](TPosSetupModel &m) { m.SetValue(kReceipt, "FEED LINE", "3"); },
         "Feed Line must in even number !"},
        {"even feed", [](TPosSetupModel &m) { m.SetValue(kReceipt, "FEED LINE", "4"); }, nullptr},
        {"no display port", [](TPosSetupModel &m) { m.SetValue(kHardware, "Display Port", ""); }, "Invalid Port !"},
        {"no TOV port", [](TPosSetupModel &m) { m.SetValue(kHardware, "TOV Port", " "); }, "Invalid Port !"},
        {"counter selection without its check",
         [](TPosSetupModel &m) {
             // Both ticks are set in both counter cases, so the outcome does not hang on what the
             // demo home or an earlier case has stored.
             m.SetTicked(kFront, "SELECT COUNTER ON STARTUP", true);
             m.SetTicked(kFront, "CHECK COUNTER CONNECTION", false);
         },
         "Conflict On Counter Selection !"},
        {"counter selection with its check",
         [](TPosSetupModel &m) {
             m.SetTicked(kFront, "SELECT COUNTER ON STARTUP", true);
             m.SetTicked(kFront, "CHECK COUNTER CONNECTION", true);
         },
         nullptr},
    };
    for (const OkCase &c : cases) {
        SCOPED_TRACE(c.name);
        TPosSetupModel m = setup.Load();
        c.change(m);
        const QList<QByteArray> before = AllFiles();
        // Read anew for each case and not compared with 'OLD': the third case is saved, and from
        // then on TA1 holds "TAXABLE AMOUNT 1".
        const QString payCodeBefore = PayCode("TA1");
        // Cleared after the load and the change, so that only messages of the save itself are
        // counted.
        script.Clear();
        const bool saved = setup.Save(m);
        if (c.refusal) {
            EXPECT_FALSE(saved);
            // Comparing the whole list asks for exactly one message with exactly this text; a
            // second message after the first would fail the case.
            EXPECT_EQ(script.Texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(AllFiles(), before);
            EXPECT_EQ(PayCode("TA1"), payCodeBefore);
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" | ").toStdString();
            EXPECT_EQ(PayCode("TA1"), "TAXABLE AMOUNT 1");
        }
    }
    // The refused cases that follow have not disturbed the accepted values, and the last accepted
    // case has saved them once more. The feed line is the 4 and not the refused 3, and the amount
    // is stored as typed, separator included.
    EXPECT_EQ(Kelv(kReceipt, "FEED LINE"), "4");
    EXPECT_EQ(Kelv(kFront, "RECEIVE AMOUNT"), "1,000.50");
}

// With a card reader in use and no section masked, the save turns on section 1 by itself. In the
// third case section 4 is masked already, so section 1 stays 0; in the last there is no reader,
// and all four sections may stay open.
TEST_F(PosSetupTest, ACardReaderKeepsAtLeastOneGroupOfTheNumberMasked) {
    struct {
        const char *reader;
        bool mask4;
        const char *section1;
    } cases[] = {{"USE EDC", false, "1"},
                 {"USE Magnetic Stripe Reader", false, "1"},
                 {"USE EDC", true, "0"},
                 {nullptr, false, "0"}};
    for (const auto &c : cases) {
        TPosSetupModel m = setup.Load();
        // Every tick involved is cleared first because the cases share one file. The first case
        // saves section 1 as 1, and without this line the second would load it ticked and prove
        // nothing.
        for (int i = 1; i <= 4; ++i) m.SetTicked(kHardware, QStringLiteral("MSR MASK SECTION %1").arg(i), false);
        m.SetTicked(kHardware, "USE EDC", false);
        m.SetTicked(kHardware, "USE Magnetic Stripe Reader", false);
        if (c.reader) m.SetTicked(kHardware, c.reader, true);
        m.SetTicked(kHardware, "MSR MASK SECTION 4", c.mask4);
        ASSERT_TRUE(setup.Save(m));
        EXPECT_EQ(Kelv(kHardware, "MSR MASK SECTION 1"), c.section1) << (c.reader ? c.reader : "none") << c.mask4;
    }
}

// ---------------------------------------------------------------- load and save

TEST_F(PosSetupTest, ConfirmedUnchangedWithoutAFileWritesEveryKeyWithItsDefault) {
    // Asserted, since the test means something only if the demo home had a Kelv.ini and it is now
    // gone. The load then has nothing but defaults to show.
    ASSERT_TRUE(QFile::remove(File("Kelv.ini")));
    TPosSetupModel m = setup.Load();
    EXPECT_EQ(m.Value(kHardware, "Display Port"), "COM2");
    EXPECT_EQ(m.Value(kFront, "CUTOFF_TIME"), "11:00:00");
    ASSERT_TRUE(setup.Save(m));

    TIniFile kelvIni(File("Kelv.ini"));
    // Reads the file that was just saved, but serves here for DefaultText, the default of a key as
    // text.
    TKelvSettings kelv(kelvIni, till.su->Settings.Paths.AppPath);
    // What the form decides besides the table: the devices in use, the live
    // data's options with live data off, its file name.
    const QSet<QString> decided = {"DirectToPrinter",
                                   "KickDrawer",
                                   "Enable Customer Display",
                                   "Enable TOV",
                                   "PRINT LOGO",
                                   "GAVO_LIVE_SEND_SALES",
                                   "GAVO_LIVE_SEND_CATEGORY",
                                   "GAVO_LIVE_SEND_DEPT",
                                   "GAVO_LIVE_SEND_SKU",
                                   "GAVO_LIVE_SEND_HOURLY",
                                   "ENABLE_GAVO_LIVE_LOGFILE",
                                   "ENABLE_GAVO_LIVE_DATA_FILENAME"};
    // Counts the keys whose value was really compared, for the check after the loop.
    int checked = 0;
    // Walks the whole key table, so a key added there is covered without a change here. Presence
    // is checked for every key, the value only for those that get past the skip below.
    for (const TKelvKey &k : KelvKeys()) {
        const QString s = QString::fromUtf8(k.Section), key = QString::fromUtf8(k.Key);
        // A default under the home is written as the table names it, so the
        // home moves with its settings.
        QString expected = k.UnderHome ? QString::fromUtf8(k.Default) : kelv.DefaultText(s, key);
        // The file keeps no blanks around a value: a default with some
        // stays whole by the key's absence.
        ASSERT_EQ(kelvIni.ValueExists(s, key), expected == expected.trimmed()) << k.Section << "/" << k.Key;
        // The decided keys must be present, but their value is the form's business. A default with
        // blanks around it has no value to read: " x " differs from its trimmed "x", so the key
        // was expected to be absent.
        if (decided.contains(key) || expected != expected.trimmed()) continue;
        // A count whose default is empty is written as 0.
        if (k.Kind == TKelvKind::CountText && expected.isEmpty()) expected = QStringLiteral("0");
        EXPECT_EQ(kelvIni.ReadString(s, key, {}), expected) << k.Section << "/" << k.Key;
        ++checked;
    }
    // Guards against a loop that passes because the table shrank or nearly everything was skipped.
    EXPECT_GT(checked, 450);
    EXPECT_EQ(Kelv("SEND_MAIL", "GAVO_LIVE_SEND_SALES"), "F") << "live data is off";
    EXPECT_EQ(Kelv("SEND_MAIL", "ENABLE_GAVO_LIVE_DATA_FILENAME"),
              QDir(till.su->Settings.Paths.AppPath).filePath("Log/GavoLive"));
}

TEST_F(PosSetupTest, TheDemoHomesSettingsConfirmedUnchangedKeepEveryValue) {
    // A new shop opens the setup on the demo's settings and confirms: the OK
    // takes them as they are and changes none of them.
    const TIniFile before(File("Kelv.ini"));
    // Holds only the keys that the file has before the save. Keys that the save adds are no
    // difference for this test.
    QList<std::tuple<QString, QString, QString>> values;
    for (const QString &section : before.ReadSections())
        for (const QString &key : before.ReadSection(section))
            values.append({section, key, before.ReadString(section, key, {})});
    // Without enough values to compare, the loop at the end would pass without proving anything.
    ASSERT_GT(values.size(), 40);
    TPosSetupModel m = setup.Load();
    ASSERT_TRUE(setup.Save(m)) << script.Texts().join(" | ").toStdString();
    const TIniFile after(File("Kelv.ini"));
    for (const auto &[section, key, value] : values)
        EXPECT_EQ(after.ReadString(section, key, QStringLiteral("<absent>")), value)
            << section.toStdString() << "/" << key.toStdString();
}

TEST_F(PosSetupTest, DefaultsSavedLoadAsTheSameForm) {
    ASSERT_TRUE(QFile::remove(File("Kelv.ini")));
    ASSERT_TRUE(QFile::remove(File("CdSetup.ini")));
    // Kept const, with a copy handed to Save, so the comparison is with the form as it was loaded
    // whatever Save does to its model.
    const TPosSetupModel first = setup.Load();
    TPosSetupModel saved = first;
    ASSERT_TRUE(setup.Save(saved));
    EXPECT_EQ(setup.Load().Differences(first), QStringList{});
}

// One value for each way a field can be stored: several lines, a time, a scaled number, a port, a
// negative number, text with blanks around it, a choice, a tick, a list of lines, and values of
// the other two files. The test first looks at the stored text and then at the form loaded from
// it.
TEST_F(PosSetupTest, ChangedValuesOfEveryKindComeBack) {
    TPosSetupModel m = setup.Load();
    m.SetValue(kReceipt, "HEADER", "LINE ONE\r\nLINE TWO\r\nLINE THREE");
    m.SetValue(kFront, "CUTOFF_TIME", "23:15:00");
    m.SetValue(kHardware, "EDC TIME OUT ECHO", "12");
    m.SetValue(kHardware, "Printer Port", "LPT1");
    m.SetValue(kFront, "PANEL FONT COLOR", "-16777201");
    m.SetValue(kFront, "TENDER DISCOUNT", "  Disc  ");
    m.SetValue(kFront, "ITEM DESCRIPTION", "2");
    m.SetTicked(kFront, "POS CD BOLD", false);
    // The lines are numbered from 0 in the file: the count key becomes 2, and the second remark
    // goes to the key ending in COUNT1.
    m.RemarkLines = QStringList{"FIRST REMARK", "SECOND REMARK"};
    m.Declaration.Currency2.Enabled = true;
    m.Declaration.Currency2.Code = QStringLiteral("EUR");
    // The array counts from 0, so index 4 is the fifth note. The keys of the file count from 1.
    m.Declaration.Currency2.NoteDesc[4] = QStringLiteral("FIVE");
    m.Declaration.Currency2.NoteAmt[4] = QStringLiteral("5.00");
    m.SecondDisplay.ViewNews = false;
    m.SecondDisplay.NewsFontSize = QStringLiteral("20");
    m.SecondDisplay.PictureIntervalSeconds = 9;
    ASSERT_TRUE(setup.Save(m));

    // The line breaks become a backslash and an n, which keeps the header on one line of the file.
    EXPECT_EQ(Kelv(kReceipt, "HEADER"), "LINE ONE\\nLINE TWO\\nLINE THREE");
    // The form shows a thousandth of what the file holds: 12 typed is 12000 stored, and the last
    // line of this test sees it come back as 12.
    EXPECT_EQ(Kelv(kHardware, "EDC TIME OUT ECHO"), "12000");
    EXPECT_EQ(Kelv(kFront, "TENDER DISCOUNT"), "Disc");
    // This tick is stored as F, while others such as MSR MASK SECTION 1 are stored as 0 and 1. A
    // test of a stored tick has to know which form its key uses.
    EXPECT_EQ(Kelv(kFront, "POS CD BOLD"), "F");
    EXPECT_EQ(Kelv("TAX", "GST_DESC2_WITH_REMARK_COUNT"), "2");
    EXPECT_EQ(Kelv("TAX", "GST_DESC2_WITH_REMARK_COUNT1"), "SECOND REMARK");
    EXPECT_EQ(TIniFile(File("CdSetup.ini")).ReadString("SECOND_DISPLAY", "SECOND_DISPLAY_TOP", {}), "5")
        << "the screen's place is the screen's own";
    EXPECT_EQ(till.su->Settings.Devices.PrinterPort, "LPT1") << "the ports are reloaded";

    // The blanks around the typed text do not survive the file, so the model gets the trimmed text
    // before it is compared with the loaded one.
    m.SetValue(kFront, "TENDER DISCOUNT", "Disc");
    const TPosSetupModel back = setup.Load();
    EXPECT_EQ(back.Differences(m), QStringList{});
    EXPECT_EQ(back.Value(kHardware, "EDC TIME OUT ECHO"), "12");
}

// Writes values straight into the file that the form would not write in this way, to see how Load
// takes them and what the next Save makes of them.
TEST_F(PosSetupTest, LoadRulesOfSingleKeys) {
    TIniFile kelv(File("Kelv.ini"));
    // A 2 does not tick this box, and the save then turns it into 0. The end of the test shows
    // that 1 does tick it.
    kelv.WriteString("TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT", "2");
    // The tick under MIRBLE_INTEGRATION wins over the 0 of CRM_INTEGRATION_1: the first CRM entry
    // loads as ticked, with its path and name filled in. The save then stores the tick under the
    // new place, so the two keys end as 0 and 1.
    kelv.WriteString(kFront, "MIRBLE_INTEGRATION", "1");
    kelv.WriteString(kFront, "CRM_INTEGRATION_1", "0");
    // 12500 loads as 12, and the save writes 12000; the 500 that the form cannot show is lost.
    kelv.WriteString(kHardware, "EDC TIME OUT ECHO", "12500");
    // A count of 1 means that only the remark with number 0 is read. Number 1 lies beyond the
    // count, so it is left out of the form, yet the save does not delete it.
    kelv.WriteString("TAX", "GST_DESC2_WITH_REMARK_COUNT", "1");
    kelv.WriteString("TAX", "GST_DESC2_WITH_REMARK_COUNT0", "ONLY");
    kelv.WriteString("TAX", "GST_DESC2_WITH_REMARK_COUNT1", "LEFT OVER");

    TPosSetupModel m = setup.Load();
    EXPECT_FALSE(m.Ticked("TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"));
    EXPECT_TRUE(m.Ticked(kFront, "CRM_INTEGRATION_1"));
    EXPECT_EQ(m.Value(kFront, "CRM_APPS_PATH_1"),
              QDir(till.su->Settings.Paths.AppPath).filePath("Mirble/MirbleIntegration.exe"));
    EXPECT_EQ(m.Value(kFront, "CRM_NAME_1"), "810 Tollbrook");
    EXPECT_TRUE(m.Enabled(kFront, "CRM_NAME_1"));
    EXPECT_FALSE(m.Enabled(kFront, "CRM_NAME_2"));
    EXPECT_EQ(m.Value(kHardware, "EDC TIME OUT ECHO"), "12");
    EXPECT_EQ(m.RemarkLines, QStringList{"ONLY"});

    ASSERT_TRUE(setup.Save(m));
    EXPECT_EQ(Kelv("TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"), "0");
    EXPECT_EQ(Kelv(kFront, "MIRBLE_INTEGRATION"), "0");
    EXPECT_EQ(Kelv(kFront, "CRM_INTEGRATION_1"), "1");
    EXPECT_EQ(Kelv(kHardware, "EDC TIME OUT ECHO"), "12000");
    EXPECT_EQ(Kelv("TAX", "GST_DESC2_WITH_REMARK_COUNT1"), "LEFT OVER") << "kept, not read";

    kelv.WriteString("TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT", "1");
    EXPECT_TRUE(setup.Load().Ticked("TAX", "EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"));
}

// The three options are on in the file while CALCULATE_PWP is 0. Confirming the form without
// touching it is enough to store them as 0, so a combination that the rule forbids does not
// outlive a save.
TEST_F(PosSetupTest, ManualPwpWritesTheThreePwpOptionsAsZero) {
    TIniFile kelv(File("Kelv.ini"));
    kelv.WriteString(kFront, "CALCULATE_PWP", "0");
    for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "SHOW_PROMOTION_INFO", "CONTINUE_ENJOY_PWP"})
        kelv.WriteString(kFront, key, "1");
    TPosSetupModel m = setup.Load();
    ASSERT_TRUE(setup.Save(m));
    for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "SHOW_PROMOTION_INFO", "CONTINUE_ENJOY_PWP"})
        EXPECT_EQ(Kelv(kFront, key), "0") << key;
}

// ---------------------------------------------------------------- failures

TEST_F(PosSetupTest, AFileThatCannotBeWrittenLeavesEveryFileAndThePayCodes) {
    // In the order in which the save writes the files. The failing write is chosen by its number,
    // so this list must follow any change of that order.
    const char *names[] = {"Kelv.ini", "EOSDeclaration.ini", "CdSetup.ini"};
    // Rounds 0 to 2 fail the write of one file each; round 3 lets all writes pass and fails the
    // first replacement.
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        // The disk is shared by all rounds, so its counts go back to zero and the number of the
        // failing call is counted from this round's save.
        disk.writes = disk.replaces = 0;
        // -1 stands for no failure. In round 1 the second write fails and the message must name
        // EOSDeclaration.ini; in round 3 this is -1, the first replacement fails, and the name is
        // Kelv.ini.
        disk.failWriteOf = failing < 3 ? failing : -1;
        disk.failReplaceOf = failing == 3 ? 0 : -1;
        TPosSetupModel m = setup.Load();
        // The changes reach a pay code and each of the three files, so whichever part was kept by
        // mistake would show.
        m.SetValue("TAX", "TAXABLE AMOUNT 1", "NEW LABEL");
        m.SetValue(kReceipt, "FOOTER", "NEW FOOTER");
        m.Declaration.Currency1.Code = QStringLiteral("SGD");
        m.SecondDisplay.ViewPhoto = false;
        const QList<QByteArray> before = AllFiles();
        try {
            setup.Save(m);
            // FAIL leaves the test at once, so a save that wrongly succeeds is not followed by
            // misleading errors from the checks below.
            FAIL() << "saved";
        } catch (const EPosError &e) {
            const char *name = names[failing < 3 ? failing : 0];
            EXPECT_TRUE(e.Message().startsWith("Unable to write to ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QString::fromLatin1(name))) << e.Message().toStdString();
        }
        EXPECT_EQ(AllFiles(), before);
        EXPECT_EQ(PayCode("TA1"), "OLD");
        // Looks for temporary files left beside the settings, with names such as .Kelv.ini.x.
        // Names with a leading dot are listed only with QDir::Hidden; without it the list would be
        // empty whatever was left.
        const QStringList left =
            QDir(till.su->Settings.Paths.AppPath).entryList({".*.ini.*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    }
}

TEST_F(PosSetupTest, AReadOnlyFolderLeavesEveryFile) {
    // Permissions do not hold the superuser back, so the save would succeed and the test would
    // fail for no reason of the code.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    const QString home = till.su->Settings.Paths.AppPath;
    const QFile::Permissions was = QFile::permissions(home);
    // Read and execute remain, so the settings can still be opened and loaded; only creating or
    // replacing files in the folder is barred.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner);
    TPosSetupModel m = setup.Load();
    m.SetValue(kReceipt, "FOOTER", "NEW FOOTER");
    const QList<QByteArray> before = AllFiles();
    // EXPECT and not ASSERT, because the test must go on to the next line and give the folder its
    // permissions back even if nothing was thrown.
    EXPECT_THROW(setup.Save(m), EPosError);
    QFile::setPermissions(home, was);
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(PayCode("TA1"), "OLD");
}

TEST_F(PosSetupTest, APayCodeUpdateFailingWritesNothing) {
    TPosSetupModel m = setup.Load();
    // Changed so that the statement for TA1 succeeds with a new text, which then has to be taken
    // back when the one for TAX1 fails.
    m.SetValue("TAX", "TAXABLE AMOUNT 1", "FITS");
    // Longer than the description column: the second statement fails.
    m.SetValue("TAX", "TAX 1", QString(60, QLatin1Char('X')));
    // Without a change to a file, the byte comparison below could not tell a skipped write from
    // one with the same content.
    m.SetValue(kReceipt, "FOOTER", "NEW FOOTER");
    const QList<QByteArray> before = AllFiles();
    EXPECT_THROW(setup.Save(m), EPosError);
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(PayCode("TA1"), "OLD") << "the first description goes back with the rest";
    EXPECT_EQ(PayCode("TAX1"), "OLD");
}

// Quotes, semicolons and dashes mean something in SQL, but in a label they are plain text and must
// arrive in the pay codes letter for letter.
TEST_F(PosSetupTest, TaxLabelsReachThePayCodesAsTyped) {
    TPosSetupModel m = setup.Load();
    m.SetValue("TAX", "TAXABLE AMOUNT 1", "MEN'S TAXABLE");
    m.SetValue("TAX", "TAX 2", "SALES \"TAX\" 2");
    m.SetValue("TAX", "TAX EXEMPT 4", "'); DROP TABLE POS_PAYCODE; --");
    ASSERT_TRUE(setup.Save(m));
    EXPECT_EQ(PayCode("TA1"), "MEN'S TAXABLE");
    EXPECT_EQ(PayCode("TAX2"), "SALES \"TAX\" 2");
    EXPECT_EQ(PayCode("TEXMT4"), "'); DROP TABLE POS_PAYCODE; --");
    // This label was not changed, yet its row no longer says OLD: a save writes the unchanged
    // descriptions too.
    EXPECT_EQ(PayCode("TEXMT3"), "TAX EXEMPTION 3");
    EXPECT_EQ(Kelv("TAX", "TAXABLE AMOUNT 1"), "MEN'S TAXABLE");
}

TEST_F(PosSetupTest, ASaveUpdatesTheSettingsTheProgramHolds) {
    TPosSetupModel m = setup.Load();
    m.SetTicked(kHardware, "DirectToPrinter", true);
    m.SetTicked(kHardware, "KickDrawer", true);
    m.SetValue(kReceipt, "RECEIPT COLUMN", "80");
    m.SetValue(kReceipt, "FEED LINE", "6");
    m.SetValue(kReceipt, "REVERSE LINE", "2");
    m.SetValue(kHardware, "Display Port", "COM5");
    ASSERT_TRUE(setup.Save(m));
    // A reference to the settings that the till is using, with no restart or reload by the test in
    // between. What changed here was changed by Save.
    const TSysSettings &s = till.su->Settings;
    EXPECT_TRUE(s.Devices.DirectToPrinter);
    EXPECT_TRUE(s.Devices.KickDrawer);
    // The program holds the column choice as a flag and the feed and reverse lines as numbers,
    // while the form holds all three as text.
    EXPECT_TRUE(s.Receipt.Receipt80Column);
    EXPECT_EQ(s.Receipt.FeedLines, 6);
    EXPECT_EQ(s.Receipt.ReverseLines, 2);
    EXPECT_EQ(s.Devices.DisplayPort, "COM5");
    // The boxes of the devices show what the program uses.
    EXPECT_TRUE(setup.Load().Ticked(kHardware, "DirectToPrinter"));
}

// ---------------------------------------------------------------- declaration

TEST_F(PosSetupTest, TheDeclarationFileIsWrittenWholeEvenForADisabledCurrency) {
    ASSERT_TRUE(QFile::remove(File("EOSDeclaration.ini")));
    TPosSetupModel m = setup.Load();
    // A missing file is no error for Load; it gives the same declaration as a newly built one.
    EXPECT_EQ(m.Declaration, TEosDeclarationSettings{}) << "no file: both unticked, all empty";
    EXPECT_FALSE(m.AreaEnabled(TSetupArea::Currency1Panel));

    m.Declaration.Currency1.Code = QStringLiteral("USD");
    m.Declaration.Currency1.NoteAmt[0] = QStringLiteral("100");
    m.Declaration.Currency2.Enabled = true;
    m.Declaration.Currency2.Code = QStringLiteral("RIEL");
    m.Declaration.Currency2.NoteDesc[2] = QStringLiteral("RIEL 500");
    m.Declaration.Currency2.NoteAmt[2] = QStringLiteral("500");
    ASSERT_TRUE(setup.Save(m));

    const TIniFile eos(File("EOSDeclaration.ini"));
    EXPECT_EQ(eos.ReadSections(), (QStringList{"CURRENCY1", "CURRENCY2"}));
    for (const char *section : {"CURRENCY1", "CURRENCY2"}) {
        const QStringList keys = eos.ReadSection(section);
        // The flag and the code take two keys and leave 24. The first four show the order: flag,
        // code, then the description and the amount of note 1.
        EXPECT_EQ(keys.size(), 26) << section;
        EXPECT_EQ(keys.mid(0, 4), (QStringList{"ENABLE_EOS_CURRENCY", "EOS_CURRENCY_CODE", "EOS_CURRENCY_NOTE_DESC1",
                                               "EOS_CURRENCY_NOTE_AMT1"}));
    }
    EXPECT_EQ(eos.ReadString("CURRENCY1", "ENABLE_EOS_CURRENCY", {}), "0");
    EXPECT_EQ(eos.ReadString("CURRENCY1", "EOS_CURRENCY_CODE", {}), "USD");
    EXPECT_EQ(eos.ReadString("CURRENCY1", "EOS_CURRENCY_NOTE_AMT1", {}), "100") << "an amount without a name";

    // The cash declaration then counts the second currency alone, as group 3.
    const TEosDeclarationSettings read = ReadEosDeclarationSettings(File("EOSDeclaration.ini"));
    // Feeds the saved file to the code that uses it at the end of a shift, so writer and reader
    // are checked against each other.
    TEosDeclaration declaration(true, true);
    declaration.SetForeignGroup(2, read.Currency1, TEosExchangeRow{1, 1});
    declaration.SetForeignGroup(3, read.Currency2, TEosExchangeRow{1, 4000});
    EXPECT_FALSE(declaration.GroupShown(2));
    EXPECT_TRUE(declaration.GroupShown(3));
    // Currency 1 has an amount for its first note, but with its group switched off not even that
    // row is shown.
    EXPECT_FALSE(declaration.RowShown(2, 1));
    // Rows count from 1, so row 3 is the note stored at index 2 above, RIEL 500 with the amount
    // 500.
    EXPECT_TRUE(declaration.RowShown(3, 3));
    EXPECT_EQ(declaration.UnitText(3, 3), "500");
}

TEST_F(PosSetupTest, TheAutomaticEndOfShiftOffersTheShiftsInCodeOrder) {
    TDatabase &app = till.be->dbGavAppData;
    // Inserted after the demo's own shifts although its code comes first, so a list in order of
    // insertion would fail.
    app.ExecSQL(QStringLiteral("Insert into MAS_SHIFT (M_CODE, M_DESC) values ('A0', 'EARLY')"));
    const std::vector<TSetupShift> shifts = ReadSetupShifts(app);
    // Needed before front is called, which is undefined on an empty list, and so that the loop has
    // at least one pair to compare.
    ASSERT_GE(shifts.size(), 2u);
    EXPECT_EQ(shifts.front().Code, "A0");
    EXPECT_EQ(shifts.front().Desc, "EARLY");
    for (size_t i = 1; i < shifts.size(); ++i) EXPECT_LT(shifts[i - 1].Code, shifts[i].Code);
}

// ---------------------------------------------------------------- rules

TEST_F(PosSetupTest, ManualPwpUnticksTheThreeOptionsForGood) {
    TPosSetupModel m = setup.Load();
    m.SetValue(kFront, "CALCULATE_PWP", "1");
    TPosSetup::CalculatePwpRule(m, true);
    for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "SHOW_PROMOTION_INFO", "CONTINUE_ENJOY_PWP"}) {
        EXPECT_TRUE(m.Enabled(kFront, key));
        m.SetTicked(kFront, key, true);
    }
    m.SetTicked(kFront, "CHANG_SP_PWP", true);
    m.SetValue(kFront, "CALCULATE_PWP", "0");
    TPosSetup::CalculatePwpRule(m, true);
    // Back at 1 the boxes can be used again, but the rule does not remember what was ticked
    // before. The user has to tick them anew.
    m.SetValue(kFront, "CALCULATE_PWP", "1");
    TPosSetup::CalculatePwpRule(m, true);
    for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "SHOW_PROMOTION_INFO", "CONTINUE_ENJOY_PWP", "CHANG_SP_PWP"})
        EXPECT_FALSE(m.Ticked(kFront, key)) << key;
    EXPECT_TRUE(m.Enabled(kFront, "PROMOTION_PRIORITY_OFFER"));
    EXPECT_FALSE(m.Enabled(kFront, "CHANG_SP_PWP"));
}

// The same model goes through the rule twice, first with a database that has both tables and then
// with one that lacks the second. The tick that the first run accepted must be taken back by the
// second.
TEST_F(PosSetupTest, NewSalesDiscountNeedsTheEnginesWorkingTables) {
    TPosSetupModel m = setup.Load();
    m.SetTicked(kFront, "NEW_SALES_DISC", true);
    script.Clear();
    setup.NewSalesDiscRule(m);
    EXPECT_TRUE(script.Texts().isEmpty()) << "the demo database has both";
    EXPECT_TRUE(m.Ticked(kFront, "NEW_SALES_DISC"));
    EXPECT_FALSE(m.Enabled(kFront, "CALCULATE_PWP"));
    EXPECT_TRUE(m.Enabled(kFront, "CHANG_SP_PWP"));

    // A front POS database with the first table only.
    TempDatabase older(QStringLiteral("PosSetupOlder"),
                       {QStringLiteral("sql:CREATE TABLE PRCS_SALESDISC (A INTEGER);")});
    // A second setup with the same till, settings and disk; only the database differs, so the
    // different outcome can come from nothing else.
    TPosSetup onOlder(older.Db(), *till.su, till.su->Settings, disk);
    script.Clear();
    onOlder.NewSalesDiscRule(m);
    // Asserted because the next lines read the first message, which must exist.
    ASSERT_EQ(script.messages.size(), 1u);
    // This check follows the shared text function, and the next one pins part of its wording, so a
    // change inside that function is noticed too.
    EXPECT_EQ(script.messages[0].text, PromoTableMissingText("PRCS_SALESDISCDTL"));
    EXPECT_TRUE(script.messages[0].text.contains("PRCS_SALESDISCDTL table not found !!"));
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Warning);
    EXPECT_FALSE(m.Ticked(kFront, "NEW_SALES_DISC"));
    EXPECT_TRUE(m.Enabled(kFront, "CALCULATE_PWP")) << "the unticked rule ran";
}

TEST_F(PosSetupTest, OptionRulesTieTheirOptions) {
    TPosSetupModel m = setup.Load();
    // Auto day end off unticks its three and disables its five.
    m.SetTicked(kFront, "AUTO_EOD_AFTER_EOS", true);
    TPosSetup::AutoEodRule(m);
    // Ticked only after the rule has run with automatic day end on, to give the switch-off below
    // something to untick.
    m.SetTicked(kFront, "PRINT_EOD_AFTER_EOS", true);
    m.SetTicked(kFront, "CUTOFF_EOD_CROSSDATE", true);
    EXPECT_TRUE(m.Enabled(kFront, "CUTOFF_TIME"));
    m.SetTicked(kFront, "AUTO_EOD_AFTER_EOS", false);
    TPosSetup::AutoEodRule(m);
    EXPECT_FALSE(m.Ticked(kFront, "PRINT_EOD_AFTER_EOS"));
    EXPECT_FALSE(m.Ticked(kFront, "CUTOFF_EOD_CROSSDATE"));
    EXPECT_FALSE(m.Enabled(kFront, "EOS_SHIFT"));

    // Live data off with a blank file edit: the default folder, the options off.
    m.SetValue("SEND_MAIL", "ENABLE_GAVO_LIVE_DATA_FILENAME", "  ");
    m.SetTicked("SEND_MAIL", "ENABLE_GAVO_LIVE", false);
    m.SetTicked("SEND_MAIL", "GAVO_LIVE_SEND_SKU", true);
    // Called on the object, unlike the static rules around it, as the default name it fills in
    // lies under this till's home.
    setup.GavoLiveRule(m);
    EXPECT_EQ(m.Value("SEND_MAIL", "ENABLE_GAVO_LIVE_DATA_FILENAME"),
              QDir(till.su->Settings.Paths.AppPath).filePath("Log/GavoLive"));
    EXPECT_FALSE(m.Ticked("SEND_MAIL", "GAVO_LIVE_SEND_SKU"));
    EXPECT_FALSE(m.AreaEnabled(TSetupArea::GavoLivePanel));

    // Stock order payment carries its customer discount.
    m.SetTicked(kFront, "ENABLE_ORDER_PURCHASE", true);
    TPosSetup::OrderPurchaseRule(m, true);
    EXPECT_TRUE(m.Ticked(kFront, "ENJOY_CUSTDISC_FOR_ORDER"));
    EXPECT_TRUE(m.AreaEnabled(TSetupArea::SearchByOrderPanel));
    // Switching the payment off takes the discount tick with it and locks its box, so the discount
    // cannot stay on alone.
    m.SetTicked(kFront, "ENABLE_ORDER_PURCHASE", false);
    TPosSetup::OrderPurchaseRule(m, true);
    EXPECT_FALSE(m.Ticked(kFront, "ENJOY_CUSTDISC_FOR_ORDER"));
    EXPECT_FALSE(m.Enabled(kFront, "ENJOY_CUSTDISC_FOR_ORDER"));

    // BIR shows its panels only when on.
    m.SetTicked(kFront, "ENABLE_BIR", false);
    TPosSetup::BirRule(m);
    EXPECT_FALSE(m.AreaEnabled(TSetupArea::BirReceiptPanel));
    EXPECT_FALSE(m.AreaEnabled(TSetupArea::BirShortcutPanel));
}

// The type's entry decides the box: "1,5" ticks it, "0,0" clears it, and " 1 " counts as 1 in
// spite of its blanks. The name is found in any case, as odd finds ODD. A type without an entry
// clears the box, while an empty type leaves it as it was.
TEST_F(PosSetupTest, ADrawerTypeSetsItsCompulsoryBox) {
    TPosSetupModel m = setup.Load();
    m.DrawerTypes = QStringList{"STANDARD", "LOCKED", "Odd"};
    m.DrawerSettings = {{"STANDARD", "0,0"}, {"LOCKED", "1,5"}, {"ODD", " 1 "}};
    struct {
        const char *type;
        bool before, after;
    } cases[] = {{"LOCKED", false, true},
                 {"STANDARD", true, false},
                 {"odd", false, true},
                 {"UNKNOWN", true, false},
                 {"", true, true}};
    for (const auto &c : cases) {
        // The box starts at the opposite of the expected result, so a rule that did nothing would
        // fail. The empty type is the exception, because there nothing is meant to happen.
        m.SetTicked(kHardware, "COMPULSORY_DRAWER3", c.before);
        m.SetValue(kHardware, "DRAWER3 TYPE", c.type);
        TPosSetup::DrawerTypeRule(m, 3);
        EXPECT_EQ(m.Ticked(kHardware, "COMPULSORY_DRAWER3"), c.after) << c.type;
    }
}

// ---------------------------------------------------------------- the demo home untouched

// The till as a confirmed setup could change it: every key of the table as
// its readers take it (kind and default), every other key as stored, every
// closing total's row, and the tax captions of the sales screen and the
// tender screen.
class PosSetupOnTheDemoHome : public ::testing::Test {
protected:
    // Unlike PosSetupTest, this adds no rows or keys, so the snapshots show the demo home just as
    // the harness sets it up.
    PosSetupOnTheDemoHome()
        : till(TillOptions().DemoCashier()), setup(till.be->DBGavo, *till.su, till.su->Settings, disk) {}

    QString File(const char *name) const { return QDir(till.su->Settings.Paths.AppPath).filePath(name); }

    // The live-data options, which the setup's rule unticks (and whose file
    // name it fills in) while live data is off: then nothing reads them.
    static bool LiveDataOption(const TKelvKey &k) {
        const QLatin1String key(k.Key);
        return key.startsWith(QLatin1String("GAVO_LIVE_SEND_")) || key == QLatin1String("ENABLE_GAVO_LIVE_LOGFILE") ||
               key == QLatin1String("ENABLE_GAVO_LIVE_DATA_FILENAME");
    }

    // Gives one flat map from a readable name to a text, so that files, table rows and captions
    // can be compared in one pass and a difference names itself. Called before and after a save,
    // it reads everything anew each time.
    QMap<QString, QString> TillAsItStands() {
        QMap<QString, QString> v;
        TIniFile ini(File("Kelv.ini"));
        const TKelvSettings kelv(ini, till.su->Settings.Paths.AppPath);
        // The live-data options may be left out only while live data is off. If the demo home ever
        // turned it on, this fails and the exclusion has to be thought over.
        EXPECT_FALSE(kelv.ReadFlag(QStringLiteral("SEND_MAIL"), QStringLiteral("ENABLE_GAVO_LIVE")));
        for (const TKelvKey &k : KelvKeys())
            if (!LiveDataOption(k))
                v.insert(QStringLiteral("Kelv.ini [%1] %2").arg(QString::fromUtf8(k.Section), QString::fromUtf8(k.Key)),
                         KelvTypedValue(kelv, QString::fromUtf8(k.Section), QString::fromUtf8(k.Key)));
        // Keys unknown to the table have no kind or default, so their stored text is taken as it
        // is. The check with FindKelvKey also keeps this loop from overwriting the typed values,
        // which use the same names in the map.
        for (const QString &section : ini.ReadSections())
            for (const QString &key : ini.ReadSection(section))
                if (!FindKelvKey(section, key))
                    v.insert(QStringLiteral("Kelv.ini [%1] %2").arg(section, key), ini.ReadString(section, key, {}));
        for (const QVariantList &r :
             SelectRows(till.be->DBGavo, QStringLiteral("Select PC_STORE, PC_CTRNO, PC_CODE, PC_DESC, PC_TYPE, "
                                                        "PC_COUNT, PC_AMOUNT From POS_PAYCODE")))
            v.insert(
                QStringLiteral("pay code %1/%2/%3").arg(r[0].toString(), r[1].toString(), r[2].toString()),
                QStringLiteral("%1|%2|%3|%4").arg(r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString()));
        const TIniFile setupIni(till.su->SetupIni);
        const TSalesScreenSettings screen = TSalesScreenSettings::Read(ini, setupIni, till.su->Settings.Paths.AppPath);
        v.insert(QStringLiteral("sales screen tax 1"), screen.Tax1Caption);
        v.insert(QStringLiteral("sales screen tax 2"), screen.Tax2Caption);
        v.insert(QStringLiteral("tender tax 1"), KelvString(QStringLiteral("TAX"), QStringLiteral("TAX 1"), {}));
        v.insert(QStringLiteral("tender tax 2"), KelvString(QStringLiteral("TAX"), QStringLiteral("TAX 2"), {}));
        return v;
    }

    // The first pass finds new and changed entries, the second those that are gone. A value going
    // from a to b reads "name: a -> b", and a new entry shows "<absent>" on the left.
    static QStringList Changed(const QMap<QString, QString> &before, const QMap<QString, QString> &after) {
        QStringList changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key(), QStringLiteral("<absent>")) != it.value())
                changed << it.key() + QStringLiteral(": ") + before.value(it.key(), QStringLiteral("<absent>")) +
                               QStringLiteral(" -> ") + it.value();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key())) changed << it.key() + QStringLiteral(": gone");
        return changed;
    }

    ui::ScriptedUi script;
    TillHarness till;
    FailingSettingsDisk disk;
    TPosSetup setup;
};

TEST_F(PosSetupOnTheDemoHome, ConfirmedUnchangedItChangesNothingTheTillShowsOrStores) {
    const QMap<QString, QString> before = TillAsItStands();
    // Two empty snapshots would be equal too, so the test insists on a well-filled one.
    ASSERT_GT(before.size(), 500);
    TPosSetupModel m = setup.Load();
    ASSERT_TRUE(setup.Save(m)) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Changed(before, TillAsItStands()), QStringList{});
}

// The mail-out folder and the TOV log lie in the home by default; confirmed
// unchanged they stay named relative to it, so a home moved or copied to
// another folder mails and logs from its own folders, not the old ones.
TEST_F(PosSetupOnTheDemoHome, ConfirmedUnchangedThePathsUnderTheHomeStayRelative) {
    TPosSetupModel m = setup.Load();
    ASSERT_TRUE(setup.Save(m)) << script.Texts().join(" | ").toStdString();
    const TIniFile kelv(File("Kelv.ini"));
    int paths = 0;
    for (const TKelvKey &k : KelvKeys()) {
        // Only keys whose default lies under the home are of interest; they are counted so that a
        // table without such keys cannot pass unnoticed.
        if (!k.UnderHome) continue;
        const QString path = kelv.ReadString(QString::fromUtf8(k.Section), QString::fromUtf8(k.Key), {});
        EXPECT_TRUE(!path.isEmpty() && QDir::isRelativePath(path))
            << k.Section << "/" << k.Key << ": " << path.toStdString();
        ++paths;
    }
    EXPECT_GE(paths, 2);
    // The same file read by the till of the home in its new place.
    const QString old = till.su->Settings.Paths.AppPath;
    // cleanPath drops a slash at the end, so that the suffix joins the folder name: /a/home/
    // becomes /a/home-moved/. The folder is never created, as only the path is worked out.
    const QString moved = QDir::cleanPath(old) + QStringLiteral("-moved/");
    // The settings point to the new place just for this one read and are put back before the
    // check, because the harness still lives in the old folder.
    till.su->Settings.Paths.AppPath = moved;
    const QString mailOut = ReadMailOutSettings(kelv, moved).folder;
    till.su->Settings.Paths.AppPath = old;
    EXPECT_EQ(mailOut, moved + QStringLiteral("Data/SendMail"));
}

TEST_F(PosSetupOnTheDemoHome, OneFieldChangedChangesThatAlone) {
    const QMap<QString, QString> before = TillAsItStands();
    TPosSetupModel m = setup.Load();
    m.SetValue(kReceipt, "FOOTER", "SEE YOU SOON");
    ASSERT_TRUE(setup.Save(m)) << script.Texts().join(" | ").toStdString();
    // The list must hold this one entry and nothing else. The old footer appears with a real line
    // break because the snapshot takes the value as its readers do, not as the single line in the
    // file.
    EXPECT_EQ(Changed(before, TillAsItStands()),
              QStringList{"Kelv.ini [RECEIPT SETTING] FOOTER: THANK YOU FOR SHOPPING\r\nGOODS SOLD ARE NOT "
                          "RETURNABLE -> SEE YOU SOON"});
}

} // namespace
