#pragma once
// How every settings file reaches the disk. The new text goes to a
// temporary file beside the file (beside a link's target, which is what is
// replaced, not the link), written whole and synced; a rename then puts it
// in place in one step, so a crash leaves the file old or new, never half.
//
// Kelv.ini, Crm_Ftp.ini and Send_Email.ini hold the FTP and mail logons as
// typed, VEVU.ini and Register.ini the database password, so each stays
// readable and writable by its owner only (0600): its temporary is created
// with that mode before it holds a byte, a rewrite narrows a wider old file
// and never widens a narrower one, and a copy kept of it
// ("Kelv.ini.damaged-...") is treated the same. Other settings files keep
// the mode they have; a new one is made as any new file of the program
// (0666 less the umask).
#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace SettingsFileWrite {

// True for a file that holds passwords, by its own name or its link
// target's, in any case.
bool HoldsSecrets(const QString &fileName);

// The file a write replaces: a link's target, not the link.
QString Target(const QString &fileName);

// The mode a write leaves the file with: for a new file (old null) the mode
// it is created with, the umask still applying; else made from its old mode.
mode_t ModeFor(const QString &fileName, const struct stat *old);

// Writes the text to a new temporary file beside the file's target, named
// "." + its name + a unique ending, already with the mode the file gets,
// flushed and synced; its path in temporary. False, with the reason in why,
// when it could not (no temporary is left then).
bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary, QString *why = nullptr);
// Puts the temporary in place of the file's target at once and makes the
// rename survive a power cut. False, with the reason in why, when it could not.
bool Replace(const QString &temporary, const QString &fileName, QString *why = nullptr);
void Remove(const QString &temporary);

// The whole file written as above; raises EPosError
// 'Cannot write settings file "<name>": <reason>'.
void Write(const QString &fileName, const QByteArray &text);

// Gives an existing file that holds passwords the narrow mode at once, for
// a write that finds nothing to change; any other file, or a missing one,
// is left alone. False, with the reason in why, when the mode cannot be
// changed (the file belongs to another user).
bool KeepToOwner(const QString &fileName, QString *why = nullptr);

// KeepToOwner for each file with passwords the folder holds, at the start,
// so a home set up before they were kept narrow does not wait for their
// next change. A file whose mode is not ours to change is left as it is.
void KeepFolderToOwner(const QString &folder);

} // namespace SettingsFileWrite
