/*
 * Offers small file helpers that raise EPosError when a folder cannot be made or a text cannot be
 * written, which FailureText can then turn into a message, while the two checks answer with a
 * bool.
 */
#include "shell/FileRoutines.h"

#include "platform/Errors.h"
#include "shell/CompanionPrograms.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace files {

QString EpayProgram() {
    return OutsideProgramFromSetting(kEpayGatewayProgramKey, QStringLiteral("Epay/Epay.exe")).Program;
}

QString FailureText(const std::exception &e) {
    if (auto *pos = dynamic_cast<const EPosError *>(&e)) return pos->Message();
    return QString::fromLocal8Bit(e.what());
}

bool IsSafeFileCode(const QString &code) {
    // The pattern is anchored at both ends, so one foreign character refuses the whole code
    // ("A/1"), and the "+" refuses an empty one.
    static const QRegularExpression safe(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    return safe.match(code).hasMatch();
}

void MakeFolder(const QString &folder) {
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder));
}

void WriteTextFile(const QString &file, const QStringList &lines) {
    QString text;
    for (const QString &line : lines) text += line + QStringLiteral("\r\n");
    const QByteArray data = text.toUtf8();
    // QSaveFile writes to a temporary file, and commit() puts that in place of the old one.
    // Leaving by the exception before then discards it.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EPosError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
}

QString SettingsPath(const QString &path) {
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return HomePath(p);
}

bool IsProgramFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace files
