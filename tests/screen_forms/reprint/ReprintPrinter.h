#pragma once
// The receipt printer of the re-print tests: a plain file of the home that
// collects every byte sent, with a printer model whose every print starts
// with ESC @, and the decoded text of what it got.
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"
#include "support/EscPos.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace reprint_test {

inline QString PortFile() { return SysSettings().Paths.AppPath + QStringLiteral("printer.prn"); }

// Kelv.ini and the globals read from it; the caller keeps the globals.
inline void PrinterToFile() {
    SysSettings().Devices.PrinterPort = PortFile();
    SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "Printer Port", PortFile());
    SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "TEST PRINTER");
    SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "INITIAL 1", "#$1B#$40");
    SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "CUT PAPER", "#$1D#$56#$00");
    SysSettings().Paths.KelvIniFile->WriteBool("RECEIPT SETTING", "USE PRINT CONTROL", false);
    QFile::remove(PortFile());
}

inline QByteArray PortBytes() {
    QFile f(PortFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the printer printed, one entry per text run ("TEXT ..." stripped),
// the commands left out.
inline QStringList PrintedTexts() {
    QStringList texts;
    for (const QString &item : escpos::Decode(PortBytes()))
        if (item.startsWith(QLatin1String("TEXT "))) texts << item.mid(5).trimmed();
    return texts;
}

inline int Prints() { return int(PortBytes().count(QByteArray("\x1b\x40"))); }

} // namespace reprint_test
