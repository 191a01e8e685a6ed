/*
 * Saves in two passes over the list, first writing a temporary per file and then renaming them in
 * list order, with the disk reached only through ISettingsFileSystem.
 */
#include "setup/SettingsFileSave.h"

#include "platform/Errors.h"
#include "platform/ini/SettingsFileWrite.h"

#include <QDir>

namespace {

QString UnableToWrite(const QString &fileName) {
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(fileName));
}

} // namespace

bool TDiskSettingsFiles::WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) {
    return SettingsFileWrite::WriteTemporary(fileName, text, temporary);
}

bool TDiskSettingsFiles::Replace(const QString &temporary, const QString &fileName) {
    return SettingsFileWrite::Replace(temporary, fileName);
}

void TDiskSettingsFiles::Remove(const QString &temporary) { SettingsFileWrite::Remove(temporary); }

TSettingsFileSave::TSettingsFileSave(ISettingsFileSystem &files) : m_files(files) {}

void TSettingsFileSave::Save(const std::vector<TSettingsFileText> &files) {
    std::vector<QString> temporaries;
    // Cleans up from an index on: 0 after a failed write, i after a failed rename. If the second
    // of three renames fails, the first file is already new and temporaries 1 and 2 are removed.
    auto dropTemporaries = [&](size_t from) {
        for (size_t i = from; i < temporaries.size(); ++i) m_files.Remove(temporaries[i]);
    };
    for (const TSettingsFileText &f : files) {
        QString temporary;
        if (!m_files.WriteTemporary(f.FileName, f.Text, temporary)) {
            dropTemporaries(0);
            throw EPosError(UnableToWrite(f.FileName));
        }
        // Keeps temporaries[i] matched to files[i] for the renames; a write that failed never
        // enters the list.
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
