// The CRM service's FTP server list, Crm_Ftp.ini: numbering, saving,
// clearing, and the transfer settings an entry gives.
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "promotions/CrmServerList.h"
#include "promotions/CrmTransfer.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Drives TCrmServerList against an ini file in a temporary folder that each test gets anew.
// Results are checked both through the list's own reading and by reading raw keys with a separate
// TIniFile. Section FTP holds COUNT, and each entry has its own section named FTP plus its number,
// such as FTP01. Where a test needs odd stored values, it writes the keys directly and then lets
// the list interpret them. The last test leaves the ini file aside and checks which files of the
// temporary folder count as upload or member files.
class CrmServerListTest : public ::testing::Test {
protected:
    QString Ini() const { return dir.File(S("Crm_Ftp.ini")); }
    QStringList Ids(const TCrmServerList &list) {
        QStringList ids;
        for (const TCrmServer &s : list.Load()) ids << s.Id;
        return ids;
    }
    // User name and password are built from the id and the address from the description, so a
    // value that lands in the wrong entry shows: 01 with crm gives ftp.crm.example, user01 and
    // secret01. CaFile keeps its default.
    static TCrmServer Server(const QString &id, const QString &desc) {
        TCrmServer s;
        s.Id = id;
        s.Description = desc;
        s.Address = S("ftp.") + desc + S(".example");
        s.UserName = S("user") + id;
        s.Password = S("secret") + id;
        s.Location = S("/in");
        return s;
    }
    TempDir dir;
};

} // namespace

TEST_F(CrmServerListTest, AnEmptyListProposes01AndShowsItOnceSaved) {
    TIniFile(Ini()).WriteString(S("FTP"), S("OTHER"), S("x")); // [FTP] without COUNT
    TCrmServerList list(Ini());
    EXPECT_TRUE(list.Load().empty());
    EXPECT_EQ(list.NewId(), S("01"));
    // NewId gives 01 here a second time, so asking for a number reserves nothing; the entry exists
    // only once Save has run.
    list.Save(Server(list.NewId(), S("crm")));
    ASSERT_EQ(Ids(list), QStringList{S("01")});
    const TCrmServer e = list.Load().front();
    EXPECT_EQ(e.Description, S("crm"));
    EXPECT_EQ(e.Password, S("secret01"));
    EXPECT_EQ(e.AddressAndUser(), S("ftp.crm.example:user01"));
    // Read through a separate TIniFile, so the section and key names on disk are pinned too, not
    // just what the list returns.
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString(S("FTP"), S("COUNT"), S("")), S("1"));
    EXPECT_EQ(ini.ReadString(S("FTP01"), S("FTP_SERVER_ADDRESS"), S("")), S("ftp.crm.example"));
    EXPECT_EQ(ini.ReadString(S("FTP01"), S("FTP_SERVER_LOCATION"), S("")), S("/in"));
}

TEST_F(CrmServerListTest, ClearingEntry02OfThreeLeavesItThereEmpty) {
    TCrmServerList list(Ini());
    for (const char *d : {"one", "two", "three"}) list.Save(Server(list.NewId(), S(d)));
    // Clearing blanks the fields but keeps the slot. The third entry therefore stays 03, and the
    // next proposal is 04 rather than a reused 02.
    list.Clear(S("02"));
    const std::vector<TCrmServer> rows = list.Load();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Description, S("one"));
    EXPECT_EQ(rows[1].Id, S("02"));
    for (const QString &v :
         {rows[1].Description, rows[1].Address, rows[1].UserName, rows[1].Password, rows[1].Location, rows[1].CaFile})
        EXPECT_TRUE(v.isEmpty()) << v.toStdString();
    EXPECT_EQ(rows[2].Description, S("three"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.NewId(), S("04"));
}

TEST_F(CrmServerListTest, NumbersHaveAtLeastTwoDigits) {
    TIniFile ini(Ini());
    struct Case {
        const char *count;
        const char *next;
    };
    // The proposal is COUNT plus one, padded to two digits: 98 gives 99, and 99 gives 100 uncut. A
    // count that is no number or is negative is taken as zero, hence 01.
    for (const Case &c : {Case{"10", "11"}, Case{"98", "99"}, Case{"99", "100"}, Case{"abc", "01"}, Case{"-3", "01"}}) {
        ini.WriteString(S("FTP"), S("COUNT"), S(c.count));
        EXPECT_EQ(TCrmServerList(Ini()).NewId(), S(c.next)) << c.count;
    }
    EXPECT_EQ(CrmServerId(1), S("01"));
    EXPECT_EQ(CrmServerId(100), S("100"));

    // No sections exist for 1 to 99, only the count. Load still gives one entry per number up to
    // COUNT, so index 10 holds id 11 and the last is 100.
    ini.WriteString(S("FTP"), S("COUNT"), S("99"));
    TCrmServerList list(Ini());
    list.Save(Server(S("100"), S("hundredth")));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(ini.ReadString(S("FTP100"), S("FTP_SERVER_DESC"), S("")), S("hundredth"));
    EXPECT_EQ(list.Load().back().Id, S("100"));
    EXPECT_EQ(list.Load()[10].Id, S("11"));
    // Saving a lower entry leaves the count where it is.
    list.Save(Server(S("05"), S("fifth")));
    EXPECT_EQ(list.Count(), 100);
}

// The ID names a section: only an entry number may.
TEST_F(CrmServerListTest, AnIdThatIsNoEntryNumberIsRefused) {
    TCrmServerList list(Ini());
    // 001 is refused because entry 1 is spelt 01, and a second spelling would name another
    // section. The id with the line break would put a section header of its own into the file.
    for (const char *id : {"", "0", "x1", "1]\n[FTP", "001"})
        EXPECT_THROW(list.Save(Server(S(id), S("bad"))), EPosError) << id;
    // A refused Save must leave COUNT alone, or the list would show an entry that was never
    // written.
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CrmServerListTest, AListThatCannotBeWrittenIsTold) {
    // The folder "missing" is not created anywhere, so the file cannot be written and Save has to
    // throw.
    TCrmServerList list(dir.File(S("missing/Crm_Ftp.ini")));
    try {
        list.Save(Server(S("01"), S("crm")));
        FAIL() << "saved into a missing folder";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(S("Crm_Ftp.ini"))) << e.Message().toStdString();
    }
}

TEST_F(CrmServerListTest, AnEntryGivesTheTransferSettings) {
    TIniFile ini(Ini());
    ini.WriteString(S("FTP"), S("COUNT"), S("2"));
    // The blanks around the address must be gone in the settings, while the port stays part of the
    // host. The password below keeps its inner blank.
    ini.WriteString(S("FTP01"), S("FTP_SERVER_ADDRESS"), S(" crm.example:2121 "));
    ini.WriteString(S("FTP01"), S("FTP_SERVER_USERNAME"), S("shop"));
    ini.WriteString(S("FTP01"), S("FTP_SERVER_PASSWORD"), S("pa ss"));
    ini.WriteString(S("FTP01"), S("FTP_SERVER_LOCATION"), S("/members"));
    // The value is recognised in lower case too, and the Save at the end writes it back as
    // TLS_REQUIRED.
    ini.WriteString(S("FTP01"), S("FTP_SERVER_SECURITY"), S("tls_required"));
    ini.WriteString(S("FTP01"), S("FTP_SERVER_CA_FILE"), S("/etc/crm-ca.pem"));
    // PLAIN does not select a mode without TLS: Settings gives TlsIfOffered for it.
    ini.WriteString(S("FTP02"), S("FTP_SERVER_SECURITY"), S("PLAIN"));
    TCrmServerList list(Ini());
    const net::FtpSettings one = TCrmServerList::Settings(list.Entry(S("01")));
    EXPECT_EQ(one.host, S("crm.example:2121"));
    EXPECT_EQ(one.userName, S("shop"));
    EXPECT_EQ(one.password, S("pa ss"));
    EXPECT_EQ(one.remoteFolder, S("/members"));
    EXPECT_EQ(one.security, net::FtpSecurity::TlsRequired);
    EXPECT_EQ(one.caFile, S("/etc/crm-ca.pem"));
    const net::FtpSettings two = TCrmServerList::Settings(list.Entry(S("02")));
    EXPECT_EQ(two.security, net::FtpSecurity::TlsIfOffered);
    EXPECT_TRUE(two.caFile.isEmpty());
    // Saving keeps the two keys of this system.
    TCrmServer e = list.Entry(S("01"));
    e.Description = S("renamed");
    list.Save(e);
    EXPECT_EQ(ini.ReadString(S("FTP01"), S("FTP_SERVER_SECURITY"), S("")), S("TLS_REQUIRED"));
    EXPECT_EQ(ini.ReadString(S("FTP01"), S("FTP_SERVER_CA_FILE"), S("")), S("/etc/crm-ca.pem"));
}

// The upload's files and the download's: plain files of the prefix, in
// name order; folders and other names left out.
TEST_F(CrmServerListTest, TheFoldersListOnlyTheirPlainFilesByName) {
    QDir d(dir.Path());
    for (const char *f : {"POST_B.txt", "POST_A.txt", "post_c.txt", "XPOST.txt", "Member02.txt", "Member01",
                          "member03.txt", ".Member04.txt", ".POST_D"})
        dir.Write(S(f), "x");
    // Both folder names start with a fitting prefix, so only their being folders keeps them out.
    d.mkdir(S("POST_DIR"));
    d.mkdir(S("MemberDir"));
    // The prefix is matched from the first character and by case, which drops XPOST.txt,
    // post_c.txt and the dot files. No extension is needed: Member01 counts.
    EXPECT_EQ(ListPostFiles(dir.Path()), (QStringList{S("POST_A.txt"), S("POST_B.txt")}));
    EXPECT_EQ(ListMemberFiles(dir.Path()), (QStringList{S("Member01"), S("Member02.txt")}));
    EXPECT_TRUE(ListPostFiles(dir.File(S("none"))).isEmpty());
}
