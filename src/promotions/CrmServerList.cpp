/*
 * Keeps a numbered list of FTP servers in an ini file, one section for each entry and a count in a
 * section of its own. The class holds no list in memory: Load builds it from Count and Entry, and
 * Save and Clear write through Write. Settings turns an entry into what the FTP layer takes.
 */
#include "promotions/CrmServerList.h"

#include "platform/Errors.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"

namespace {

const QString kFtp = QStringLiteral("FTP");
const QString kCount = QStringLiteral("COUNT");
const QString kDesc = QStringLiteral("FTP_SERVER_DESC");
const QString kAddress = QStringLiteral("FTP_SERVER_ADDRESS");
const QString kUser = QStringLiteral("FTP_SERVER_USERNAME");
const QString kPassword = QStringLiteral("FTP_SERVER_PASSWORD");
const QString kLocation = QStringLiteral("FTP_SERVER_LOCATION");
const QString kSecurity = QStringLiteral("FTP_SERVER_SECURITY");
const QString kCaFile = QStringLiteral("FTP_SERVER_CA_FILE");

// "01" gives the section "FTP01"; kFtp alone is the section that holds the count.
QString Section(const QString &id) { return kFtp + id; }

} // namespace

QString CrmServerId(int number) { return QString::number(number).rightJustified(2, QLatin1Char('0')); }

// " 07 " and "7" both give 7; "abc", "0" and "-3" give 0. A caller that needs the exact spelling
// must compare with CrmServerId.
int CrmServerNumber(const QString &id) {
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

TCrmServerList::TCrmServerList(const QString &iniFile) : m_ini(iniFile) {}

QString TCrmServerList::DefaultFile() { return AppFile(QStringLiteral("Crm_Ftp.ini")); }

int TCrmServerList::Count() const { return qMax(0, m_ini.ReadInteger(kFtp, kCount, 0)); }

TCrmServer TCrmServerList::Entry(const QString &id) const {
    // The ID is used as given, so it must already have the form CrmServerId makes: "7" would read
    // section "FTP7", not "FTP07".
    const QString s = Section(id);
    TCrmServer e;
    e.Id = id;
    e.Description = m_ini.ReadString(s, kDesc, QString());
    e.Address = m_ini.ReadString(s, kAddress, QString());
    e.UserName = m_ini.ReadString(s, kUser, QString());
    e.Password = m_ini.ReadString(s, kPassword, QString());
    e.Location = m_ini.ReadString(s, kLocation, QString());
    e.TlsRequired = net::IsTlsRequiredSetting(m_ini.ReadString(s, kSecurity, QString()));
    e.CaFile = m_ini.ReadString(s, kCaFile, QString());
    return e;
}

std::vector<TCrmServer> TCrmServerList::Load() const {
    std::vector<TCrmServer> list;
    const int count = Count();
    for (int n = 1; n <= count; ++n) list.push_back(Entry(CrmServerId(n)));
    return list;
}

// Nothing is reserved: until Save raises the count, a second call gives the same ID.
QString TCrmServerList::NewId() const { return CrmServerId(Count() + 1); }

void TCrmServerList::Write(const QString &id, const TCrmServer &v) {
    const QString s = Section(id);
    m_ini.WriteString(s, kDesc, v.Description);
    m_ini.WriteString(s, kAddress, v.Address);
    m_ini.WriteString(s, kUser, v.UserName);
    m_ini.WriteString(s, kPassword, v.Password);
    m_ini.WriteString(s, kLocation, v.Location);
    m_ini.WriteString(s, kSecurity, v.TlsRequired ? net::kFtpTlsRequired : QString());
    m_ini.WriteString(s, kCaFile, v.CaFile);
}

void TCrmServerList::Save(const TCrmServer &server) {
    // The number is turned back into an ID and compared: "7" becomes "07" and is refused, while "
    // 07 " passes after trimming.
    const int number = CrmServerNumber(server.Id);
    // The ID names a section of the file: only an entry number may.
    if (number == 0 || CrmServerId(number) != server.Id.trimmed())
        throw EPosError(QStringLiteral("\"%1\" is no FTP server entry number").arg(server.Id));
    const QString id = CrmServerId(number);
    Write(id, server);
    // Comes after the entry is written, so a write that throws leaves the count alone. Saving "05"
    // with a count of 3 makes it 5, and "04" then loads as an empty entry.
    if (number > Count()) m_ini.WriteInteger(kFtp, kCount, number);
}

void TCrmServerList::Clear(const QString &id) {
    const int number = CrmServerNumber(id);
    if (number == 0) throw EPosError(QStringLiteral("\"%1\" is no FTP server entry number").arg(id));
    // A default entry has TlsRequired false, so the security key is emptied too. The count is not
    // touched, which keeps the numbers of later entries.
    TCrmServer empty;
    Write(CrmServerId(number), empty);
}

net::FtpSettings TCrmServerList::Settings(const TCrmServer &server) {
    // An unset certificate file stays empty instead of being turned into a path.
    return net::FtpServerSettings(server.Address, server.UserName, server.Password, server.Location, server.TlsRequired,
                                  server.CaFile.trimmed().isEmpty() ? QString() : HomePath(server.CaFile.trimmed()));
}

bool MayEditCrmServers() {
    return CheckFunctionAccess(QStringLiteral("HARDST"), QStringLiteral("CRM FTP Server List"), false);
}
