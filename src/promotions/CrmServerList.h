#pragma once
// The FTP servers of the CRM service, "Crm_Ftp.ini" in the program folder:
// [FTP] COUNT entries, each a section [FTPnn] (nn the entry number with at
// least two digits: 01 ... 99, 100). The upload and the download share it.
// The passwords stay in this file only; nothing here writes them anywhere
// else, and the transfer settings made from an entry carry them to the FTP
// layer alone.
#include "platform/ini/IniFile.h"
#include "platform/net/FtpTransfer.h"

#include <QString>
#include <vector>

struct TCrmServer {
    QString Id; // "01", "02" ... "100"
    QString Description;
    QString Address;
    QString UserName;
    QString Password;
    QString Location; // the remote folder
    // This system's own keys: TLS required ("TLS_REQUIRED"), else TLS when
    // the server offers it; the certificates the server's is checked against.
    bool TlsRequired = false;
    QString CaFile;

    // The list view's "Server Address": address and user, never the password.
    QString AddressAndUser() const { return Address + QLatin1Char(':') + UserName; }
};

// The entry number as the file and the list name it.
QString CrmServerId(int number);
// The number of an entry's ID; 0 when it is none.
int CrmServerNumber(const QString &id);

class TCrmServerList {
public:
    // The file is read again on every call, so two screens never disagree.
    explicit TCrmServerList(const QString &iniFile);
    // "Crm_Ftp.ini" of the program folder.
    static QString DefaultFile();
    QString FileName() const { return m_ini.FileName(); }

    // [FTP] COUNT; a count that is not a number, or below 0, counts as none.
    int Count() const;
    // Entries 1 to COUNT, in order; a missing or cleared entry is there,
    // empty.
    std::vector<TCrmServer> Load() const;
    TCrmServer Entry(const QString &id) const;
    // The ID a new entry gets: COUNT + 1.
    QString NewId() const;

    // Writes the entry under its ID and raises COUNT to its number when it
    // is above. EPosError when the ID is no entry number or the file cannot
    // be written (the message names the file).
    void Save(const TCrmServer &server);
    // Empties every key of the entry; the entry stays in the list.
    void Clear(const QString &id);

    // How the FTP layer reaches the server of an entry. The address may
    // carry a port ("host:port").
    static net::FtpSettings Settings(const TCrmServer &server);

private:
    void Write(const QString &id, const TCrmServer &values);
    TIniFile m_ini;
};

// Changing the server list needs the right HARDST, or a supervisor holding
// it in the override dialog; a refusal has been told when false.
bool MayEditCrmServers();
