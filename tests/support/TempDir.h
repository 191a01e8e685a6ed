#pragma once
// A fresh folder per test, removed afterwards.
#include <QString>
#include <QTemporaryDir>

class TempDir {
public:
    TempDir();
    QString Path() const { return m_dir.path(); }
    // Full path of a name inside the folder.
    QString File(const QString &name) const;
    // Writes raw bytes to a file of the folder and returns its path.
    QString Write(const QString &name, const QByteArray &bytes) const;
    QByteArray Read(const QString &name) const;

private:
    QTemporaryDir m_dir;
};
