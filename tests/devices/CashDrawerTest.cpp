// The cashier's cash drawer: the kick codes in both notations, which drawer
// settings apply, and the bytes a kick sends to a plain file, to the
// receipt printer and through a pseudo-terminal pair; a port that fails is
// reported once and never stops the sale.
#include "DeviceHome.h"
#include "devices/CashDrawer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <ostream>

using namespace devices;

namespace {

// Checks the decoding of kick codes on its own, then the choice of drawer settings, then whole
// kicks. Apart from the decoding table, the tests use the Drawer fixture: StartDrawers must run
// first with the settings and the cashier's drawer code, after which a test asks for the settings
// record or sends a kick. Relative port names lead into the temporary home, so a plain file can
// take the place of a device and show exactly what was sent, or by its absence that nothing was
// opened.
const char *const kHw = "HARDWARE SETTING";
// ESC @ initialises and ESC p kicks: 1B 40, then 1B 70 30 19 FA. The second part is the default
// code #$1B#$70#$30#$19#$FA, since "p" is 70 and the character "0" is 30.
const QByteArray kInitAndDefaultKick("\x1b@\x1bp0\x19\xfa");

// ---------------------------------------------------------------- kick codes

struct KickCase {
    const char *name;
    QString code;
    QByteArray bytes;
};

// gtest finds this by the argument's type, so it must stay in the same namespace as KickCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const KickCase &c, std::ostream *os) { *os << c.name; }

class KickCode : public ::testing::TestWithParam<KickCase> {};

} // namespace

TEST_P(KickCode, DecodesToTheDrawersBytes) { EXPECT_EQ(DecodeKickCode(GetParam().code), GetParam().bytes); }

// In the decimal form the first five fields give a byte each, zero when missing or not a number;
// fields six to ten give one only when filled, and an eleventh is dropped. So "27,112,0,25,250,
// ,,9" gives five bytes and then 09. A value over 255 keeps its low eight bits: 300 is hex 12C and
// gives 2C. A faulty hex code gives nothing at all, not its good part. Expected bytes that contain
// a zero need an explicit length, or the literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, KickCode,
    ::testing::Values(
        KickCase{"DefaultHexCode", "#$1B#$70#$30#$19#$FA", QByteArray("\x1b\x70\x30\x19\xfa")},
        KickCase{"DecimalList", "27, 112, 0, 25, 250", QByteArray("\x1b\x70\x00\x19\xfa", 5)},
        KickCase{"SixthValueGivesOneByteMore", "27,112,0,25,250,7", QByteArray("\x1b\x70\x00\x19\xfa\x07", 6)},
        KickCase{"ThreeValuesGiveFiveBytes", "27,112,48", QByteArray("\x1b\x70\x30\x00\x00", 5)},
        KickCase{"NonNumericFieldGivesZero", "27,x,48,25,250", QByteArray("\x1b\x00\x30\x19\xfa", 5)},
        KickCase{"BlankLaterFieldsGiveNothing", "27,112,0,25,250, ,,9", QByteArray("\x1b\x70\x00\x19\xfa\x09", 6)},
        KickCase{"ValueAboveByteKeepsLowBits", "300,112,0,25,250", QByteArray("\x2c\x70\x00\x19\xfa", 5)},
        KickCase{"NoMoreThanTenValues", "1,2,3,4,5,6,7,8,9,10,11",
                 QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a")},
        KickCase{"BrokenHexCodeGivesNothing", "#$1B#$7", QByteArray()},
        KickCase{"MistypedMarkerGivesNothing", "#$1B#$70#$30#]19#$FA", QByteArray()},
        KickCase{"EmptyCodeGivesFiveZeros", "", QByteArray(5, '\0')}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- settings

namespace {

class Drawer : public DeviceHome {
protected:
    // Drawers on, drawer 1 in use on drawer1.txt of the home.
    void StartDrawers(const KelvSettings &more = {}, const QString &drawer = QStringLiteral("1")) {
        // The test's own settings come after these, and the tests rely on the later entry winning
        // when a key appears twice, as with KickDrawer "1" followed by "0".
        Start(KelvSettings{{kHw, "KickDrawer", "1"}, {kHw, "USE_DRAWER1", "1"}, {kHw, "PORT_DRAWER1", "drawer1.txt"}} +
                  more,
              drawer);
    }
    // A settings record no lookup has touched.
    static TDrawerSettings Untouched() {
        TDrawerSettings s;
        // Starts as true, and the texts hold a word no setting uses, so a lookup that wrongly
        // filled or cleared the record would be noticed.
        s.inUse = true;
        s.port = QStringLiteral("untouched");
        s.typeCode = QStringLiteral("untouched");
        return s;
    }
};

} // namespace

TEST_F(Drawer, DrawersSwitchedOffReadNothingAndOpenNothing) {
    StartDrawers({{kHw, "KickDrawer", "0"}});
    TDrawerSettings s = Untouched();
    EXPECT_FALSE(GetUserDrawerSettings(s));
    EXPECT_EQ(s.port, QStringLiteral("untouched"));
    EXPECT_TRUE(s.inUse);
    KickCashDrawerAtSale();
    KickCashDrawer();
    // A kick creates its file when it opens the port, so a missing file proves that the port was
    // not opened.
    EXPECT_FALSE(Exists(QStringLiteral("drawer1.txt")));
}

TEST_F(Drawer, CashierWithoutDrawerReadsNothingAndOpensNothing) {
    // Drawer 1 stays switched on here, so only the cashier's code "N" holds the kick back.
    StartDrawers({}, QStringLiteral("N"));
    TDrawerSettings s = Untouched();
    EXPECT_FALSE(GetUserDrawerSettings(s));
    EXPECT_EQ(s.port, QStringLiteral("untouched"));
    KickCashDrawerAtSale();
    EXPECT_FALSE(Exists(QStringLiteral("drawer1.txt")));
}

TEST_F(Drawer, DrawerCodeBeyondFourIsLookedUpButNotInUse) {
    StartDrawers({{kHw, "USE_DRAWER5", "1"}, {kHw, "PORT_DRAWER5", "drawer5.txt"}}, QStringLiteral("5"));
    TDrawerSettings s = Untouched();
    // The lookup succeeds and overwrites the record, yet inUse comes back false although
    // USE_DRAWER5 is "1". The return value alone therefore doesn't say that a drawer may be
    // kicked.
    EXPECT_TRUE(GetUserDrawerSettings(s));
    EXPECT_FALSE(s.inUse);
    KickCashDrawerAtSale();
    EXPECT_FALSE(Exists(QStringLiteral("drawer5.txt")));
}

TEST_F(Drawer, CashiersOwnDrawerNotInUseOpensNothing) {
    StartDrawers({{kHw, "USE_DRAWER2", "0"}, {kHw, "PORT_DRAWER2", "drawer2.txt"}}, QStringLiteral("2"));
    KickCashDrawerAtSale();
    EXPECT_FALSE(Exists(QStringLiteral("drawer2.txt")));
    // Drawer 1 is in use in the common settings, so this shows that there is no falling back to
    // it.
    EXPECT_FALSE(Exists(QStringLiteral("drawer1.txt")));
}

TEST_F(Drawer, SettingsOfTheCashiersDrawerWithTheirDefaults) {
    // Only the use flag is given for drawer 3, so the values below are the defaults for absent
    // keys.
    StartDrawers({{kHw, "USE_DRAWER3", "1"}}, QStringLiteral("3"));
    TDrawerSettings s;
    ASSERT_TRUE(GetUserDrawerSettings(s));
    EXPECT_TRUE(s.inUse);
    EXPECT_EQ(s.port, QStringLiteral("COM1")) << "the port the setup shows for an absent key";
    EXPECT_EQ(s.kickCode, QStringLiteral("#$1B#$70#$30#$19#$FA"));
    EXPECT_FALSE(s.compulsory);
    EXPECT_EQ(s.typeCode, QString()) << "the type is looked up for a compulsory drawer only";
}

namespace {

struct TypeCase {
    const char *name;
    const char *typeSetting; // nullptr: no row for the type
    QString typeCode;
};

void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.name; }

class DrawerType : public Drawer, public ::testing::WithParamInterface<TypeCase> {};

} // namespace

TEST_P(DrawerType, CompulsoryDrawerGivesTheSecondFieldOfItsType) {
    KelvSettings more{{kHw, "COMPULSORY_DRAWER1", "1"}, {kHw, "DRAWER1 TYPE", "HEAVY"}};
    // The row is keyed by the type's name, the value of "DRAWER1 TYPE". It is left out for a null
    // setting, which is a different case from a row with an empty field.
    if (GetParam().typeSetting) more.push_back({"DRAWER SETTING", "HEAVY", GetParam().typeSetting});
    StartDrawers(more);
    TDrawerSettings s;
    ASSERT_TRUE(GetUserDrawerSettings(s));
    EXPECT_TRUE(s.compulsory);
    EXPECT_EQ(s.typeCode, GetParam().typeCode);
}

// A second field that is missing or empty gives "0", just as a missing row does; "1,2" gives "2".
INSTANTIATE_TEST_SUITE_P(Cases, DrawerType,
                         ::testing::Values(TypeCase{"TwoFields", "1,2", "2"}, TypeCase{"OneField", "1", "0"},
                                           TypeCase{"EmptySecondField", "1,,3", "0"},
                                           TypeCase{"NoRowForTheType", nullptr, "0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- kicks

TEST_F(Drawer, KickWritesTheInitialiseCodeThenTheKickCodeToAFileInTheHome) {
    StartDrawers();
    KickCashDrawerAtSale();
    EXPECT_EQ(Sent(QStringLiteral("drawer1.txt")), kInitAndDefaultKick);
    EXPECT_TRUE(cashier.messages.empty()) << Texts().join(" | ").toStdString();
}

TEST_F(Drawer, DecimalKickCodeIsSentAsItsBytes) {
    StartDrawers({{kHw, "KICK_DRAWER1_CODE", "27,112,0,25,250"}});
    KickCashDrawer();
    // The decimal 0 is sent as the byte 00, not as the character "0" of the default code, hence
    // the explicit length of 7.
    EXPECT_EQ(Sent(QStringLiteral("drawer1.txt")), QByteArray("\x1b@\x1b\x70\x00\x19\xfa", 7));
}

TEST_F(Drawer, PrinterDriverInAnyCaseKicksThroughTheReceiptPrinter) {
    StartDrawers({{kHw, "PORT_DRAWER1", "prn driver"}, {kHw, "Printer Port", "printer.txt"}});
    KickCashDrawerAtSale();
    // Through the printer the same bytes are followed by a line end, which a kick to the drawer's
    // own port does not add.
    EXPECT_EQ(Sent(QStringLiteral("printer.txt")), QByteArray("\x1b@\x1bp0\x19\xfa\r\n"));
    EXPECT_FALSE(Exists(QStringLiteral("prn driver")));
}

TEST_F(Drawer, DrawerOpenedByThePrinterItselfGetsNothing) {
    // Lower case and a trailing blank are deliberate: the name must still be recognised and not be
    // opened as a file.
    StartDrawers({{kHw, "PORT_DRAWER1", "fec-vouge (rj11) "}});
    KickCashDrawerAtSale();
    KickCashDrawer();
    // Searches by pattern because a file made by mistake might be named with or without the
    // trailing blank.
    EXPECT_EQ(QDir(dir.Path()).entryList({QStringLiteral("*fec*"), QStringLiteral("*FEC*")}, QDir::Files),
              QStringList());
    EXPECT_TRUE(cashier.messages.empty());
}

TEST_F(Drawer, MissingPortIsReportedOnceWhileItFailsAndTheKicksGoOn) {
    // The folder does not exist, so the port cannot be opened or created.
    StartDrawers({{kHw, "PORT_DRAWER1", "no/such/folder/drawer1.txt"}});
    EXPECT_NO_THROW(KickCashDrawerAtSale());
    EXPECT_NO_THROW(KickCashDrawerAtSale());
    // Two kicks failed but only one message came. The assertion also guards the call to first()
    // below.
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_TRUE(Texts().first().startsWith(QStringLiteral("Port access error\nError Code : ")))
        << Texts().first().toStdString();

    // The drawer is back: the next kick opens it, and a later failure is news again.
    QDir(dir.Path()).mkpath(QStringLiteral("no/such/folder"));
    // A kick that succeeds ends the failed state, so the failure after the folder is removed again
    // brings the second message.
    KickCashDrawerAtSale();
    EXPECT_EQ(Sent(QStringLiteral("no/such/folder/drawer1.txt")), kInitAndDefaultKick);
    QDir(dir.File(QStringLiteral("no"))).removeRecursively();
    KickCashDrawerAtSale();
    EXPECT_EQ(cashier.messages.size(), 2u);
}

// Two pseudo-terminals joined by socat: the till's drawer port is one, the
// test listens as the drawer on the other.
TEST_F(Drawer, KickReachesASerialDrawer) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    // Fails instead of skipping, so a machine without socat cannot pass over the serial path
    // unnoticed.
    ASSERT_FALSE(socat.isEmpty()) << "socat is needed for the serial drawer test and was not found";
    // Serial ports are locked by their base name, so the names are unique per run.
    const QString base = QFileInfo(dir.Path()).fileName();
    const QString till = dir.File(base + QStringLiteral("-till"));
    const QString drawer = dir.File(base + QStringLiteral("-drawer"));
    QProcess link;
    // Raw mode without echo passes the bytes unchanged and sends none back to the till. The links
    // give known paths to terminals whose own names are chosen only at run time.
    link.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + till, QStringLiteral("pty,raw,echo=0,link=") + drawer});
    ASSERT_TRUE(link.waitForStarted()) << link.errorString().toStdString();
    // A started process has not necessarily made its terminals yet, so both links are awaited for
    // up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (!(QFileInfo::exists(till) && QFileInfo::exists(drawer)) && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(till) && QFileInfo::exists(drawer)) << "socat did not make its terminals";

    // constData() points into this array, so it needs a name to outlive the statement that builds
    // the settings.
    const QByteArray tillPath = till.toLatin1();
    StartDrawers({{kHw, "PORT_DRAWER1", tillPath.constData()}});
    device::Port listener(drawer);
    // The drawer's end is opened before the kick so that it is already listening when the bytes
    // arrive.
    listener.Open();
    KickCashDrawerAtSale();
    const QByteArray heard = listener.Read(64, 5000, 200);
    listener.Close();
    link.kill();
    // Waits for the killed process to end, so that the QProcess is not destroyed while it still
    // runs.
    link.waitForFinished();
    EXPECT_EQ(heard, kInitAndDefaultKick);
    EXPECT_TRUE(cashier.messages.empty()) << Texts().join(" | ").toStdString();
}
