#pragma once
// Saves several settings files as one: each file's new text goes first to a
// temporary file in its own folder, written whole and synced to disk; only
// when every temporary is complete are they renamed over the old files, one
// rename each. Whatever fails before the renames removes the temporaries
// and leaves every file as it was, byte for byte; a crash at any moment
// leaves each file whole, old or new.
#include <QByteArray>
#include <QString>

#include <vector>

struct TSettingsFileText {
    QString FileName;
    QByteArray Text; // the whole new content
};

// The file operations a save is made of.
class ISettingsFileSystem {
public:
    virtual ~ISettingsFileSystem() = default;
    // Writes the text to a new temporary file in the folder of fileName,
    // flushed and synced; its path in temporary. False when it could not.
    virtual bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) = 0;
    // Puts the temporary in place of fileName at once. False when it could not.
    virtual bool Replace(const QString &temporary, const QString &fileName) = 0;
    virtual void Remove(const QString &temporary) = 0;
};

// The real disk, written as every settings file is (SettingsFileWrite.h):
// a temporary is named "." + the file's name + a unique ending and has the
// file's mode from the start (owner-only for a file with passwords); a file
// reached through a link has the link's target replaced.
class TDiskSettingsFiles : public ISettingsFileSystem {
public:
    bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) override;
    bool Replace(const QString &temporary, const QString &fileName) override;
    void Remove(const QString &temporary) override;
};

class TSettingsFileSave {
public:
    explicit TSettingsFileSave(ISettingsFileSystem &files);
    // Raises EPosError "Unable to write to <file>" naming the first file
    // that could not be written.
    void Save(const std::vector<TSettingsFileText> &files);

private:
    ISettingsFileSystem &m_files;
};
