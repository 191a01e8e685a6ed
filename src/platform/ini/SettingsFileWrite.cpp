#include "platform/ini/SettingsFileWrite.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SettingsFileWrite {

namespace {

// The settings files that hold the FTP and mail logons as typed, and those
// that hold the database password (the administrator's on a server).
const char *const kSecretFiles[] = {"Kelv.ini", "Crm_Ftp.ini", "Send_Email.ini", "VEVU.ini", "Register.ini"};

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kNewFile = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

QString Reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

void SetReason(QString *why, const QString &reason) {
    if (why) *why = reason;
}

// The name itself, or a copy kept of it ("Kelv.ini.damaged-...").
bool SecretName(const QString &fileName) {
    const QString name = QFileInfo(fileName).fileName();
    for (const char *secret : kSecretFiles) {
        const QString s = QString::fromLatin1(secret);
        if (name.compare(s, Qt::CaseInsensitive) == 0) return true;
        if (name.startsWith(s + QLatin1Char('.'), Qt::CaseInsensitive)) return true;
    }
    return false;
}

bool WriteAllBytes(int fd, const QByteArray &text) {
    const char *at = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// A new file of that name and mode that no one else made: a name already
// taken is tried again with another ending.
int CreateUnique(const QByteArray &base, mode_t mode, QByteArray &name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + '.';
        for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes a rename in the folder survive a power cut, not only a crash.
void SyncFolder(const QString &fileName) {
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool HoldsSecrets(const QString &fileName) { return SecretName(fileName) || SecretName(Target(fileName)); }

QString Target(const QString &fileName) {
    const QString real = QFileInfo(fileName).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : real;
}

mode_t ModeFor(const QString &fileName, const struct stat *old) {
    if (HoldsSecrets(fileName)) return old ? old->st_mode & kOwnerOnly : kOwnerOnly;
    return old ? old->st_mode & 07777 : kNewFile;
}

bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary, QString *why) {
    temporary.clear();
    const QFileInfo target(Target(fileName));
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0;
    const mode_t mode = ModeFor(fileName, exists ? &old : nullptr);
    // An old file's mode is set exactly, past the umask; until then the
    // temporary is its owner's alone, as a new secret file is from the start.
    QByteArray name;
    const int fd = CreateUnique(QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()),
                                exists ? kOwnerOnly : mode, name);
    if (fd < 0) {
        SetReason(why, Reason());
        return false;
    }
    // A file rewritten by root keeps its owner, or the owner-only file
    // would shut the till's own user out. Others cannot give files away.
    if (exists && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) (void)!::fchown(fd, old.st_uid, old.st_gid);
    const bool ok = (!exists || ::fchmod(fd, mode) == 0) && WriteAllBytes(fd, text) && ::fsync(fd) == 0;
    const QString failure = ok ? QString() : Reason();
    if (::close(fd) != 0 || !ok) {
        SetReason(why, ok ? Reason() : failure);
        ::unlink(name.constData());
        return false;
    }
    temporary = QFile::decodeName(name);
    return true;
}

bool Replace(const QString &temporary, const QString &fileName, QString *why) {
    const QString target = Target(fileName);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        SetReason(why, Reason());
        return false;
    }
    SyncFolder(target);
    return true;
}

void Remove(const QString &temporary) { ::unlink(QFile::encodeName(temporary).constData()); }

void Write(const QString &fileName, const QByteArray &text) {
    QString temporary, why;
    if (!WriteTemporary(fileName, text, temporary, &why) || !Replace(temporary, fileName, &why)) {
        if (!temporary.isEmpty()) Remove(temporary);
        throw EPosError(QStringLiteral("Cannot write settings file \"%1\": %2").arg(fileName, why));
    }
}

bool KeepToOwner(const QString &fileName, QString *why) {
    if (!HoldsSecrets(fileName)) return true;
    const QByteArray name = QFile::encodeName(Target(fileName));
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const mode_t mode = ModeFor(fileName, &st);
    if ((st.st_mode & 07777) == mode) return true;
    if (::chmod(name.constData(), mode) != 0) {
        SetReason(why, QStringLiteral("\"%1\" holds passwords and cannot be made readable by its owner only: %2")
                           .arg(fileName, Reason()));
        return false;
    }
    return true;
}

void KeepFolderToOwner(const QString &folder) {
    for (const char *secret : kSecretFiles) KeepToOwner(QDir(folder).filePath(QString::fromLatin1(secret)));
}

} // namespace SettingsFileWrite
