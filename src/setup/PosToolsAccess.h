#pragma once
// The access code that unlocks the POS tools. It is kept only as a salted
// hash in Kelv.ini [POS TOOLS] "ACCESS CODE", written
// "sha256$<salt in hex>$<hash in hex>" where the hash is SHA-256 over the
// salt's bytes followed by the code's UTF-8 bytes. Without the key the
// delivered code applies, itself held here only as such a hash.
#include <QString>

class TIniFile;

inline const QString kPosToolsSection = QStringLiteral("POS TOOLS");
inline const QString kPosToolsCodeKey = QStringLiteral("ACCESS CODE");

// The stored form of a code with a fresh random salt.
QString HashPosToolsCode(const QString &code);

// Whether the typed text is the code the stored form holds. A stored form
// that is not one of ours matches nothing (the tools stay locked; the shop's
// IT sets the key again).
bool PosToolsCodeMatchesHash(const QString &typed, const QString &stored);

// Whether the typed text unlocks the tools on this counter. Each caller
// first treats the text as its own dialog does (upper case, trimmed).
bool PosToolsCodeMatches(const TIniFile &kelv, const QString &typed);
