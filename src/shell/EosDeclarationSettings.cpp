/*
 * Maps two sections of an INI file to a pair of currency records and back. Both readers go through
 * one helper and differ in the amount they fill in for an absent key. The writer spells out the
 * same key names again, so a key renamed on one side must be renamed on the other or its value no
 * longer comes back.
 */
#include "shell/EosDeclarationSettings.h"

#include "platform/ini/IniFile.h"

namespace {

// Only the amounts take absentAmount as their fallback. The code and the descriptions fall back to
// empty text and Enabled to false, so a missing section reads as a disabled currency.
TEosCurrencySettings ReadCurrency(const TIniFile &ini, const QString &section, const QString &absentAmount) {
    TEosCurrencySettings c;
    c.Enabled = ini.ReadBool(section, QStringLiteral("ENABLE_EOS_CURRENCY"), false);
    c.Code = ini.ReadString(section, QStringLiteral("EOS_CURRENCY_CODE"), QString());
    for (int i = 0; i < TEosCurrencySettings::Notes; ++i) {
        // Keys count from 1 and the arrays from 0: NoteDesc[0] belongs to EOS_CURRENCY_NOTE_DESC1,
        // NoteDesc[11] to EOS_CURRENCY_NOTE_DESC12.
        const QString n = QString::number(i + 1);
        c.NoteDesc[i] = ini.ReadString(section, QStringLiteral("EOS_CURRENCY_NOTE_DESC") + n, QString());
        c.NoteAmt[i] = ini.ReadString(section, QStringLiteral("EOS_CURRENCY_NOTE_AMT") + n, absentAmount);
    }
    return c;
}

} // namespace

TEosDeclarationSettings ReadEosDeclarationSettings(const QString &iniPath) {
    const TIniFile ini(iniPath);
    TEosDeclarationSettings s;
    s.Currency2 = ReadCurrency(ini, QStringLiteral("CURRENCY2"), QStringLiteral("0"));
    s.Currency1 = ReadCurrency(ini, QStringLiteral("CURRENCY1"), QStringLiteral("0"));
    return s;
}

TEosDeclarationSettings ReadEosDeclarationSetup(const TIniFile &ini) {
    TEosDeclarationSettings s;
    s.Currency1 = ReadCurrency(ini, QStringLiteral("CURRENCY1"), QString());
    s.Currency2 = ReadCurrency(ini, QStringLiteral("CURRENCY2"), QString());
    return s;
}

void WriteEosDeclarationSettings(TIniFile &ini, const TEosDeclarationSettings &settings) {
    auto write = [&ini](const QString &section, const TEosCurrencySettings &c) {
        ini.WriteString(section, QStringLiteral("ENABLE_EOS_CURRENCY"),
                        c.Enabled ? QStringLiteral("1") : QStringLiteral("0"));
        ini.WriteString(section, QStringLiteral("EOS_CURRENCY_CODE"), c.Code);
        for (int i = 0; i < TEosCurrencySettings::Notes; ++i) {
            const QString n = QString::number(i + 1);
            ini.WriteString(section, QStringLiteral("EOS_CURRENCY_NOTE_DESC") + n, c.NoteDesc[size_t(i)]);
            ini.WriteString(section, QStringLiteral("EOS_CURRENCY_NOTE_AMT") + n, c.NoteAmt[size_t(i)]);
        }
    };
    write(QStringLiteral("CURRENCY1"), settings.Currency1);
    write(QStringLiteral("CURRENCY2"), settings.Currency2);
}
