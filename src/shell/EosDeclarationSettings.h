#pragma once
// The settings of the cashier's cash declaration at the end of a shift:
// the up to two foreign currencies of EOSDeclaration.ini, as the end of
// shift counts them, the POS setup edits them and the price enquiry shows
// the first one's prices.
#include <QString>
#include <array>

class TIniFile;

// One section ("CURRENCY1", "CURRENCY2") of EOSDeclaration.ini, as stored.
struct TEosCurrencySettings {
    static constexpr int Notes = 12;
    bool Enabled = false;
    QString Code;
    std::array<QString, Notes> NoteDesc{};
    std::array<QString, Notes> NoteAmt{}; // "0" when the key is absent
    bool operator==(const TEosCurrencySettings &) const = default;
};

struct TEosDeclarationSettings {
    TEosCurrencySettings Currency1; // the declaration's group 2
    TEosCurrencySettings Currency2; // the declaration's group 3
    bool operator==(const TEosDeclarationSettings &) const = default;
};

// Reads the whole file; a missing file, section or key gives the defaults.
TEosDeclarationSettings ReadEosDeclarationSettings(const QString &iniPath);

// The file as the POS setup shows it: the same keys, an absent amount
// empty rather than "0", CURRENCY1 read first.
TEosDeclarationSettings ReadEosDeclarationSetup(const TIniFile &ini);
// Both sections whole, CURRENCY1 first, each value as typed (not trimmed,
// not checked as a number), a disabled currency's code and notes too, so it
// keeps them for the day it is enabled again.
void WriteEosDeclarationSettings(TIniFile &ini, const TEosDeclarationSettings &settings);
