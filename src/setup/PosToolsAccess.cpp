/*
 * Makes and checks the stored form of the tools' access code. A check splits the stored text,
 * hashes the typed text with the salt found there and compares the digests.
 */
#include "setup/PosToolsAccess.h"

#include "platform/ini/IniFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// The delivered code's stored form.
const char kDeliveredCode[] = "sha256$6b3d0f2a9c41e87d5a10c2f3b4e69d21$"
                              "7033adac26e0b137b8c5a0d6f8825336f4d1c0d206c381180ce1b9db2b7466c1";

// Making and checking both hash here, so another order or encoding would stop codes already stored
// from matching.
QByteArray CodeDigest(const QByteArray &salt, const QString &code) {
    return QCryptographicHash::hash(salt + code.toUtf8(), QCryptographicHash::Sha256);
}

// Compares without stopping at the first difference, so the time taken
// tells nothing of how much of a guess was right.
bool SameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString HashPosToolsCode(const QString &code) {
    // The generator fills whole 32-bit words, here 16 / 4 = 4, so the length must stay a multiple
    // of four or the last bytes remain unset.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringLiteral("sha256$") + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(CodeDigest(salt, code).toHex());
}

bool PosToolsCodeMatchesHash(const QString &typed, const QString &stored) {
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256")) return false;
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts[2].toLatin1());
    // SHA-256 gives 32 bytes, so a shorter or longer hash part is refused before comparing.
    if (salt.isEmpty() || hash.size() != 32) return false;
    return SameBytes(CodeDigest(salt, typed), hash);
}

bool PosToolsCodeMatches(const TIniFile &kelv, const QString &typed) {
    const QString stored = kelv.ReadString(kPosToolsSection, kPosToolsCodeKey, QString());
    // A key that is present but blank counts as missing.
    return PosToolsCodeMatchesHash(typed, stored.trimmed().isEmpty() ? QString::fromLatin1(kDeliveredCode) : stored);
}
