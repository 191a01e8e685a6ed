// The day end's settings as Kelv.ini gives them: with no file, what the
// setup shows for each key; switches read by their kind; the BIR texts
// whole.
#include "closing/DayEndSettings.h"
#include "platform/ini/IniFile.h"
#include "shell/KelvKeys.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// One of the two spellings of a switch in the setup's table: a numeric switch is held as "1" or
// "0", a T/F switch as "T" or "F". A row of the table below must use the helper that fits its key,
// or equal settings compare as different texts.
QString OnOff(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString TF(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

TEST(DayEndSettings, WithoutTheFileEachValueIsTheSetupsDefault) {
    // The folder is declared first, so it is destroyed last and outlives su, which is given its
    // path. su is not named again, but it has to stand before SysSettings() is read.
    TempDir home;
    TSysUtil su(home.Path());
    TIniFile &kelv = *SysSettings().Paths.KelvIniFile;
    const TDayEndSettings s = ReadDayEndSettings(kelv, SysSettings().Paths.AppPath);
    const struct {
        const char *section, *key;
        QString held;
    } held[] = {
        {"CLOSING REPORT", "EOD_ALLOW_SUSPEND_RCPT", OnOff(s.AllowSuspendedSales)},
        {"HARDWARE SETTING", "SETTLEMENT BEFORE CLOSING", OnOff(s.SettlementBeforeClosing)},
        {"HARDWARE SETTING", "EDC DESC", s.EdcDesc},
        {"EPAY", "eWALLET DESC", s.EwalletDesc},
        {"FRONT POS SETTING", "NO DAY END ON BACKUP MODE", OnOff(s.NoDayEndOnBackupMode)},
        {"FRONT POS SETTING", "BIR_REMARK1", s.BirRemark[0]},
        {"FRONT POS SETTING", "BIR_REMARK6", s.BirRemark[5]},
        {"RECEIPT SETTING", "RECEIPT COLUMN", QString::number(s.ReceiptColumn)},
        {"SEND_MAIL", "SEND_EMAIL_EOD", TF(s.SendEmailEod)},
        {"SEND_MAIL", "DATE_FILE", s.MailOutFolder},
        {"POS_INTERFACE", "KLIA2_TENANT_CODE", s.InterfaceTenant},
        {"FTP_SERVER1", "FILE_DIRECTORY", s.InterfaceFolder},
        {"FTP_SERVER1", "UPLOAD_LOCATION", s.FtpUploadLocation},
    };
    const TKelvSettings table(kelv, home.Path());
    // Each mismatch is reported with its section and key, and the loop goes on to the next row.
    for (const auto &h : held) EXPECT_EQ(h.held, table.DefaultText(h.section, h.key)) << h.section << " / " << h.key;
    EXPECT_EQ(s.MailOutFolder, home.File(QStringLiteral("Data/SendMail")));
}

TEST(DayEndSettings, SwitchesReadByTheirKindAndTextsWhole) {
    TempDir home;
    // The "\\n" puts a backslash and the letter n into the file, not a line break, so the value of
    // 3000 + 2 + 1500 = 4502 bytes stays on one line of the ini file.
    const QByteArray header = QByteArray(3000, 'h') + "\\n" + QByteArray(1500, 'i');
    home.Write(QStringLiteral("Kelv.ini"), "[EOD_CLOSING]\nSTOCK_EOD_CLOSING=T\nPRINT_EDC_DETAIL=1\n"
                                           "[SEND_MAIL]\nSEND_EMAIL_EOD=1\nSEND_EMAIL_EOD_SERVER=T\n"
                                           "[CLOSING REPORT]\nEOD_ALLOW_SUSPEND_RCPT=F\n"
                                           "[RECEIPT SETTING]\nHEADER FOR BIR=" +
                                               header + "\n");
    TSysUtil su(home.Path());
    const TDayEndSettings s = ReadDayEndSettings(*SysSettings().Paths.KelvIniFile, SysSettings().Paths.AppPath);
    EXPECT_FALSE(s.StockEodClosing) << "a flag is a number: \"T\" keeps the default (off)";
    EXPECT_TRUE(s.PrintEdcDetail);
    EXPECT_FALSE(s.SendEmailEod) << "a T/F flag is on for \"T\" only";
    EXPECT_TRUE(s.SendEmailEodServer);
    EXPECT_TRUE(s.AllowSuspendedSales) << "\"F\" is no number: the default (on) holds";
    // The two characters \n of the file come back as CR LF, and neither run of letters is cut
    // short.
    EXPECT_EQ(s.BirHeader, QString(3000, u'h') + QStringLiteral("\r\n") + QString(1500, u'i'));
}

} // namespace
