#include "demohome/DemoHome.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/KelvKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <shapefil.h>
#include <unistd.h>

namespace DemoHome {

QList<DatabaseSpec> Databases() {
    return {
        {QStringLiteral("frontpos"), QStringLiteral("Data/FRONTPOS.FDB"), true},
        {QStringLiteral("frontpos"), QStringLiteral("Data/TRAINING.FDB"), true},
        {QStringLiteral("app"), QStringLiteral("Office/POSAPP.FDB"), true},
        {QStringLiteral("sys"), QStringLiteral("Office/POSSYS.FDB"), true},
        {QStringLiteral("stock"), QStringLiteral("Office/POSSTK.FDB"), true},
        {QStringLiteral("history"), QStringLiteral("Office/POSHIS.FDB"), true},
        {QStringLiteral("app"), QStringLiteral("Office/TRAINAPP.FDB"), true},
        {QStringLiteral("sys"), QStringLiteral("Office/TRAINSYS.FDB"), true},
        {QStringLiteral("stock"), QStringLiteral("Office/TRAINSTK.FDB"), true},
        {QStringLiteral("history"), QStringLiteral("Office/TRAINHIS.FDB"), true},
    };
}

QString ScriptText(const QString &name) {
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

bool Exists(const QString &home) { return QFile::exists(QDir(home).filePath(QStringLiteral("VEVU.ini"))); }

namespace {

// Lies in the home while Make runs; its presence marks an unfinished home.
const QString kUnfinishedMark = QStringLiteral("demo-home.unfinished");

// What a first run leaves behind before the mark existed or while it was
// being written: the empty folders Make creates and half-made databases
// (".part"). Nothing in it can hold a shop's data.
bool OnlyAnEarlyStart(const QString &home) {
    QSet<QString> parts;
    for (const auto &spec : Databases())
        parts << QDir::cleanPath(QDir(home).filePath(spec.fileName + QStringLiteral(".part")));
    const QSet<QString> folders = {QStringLiteral("Data"), QStringLiteral("Office"), QStringLiteral("Log")};
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &top : QDir(home).entryInfoList(filter)) {
        if (!top.isDir() || top.isSymLink() || !folders.contains(top.fileName())) return false;
        for (const QFileInfo &inner : QDir(top.filePath()).entryInfoList(filter))
            if (!inner.isFile() || !parts.contains(QDir::cleanPath(inner.filePath()))) return false;
    }
    return true;
}

} // namespace

HomeState Check(const QString &home) {
    const QFileInfo info(home);
    if (!info.exists() && !info.isSymLink()) return {HomeState::MakeDemo, QString()};
    const QString shown = QDir::toNativeSeparators(home);
    if (!info.isDir()) return {HomeState::Refuse, QStringLiteral("The program folder %1 is not a folder.").arg(shown)};
    QDir dir(home);
    if (QFile::exists(dir.filePath(kUnfinishedMark))) return {HomeState::MakeDemo, QString()};
    if (Exists(home)) return {HomeState::Ready, QString()};
    if (OnlyAnEarlyStart(home)) return {HomeState::MakeDemo, QString()};

    QStringList missing{QStringLiteral("VEVU.ini (the database settings)")};
    const QString front = Databases().front().fileName;
    if (!QFile::exists(dir.filePath(front)))
        missing << QDir::toNativeSeparators(front) + QStringLiteral(" (the front POS database)");
    return {HomeState::Refuse,
            QStringLiteral("The program folder %1 has no %2.\n"
                           "The folder is not empty, so no demo shop is made in it: its files may belong to a shop "
                           "whose settings were lost. Put the missing files back, or start the program with "
                           "--home and an empty or new folder to get a demo shop.")
                .arg(shown, missing.join(QStringLiteral(" and no ")))};
}

bool CreateDatabase(const QString &path, const QString &kind, bool demoData) {
    if (QFile::exists(path)) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    TDatabase::CreateDatabaseFile(partial, QStringLiteral("SYSDBA"), QString());
    try {
        // Written page by page to the disk, the scripts take half a minute;
        // nothing uses the file before it is finished and synced whole below.
        TDatabase::SetForcedWrites(partial, QStringLiteral("SYSDBA"), false);
        TDatabase db(QStringLiteral("DEMO-") + kind);
        db.SetParam(QStringLiteral("SERVER NAME"), partial);
        db.Open();
        db.RunScript(ScriptText(QStringLiteral("domains.sql")), QStringLiteral("domains.sql"));
        // The counters' sales and the day end's copy of them share one shape.
        if (kind == QLatin1String("frontpos") || kind == QLatin1String("stock"))
            db.RunScript(ScriptText(QStringLiteral("sales.sql")), QStringLiteral("sales.sql"));
        const QString ddl = kind + QStringLiteral(".sql");
        const QString text = ScriptText(ddl);
        if (text.isEmpty()) throw EPosError(QStringLiteral("No database script for %1").arg(kind));
        db.RunScript(text, ddl);
        if (demoData) {
            const QString demo = QStringLiteral("demo/") + kind + QStringLiteral(".sql");
            const QString demoText = ScriptText(demo);
            if (!demoText.isEmpty()) db.RunScript(demoText, demo);
        }
        db.Close();
        TDatabase::SetForcedWrites(partial, QStringLiteral("SYSDBA"), true);
        QFile file(partial);
        if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
            throw EPosError(QStringLiteral("Cannot create database file %1").arg(path));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // Only a complete database takes the real name, so an interrupted run
    // starts that database again instead of leaving half a schema behind.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw EPosError(QStringLiteral("Cannot create database file %1").arg(path));
    }
    return true;
}

namespace {

// Writes a key only when the file does not have it yet.
void Default(TIniFile &ini, const QString &section, const QString &key, const QString &value) {
    if (!ini.ValueExists(section, key)) ini.WriteString(section, key, value);
}

void WriteSettings(const QString &home) {
    QDir dir(home);
    const QString office = dir.filePath(QStringLiteral("Office"));
    QDir().mkpath(office);
    QDir().mkpath(dir.filePath(QStringLiteral("Log")));
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));

    TIniFile vevu(dir.filePath(QStringLiteral("VEVU.ini")));
    const QString reg = QStringLiteral("DATABASE REGISTRATION");
    Default(vevu, reg, QStringLiteral("FRONT_POS_RUNNING_MODE"), QStringLiteral("C"));
    // Paths inside the home are relative to it: the program takes them
    // against its home, so the home can be moved or copied whole.
    Default(vevu, reg, QStringLiteral("FRONT_POS_APPLICATION_FILE"), QStringLiteral("Data/FRONTPOS.FDB"));
    Default(vevu, reg, QStringLiteral("FRONT_POS_TRAINING_FILE"), QStringLiteral("Data/TRAINING.FDB"));
    Default(vevu, reg, QStringLiteral("FRONT_POS_SERVER_NAME"), QString());
    Default(vevu, reg, QStringLiteral("OFFICE_DATABASE_SERVER"), QStringLiteral("LOCAL"));
    Default(vevu, reg, QStringLiteral("OFFICE_LOCAL_SETUP_FILE"), QStringLiteral("Office/Setup.ini"));
    Default(vevu, reg, QStringLiteral("OFFICE_REGISTER_FILE"), QStringLiteral("Register.ini"));
    Default(vevu, reg, QStringLiteral("OFFICE_SETUP_FILE"), QStringLiteral("Setup.ini"));
    Default(vevu, reg, QStringLiteral("USE REMOTE REDEEM"), QStringLiteral("0"));

    TIniFile regIni(QDir(office).filePath(QStringLiteral("Register.ini")));
    Default(regIni, QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_NAME"), QStringLiteral("GAVO DEMO MART"));
    Default(regIni, QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_REG"), QStringLiteral("(REG 0000001-X)"));
    const QString db = QStringLiteral("DATABASE");
    Default(regIni, db, QStringLiteral("DATABASE_SERVER"), QStringLiteral("LOCAL"));
    Default(regIni, db, QStringLiteral("DEFAULT"), QStringLiteral("C"));
    for (const char *k : {"POSAPP", "POSSYS", "POSSTK", "POSHIS", "TRAINAPP", "TRAINSYS", "TRAINSTK", "TRAINHIS"})
        Default(regIni, db, QString::fromLatin1(k) + QStringLiteral("_FILE"),
                QStringLiteral("Office/") + QString::fromLatin1(k) + QStringLiteral(".FDB"));
    Default(regIni, db, QStringLiteral("STOCK_PHOTO_LOADSAVE"), QStringLiteral("GDB"));
    Default(regIni, db, QStringLiteral("USERNAME"), QStringLiteral("SYSDBA"));

    TIniFile setup(QDir(office).filePath(QStringLiteral("Setup.ini")));
    // The demo shop sells by weight too: quantities take up to three
    // decimals (a kilogram's grams), whole ones still read without decimals
    // ("2", "0.75"), and a weight keyed in before "*" may carry its grams.
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("QTY_PICTURE"), QStringLiteral("#0.###"));
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("AMT_PICTURE"), QStringLiteral("#0.00"));
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("COS_PICTURE"), QStringLiteral("#0.00"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("CUST_CALCULATE"), QStringLiteral("Y"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("POINT_CALCULATION"), QStringLiteral("0"));
    // Price and weight bar codes: seven characters of item code, then five
    // of cents or of grams (the demo cheese and bananas).
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLU_WITH_PRICE"), QStringLiteral("T"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLU_WITH_WEIGHT"), QStringLiteral("T"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLUPRICE_FLAG"), QStringLiteral("7"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLUPRICE_PRICE"), QStringLiteral("5"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLUWEIGHT_FLAG"), QStringLiteral("7"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("PLUWEIGHT_WEIGHT"), QStringLiteral("5"));

    // The main settings file: this PC is counter C01 of the demo store, the
    // cashier types an ID (no card reader), and the TOV log is kept. The
    // program writes its other defaults back on first read.
    TIniFile kelv(dir.filePath(QStringLiteral("Kelv.ini")));
    Default(kelv, QStringLiteral("TERMINAL SETTING"), QStringLiteral("STORE / TERMINAL / DESCRIPTION"),
            QStringLiteral("S01,C01,COUNTER 1,POS,GAVO DEMO MART"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("SELECT COUNTER ON STARTUP"),
            QStringLiteral("0"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("LOGIN_SCREEN"), QStringLiteral("ID"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("Enable TOV_Log"), QStringLiteral("1"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("TOV_Log FileName"),
            QStringLiteral("Log/TOV.txt"));

    // The customer display and the cash drawers write to files of the home
    // (a name without a folder is taken in the program folder): pole.txt
    // holds what the display was sent since the program started, drawerN.txt
    // the last kick of drawer N. The demo cashiers use drawer 1, C02 drawer 2.
    const QString hardware = QStringLiteral("HARDWARE SETTING");
    Default(kelv, hardware, QStringLiteral("Enable Customer Display"), QStringLiteral("1"));
    Default(kelv, hardware, QStringLiteral("Display Port"), QStringLiteral("pole.txt"));
    Default(kelv, hardware, QStringLiteral("KickDrawer"), QStringLiteral("1"));
    for (const char *n : {"1", "2"}) {
        const QString drawer = QString::fromLatin1(n);
        Default(kelv, hardware, QStringLiteral("USE_DRAWER") + drawer, QStringLiteral("1"));
        Default(kelv, hardware, QStringLiteral("PORT_DRAWER") + drawer,
                QStringLiteral("drawer") + drawer + QStringLiteral(".txt"));
    }

    // The receipt printer writes to printer.txt of the home, with the codes of
    // a common 40-column thermal printer model; the file collects every print
    // as a paper roll would.
    Default(kelv, hardware, QStringLiteral("DirectToPrinter"), QStringLiteral("1"));
    Default(kelv, hardware, QStringLiteral("Printer Port"), QStringLiteral("printer.txt"));
    const QString receipt = QStringLiteral("RECEIPT SETTING");
    const QString model = QStringLiteral("THERMAL 40");
    Default(kelv, receipt, QStringLiteral("RECEIPT PRINTER"), model);
    Default(kelv, receipt, QStringLiteral("SPOOLING TIME DELAY"), QStringLiteral("0"));
    // Even: the printer feeds in pairs of lines (the setup refuses an odd count).
    Default(kelv, receipt, QStringLiteral("FEED LINE"), QStringLiteral("4"));
    // The shop's lines that open and close every receipt, stored as the setup
    // program stores them: one value, each line break written as "\n". The
    // first header line prints in double size; the address is the store's.
    Default(kelv, receipt, QStringLiteral("HEADER"),
            QStringLiteral("GAVO DEMO MART\\n1 MARKET STREET, DEMO TOWN\\n12345 DEMO STATE\\n(REG 0000001-X)"));
    Default(kelv, receipt, QStringLiteral("FOOTER"),
            QStringLiteral("THANK YOU FOR SHOPPING\\nGOODS SOLD ARE NOT RETURNABLE"));
    Default(kelv, model, QStringLiteral("INITIAL 1"), QStringLiteral("#$1B#$40"));
    Default(kelv, model, QStringLiteral("PRINT DOUBLE_HEIGHT DOUBLE WIDTH"), QStringLiteral("#$1B#$21#$30"));
    Default(kelv, model, QStringLiteral("RELEASE DOUBLE HEIGHT DOUBLE WIDTH"), QStringLiteral("#$1B#$21#$00"));
    Default(kelv, model, QStringLiteral("FEED MULTI LINE"), QStringLiteral("#$1B#$64#$%s"));
    Default(kelv, model, QStringLiteral("CUT PAPER"), QStringLiteral("#$1D#$56#$01"));
    // The 80-column receipts print as PDF pages through the system's print
    // command; an empty printer is the system's default printer.
    Default(kelv, hardware, QStringLiteral("80 COLUMN PRINTER"), QString());
    Default(kelv, hardware, QStringLiteral("80 COLUMN PRINT COMMAND"), QStringLiteral("lp"));

    // The stock balance enquiry of the sales screen: the demo's cashiers look
    // an item up by a word of its name, and read its price and its balance
    // next to the name (where the usual columns show the unit cost, further
    // right). A list the shop wrote stays.
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("SEARCH QTY BALANCE INDEX"), QStringLiteral("3"));
    const QString columns = dir.filePath(QStringLiteral("Setting/SearchPluQtyField.txt"));
    if (!QFile::exists(columns)) {
        QDir().mkpath(QFileInfo(columns).absolutePath());
        QFile f(columns);
        const QByteArray text = "M_PLUCODE\t16\tSKU Code\tF\r\n"
                                "M_BARCODE\t16\tBar Code\tF\r\n"
                                "M_DESC\t26\tDescription\tF\r\n"
                                "M_PRICE\t10\tSelling Price\tF\r\n"
                                "StkBalance\t10\tBalance\tF\r\n"
                                "M_ALU\t16\tALU Code\tF\r\n"
                                "M_COLOR\t10\tATTR\tF\r\n"
                                "M_SIZE\t10\tSIZE\tF\r\n"
                                "M_ODESC\t40\tOTHER DESC.\tF\r\n"
                                "M_REMARK\t15\tREMARK\tF\r\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush())
            throw EPosError(QStringLiteral("Cannot write %1: %2").arg(columns, f.errorString()));
    }

    // Member cards: one format, the member number then the name on a
    // single-track card, fields split by "^", the number checked by its
    // MOD10 check digit.
    TIniFile memb(dir.filePath(QStringLiteral("OpenMemb.ini")));
    Default(memb, QStringLiteral("Open_Member"), QStringLiteral("Default"), QStringLiteral("MEMBER"));
    Default(memb, QStringLiteral("Open_Member"), QStringLiteral("MEMBER_Format"), QStringLiteral("MEMBERCARD"));
    const QString card = QStringLiteral("MEMBERCARD");
    Default(memb, card, QStringLiteral("NO_TRACK"), QStringLiteral("1"));
    Default(memb, card, QStringLiteral("Separator_Symbol"), QStringLiteral("^"));
    Default(memb, card, QStringLiteral("Param_ID"), QStringLiteral("0"));
    Default(memb, card, QStringLiteral("Position_ID"), QStringLiteral("1,0"));
    Default(memb, card, QStringLiteral("Param_Name"), QStringLiteral("1"));
    Default(memb, card, QStringLiteral("Position_Name"), QStringLiteral("1,0"));
    Default(memb, card, QStringLiteral("Validate"), QStringLiteral("MOD10"));

    // The tender screen's touch keys: deposit, suspend and complete deposit;
    // the subtotal discounts and their void; premium, gift voucher and
    // customer address; fast cash of 50.00; the fixed Cancel and PAID keys.
    // Fields: unused|code|key colour|caption|caption colour|font|size|bold|parameter.
    QDir().mkpath(dir.filePath(QStringLiteral("TS")));
    TIniFile keyMap(dir.filePath(QStringLiteral("TS/keymap.ini")));
    const QString payKeys = QStringLiteral("KEYMAP PAYMENT");
    const char *const payEntries[][2] = {
        {"PANEL1", "T|3"},
        {"PANEL2", "T|3"},
        {"PANEL3", "T|2"},
        {"PANEL4", "T|2"},
        {"P01", "F|0901|clYellow|DEPOSIT|clBlack|Arial|12|1|"},
        {"P02", "F|0902|clYellow|SUSPEND|clBlack|Arial|12|1|"},
        {"P03", "F|0903|clYellow|COMPLETE DEPOSIT|clBlack|Arial|10|1|"},
        {"P04", "F|0904|clSkyBlue|SUB DISC %|clBlack|Arial|12|0|"},
        {"P05", "F|0905|clSkyBlue|SUB DISC -|clBlack|Arial|12|0|"},
        {"P06", "F|0908|clSkyBlue|VOID DISC|clBlack|Arial|12|0|"},
        {"P07", "F|0906|clMoneyGreen|PREMIUM %|clBlack|Arial|12|0|"},
        {"P08", "F|0915|clMoneyGreen|GIFT VOUCHER|clBlack|Arial|12|0|"},
        {"P10", "F|0911|$0000C000|CASH 50.00|clWhite|Arial|12|1|50"},
        {"P11", "F|0910|clSilver|CUSTOMER ADDRESS|clBlack|Arial|10|0|"},
        {"P98", "F|0998|clRed|Cancel|clWhite|Arial|14|1|"},
        {"P99", "F|0999|clLime|PAID|clBlack|Arial|14|1|"},
    };
    // The default file carries them too, so the editor's reset shows them.
    TIniFile defaultPayKeys(dir.filePath(QStringLiteral("TS/default_keymap.ini")));
    for (const auto &entry : payEntries)
        for (TIniFile *file : {&keyMap, &defaultPayKeys})
            Default(*file, payKeys, QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));

    // The sales screen's touch keys. B: six rows under the keypad, the
    // everyday functions. A: the Fn pages, fourteen keys a page.
    // B fields: unused|code|key colour|caption|caption colour|font|size|bold.
    // A fields: shown|code|key colour|caption|caption colour.
    const char *const saleKeyEntries[][3] = {
        {"KEYMAP B", "PANEL1", "T|3"},
        {"KEYMAP B", "PANEL2", "T|3"},
        {"KEYMAP B", "PANEL3", "T|3"},
        {"KEYMAP B", "PANEL4", "T|3"},
        {"KEYMAP B", "PANEL5", "T|3"},
        {"KEYMAP B", "PANEL6", "T|1"},
        {"KEYMAP B", "B01", "F|0101|clSkyBlue|PRICE LEVEL|clBlack|Arial|11|1"},
        {"KEYMAP B", "B02", "F|0214|clSkyBlue|REFUND|clBlack|Arial|11|1"},
        {"KEYMAP B", "B03", "F|0501|clSkyBlue|RECALL|clBlack|Arial|11|1"},
        {"KEYMAP B", "B04", "F|0227|clYellow|VOID ITEM|clBlack|Arial|11|1"},
        {"KEYMAP B", "B05", "F|0106|clYellow|VOID ALL|clBlack|Arial|11|1"},
        {"KEYMAP B", "B06", "F|0107|clYellow|TRANS VOID|clBlack|Arial|11|1"},
        {"KEYMAP B", "B07", "F|0401|clMoneyGreen|CUSTOMER|clBlack|Arial|11|1"},
        {"KEYMAP B", "B08", "F|0221|clMoneyGreen|DISC %|clBlack|Arial|11|1"},
        {"KEYMAP B", "B09", "F|0219|clMoneyGreen|PRICE CHANGE|clBlack|Arial|11|1"},
        {"KEYMAP B", "B10", "F|0104|clSilver|NEW SALES|clBlack|Arial|11|1"},
        {"KEYMAP B", "B11", "F|0502|clSilver|REPRINT|clBlack|Arial|11|1"},
        {"KEYMAP B", "B12", "F|0301|clSilver|NO SALE|clBlack|Arial|11|1"},
        {"KEYMAP B", "B13", "F|0203|clSilver|SEARCH ITEM|clBlack|Arial|11|1"},
        {"KEYMAP B", "B14", "F|0105|clSilver|SALES REMARK|clBlack|Arial|11|1"},
        {"KEYMAP B", "B15", "F|0602|clRed|LOG OFF|clWhite|Arial|11|1"},
        {"KEYMAP B", "B16", "F|0110|clLime|TENDER|clBlack|Arial|14|1"},
        {"KEYMAP A", "FONTNAME", "Arial"},
        {"KEYMAP A", "FONTSIZE", "11"},
        {"KEYMAP A", "BOLD", "0"},
        {"KEYMAP A", "A01", "T|0302|clMoneyGreen|RECEIVE AMOUNT|clBlack"},
        {"KEYMAP A", "A02", "T|0303|clMoneyGreen|PAID OUT|clBlack"},
        {"KEYMAP A", "A03", "T|0304|clMoneyGreen|SAFE DROP|clBlack"},
        {"KEYMAP A", "A04", "T|0404|clMoneyGreen|CUSTOMER PAYMENT|clBlack"},
        {"KEYMAP A", "A05", "T|0222|clSkyBlue|DISC -|clBlack"},
        {"KEYMAP A", "A06", "T|0220|clSkyBlue|ITEM PRICE DISC|clBlack"},
        {"KEYMAP A", "A07", "T|0212|clSkyBlue|FREE OF CHARGE|clBlack"},
        {"KEYMAP A", "A08", "T|0225|clSilver|EDIT ITEM|clBlack"},
        {"KEYMAP A", "A09", "T|0226|clSilver|ITEM REMARK|clBlack"},
        {"KEYMAP A", "A10", "T|0201|clSilver|SALESPERSON|clBlack"},
        {"KEYMAP A", "A11", "T|0202|clSilver|SEARCH BY CODE|clBlack"},
        {"KEYMAP A", "A12", "T|0213|clSilver|NON FOUND ITEM|clBlack"},
        {"KEYMAP A", "A13", "T|0701|clSilver|STOCK QTY|clBlack"},
        {"KEYMAP A", "A14", "T|0601|clRed|RE-LOGIN|clWhite"},
        {"KEYMAP A", "A15", "T|0102|clSilver|CHANGE SHIFT|clBlack"},
        {"KEYMAP A", "A16", "T|0103|clSilver|SEARCH BY ORDER|clBlack"},
        {"KEYMAP A", "A17", "T|0215|clSkyBlue|PWP|clBlack"},
        {"KEYMAP A", "A18", "T|0403|clMoneyGreen|CUSTOMER DETAILS|clBlack"},
        {"KEYMAP A", "A19", "T|0402|clMoneyGreen|RESET CUSTOMER|clBlack"},
        {"KEYMAP A", "A20", "T|0405|clMoneyGreen|REDEMPTION|clBlack"},
        {"KEYMAP A", "A21", "T|0229|clSilver|SERIAL NUMBER|clBlack"},
        {"KEYMAP A", "A22", "T|0603|clSilver|CLOCKER|clBlack"},
    };
    // The default file puts the layout back when keymap.ini is deleted.
    TIniFile defaultKeyMap(dir.filePath(QStringLiteral("TS/default_keymap.ini")));
    for (TIniFile *file : {&keyMap, &defaultKeyMap})
        for (const auto &entry : saleKeyEntries)
            Default(*file, QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]), QString::fromLatin1(entry[2]));

    // The function keys a keyboard-only counter uses (the sales screen's
    // everyday functions on F1 to F12, the payment screen's Suspend on F6 and
    // its neighbours), written out so that the shop sees them and every
    // start reads them; the functions not named have no key.
    for (const TKelvFunctionKey &key : KelvFunctionKeys())
        Default(kelv, QString::fromLatin1(key.Section), QString::fromLatin1(key.Caption), QString::number(key.Default));
}

// The receipt and report templates the program carries (or finds in a
// "reports" folder beside it) go to the home's Report folder; a template
// already there is the shop's own and stays.
void CopyReportTemplates(const QString &home) {
    QString from = QStringLiteral(":/reports");
    if (!QDir(from).exists() && QCoreApplication::instance())
        from = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
    if (!QDir(from).exists()) return;
    const QDir source(from);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = QDir(home).filePath(QStringLiteral("Report/") + source.relativeFilePath(file));
        if (QFile::exists(to)) continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(file, to)) throw EPosError(QStringLiteral("Cannot copy the template %1").arg(to));
        // A file copied out of the program is read-only; the shop edits its own.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    }
}

// The empty table the day end's stock file takes its fields from: texts as
// wide as the item master's columns, quantities and amounts with two
// decimals, the closing date a date and the moment of writing a text
// "yyyy-MM-dd hh:mm:ss". A template already there is the shop's own and
// stays.
void WriteStockEodTemplate(const QString &home) {
    const QString file = QDir(home).filePath(QStringLiteral("Data/EODS.DBF"));
    if (QFile::exists(file)) return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The library names what it makes ".dbf"; the file gets its name once whole.
    const QString temp = QDir(home).filePath(QStringLiteral("Data/.EODS.dbf"));
    QFile::remove(temp);
    struct TField {
        const char *name;
        char type;
        int width, decimals;
    };
    static const TField fields[] = {
        {"STORE", 'C', 6, 0},     {"LINKCODE", 'C', 40, 0},  {"PLULINKID", 'C', 56, 0}, {"PLUCODE", 'C', 15, 0},
        {"ALU", 'C', 40, 0},      {"BARCODE", 'C', 40, 0},   {"DESCR", 'C', 40, 0},     {"BRAND", 'C', 6, 0},
        {"CATEGORY", 'C', 6, 0},  {"DEPARTMENT", 'C', 6, 0}, {"GROUPR", 'C', 6, 0},     {"OPENBAL", 'N', 15, 2},
        {"SALES", 'N', 15, 2},    {"SALESFOC", 'N', 15, 2},  {"DELIVERY", 'N', 15, 2},  {"RECEIVE", 'N', 15, 2},
        {"RETURN", 'N', 15, 2},   {"ADJUST", 'N', 15, 2},    {"TRFIN", 'N', 15, 2},     {"TRFOUT", 'N', 15, 2},
        {"BALANCE", 'N', 15, 2},  {"UNITPRICE", 'N', 15, 2}, {"TOTALDISC", 'N', 15, 2}, {"TOTALPRICE", 'N', 15, 2},
        {"CLOSEDATE", 'D', 8, 0}, {"DATETIME", 'C', 19, 0},
    };
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(temp).constData(), "LDID/87");
    bool ok = dbf != nullptr;
    for (const TField &f : fields) ok = ok && DBFAddNativeFieldType(dbf, f.name, f.type, f.width, f.decimals) >= 0;
    if (dbf) DBFClose(dbf);
    if (!ok || !QFile::rename(temp, file)) {
        QFile::remove(temp);
        throw EPosError(QStringLiteral("Cannot write the stock EOD template %1").arg(file));
    }
}

} // namespace

void Make(const QString &home, const std::function<void(const QString &)> &progress) {
    QDir dir(home);
    if (!QDir().mkpath(home)) throw EPosError(QStringLiteral("Cannot create the program folder %1").arg(home));
    const QString mark = dir.filePath(kUnfinishedMark);
    {
        QFile f(mark);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write("The demo shop of this folder is being made; the next start finishes it.\n") < 0 || !f.flush())
            throw EPosError(QStringLiteral("Cannot write in the program folder %1: %2").arg(home, f.errorString()));
    }
    for (const auto &spec : Databases()) {
        const QString path = dir.filePath(spec.fileName);
        if (QFile::exists(path)) continue;
        if (progress) progress(QStringLiteral("Creating database %1").arg(spec.fileName));
        CreateDatabase(path, spec.kind, spec.demoData);
    }
    CopyReportTemplates(home);
    WriteStockEodTemplate(home);
    // Settings last: with them written the home is finished.
    WriteSettings(home);
    if (!QFile::remove(mark) && QFile::exists(mark)) throw EPosError(QStringLiteral("Cannot remove %1").arg(mark));
}

} // namespace DemoHome
