#include "setup/SettingsFileSave.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a write must replace: the target of a link, not the link.
QString SettingsTarget(const QString &fileName) {
    const QString real = QFileInfo(fileName).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : real;
}

bool WriteAllBytes(int fd, const QByteArray &text) {
    const char *at = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

// Makes the renames survive a power cut, not only a crash.
void SyncSettingsFolder(const QString &fileName) {
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

QString UnableToWrite(const QString &fileName) {
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(fileName));
}

} // namespace

bool TDiskSettingsFiles::WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) {
    const QFileInfo target(SettingsTarget(fileName));
    QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temporary = QFile::decodeName(name);
    struct stat old {};
    mode_t mode = 0644;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0) mode = old.st_mode & 07777;
    const bool ok = ::fchmod(fd, mode) == 0 && WriteAllBytes(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        Remove(temporary);
        temporary.clear();
        return false;
    }
    return true;
}

bool TDiskSettingsFiles::Replace(const QString &temporary, const QString &fileName) {
    const QString target = SettingsTarget(fileName);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) return false;
    SyncSettingsFolder(target);
    return true;
}

void TDiskSettingsFiles::Remove(const QString &temporary) { ::unlink(QFile::encodeName(temporary).constData()); }

TSettingsFileSave::TSettingsFileSave(ISettingsFileSystem &files) : m_files(files) {}

void TSettingsFileSave::Save(const std::vector<TSettingsFileText> &files) {
    std::vector<QString> temporaries;
    auto dropTemporaries = [&](size_t from) {
        for (size_t i = from; i < temporaries.size(); ++i) m_files.Remove(temporaries[i]);
    };
    for (const TSettingsFileText &f : files) {
        QString temporary;
        if (!m_files.WriteTemporary(f.FileName, f.Text, temporary)) {
            dropTemporaries(0);
            throw EPosError(UnableToWrite(f.FileName));
        }
        temporaries.push_back(temporary);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!m_files.Replace(temporaries[i], files[i].FileName)) {
            // The files before this one are new already; the rest stay old.
            dropTemporaries(i);
            throw EPosError(UnableToWrite(files[i].FileName));
        }
    }
}
