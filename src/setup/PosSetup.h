#pragma once
// The POS setup without its window: the values of every control as one
// model, filled from Kelv.ini, EOSDeclaration.ini and CdSetup.ini, the
// rules that tie one option to another, the checks of the OK and the save.
//
// The save is all or nothing: the tax labels go into the pay-code
// descriptions inside a transaction that stays open while the three
// settings files are written whole beside themselves and put in place; a
// refused check, a database error or a file that cannot be written leaves
// every file byte for byte and the pay codes as they were.
#include "closing/EosDeclaration.h"
#include "devices/MediaCycle.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class TDatabase;
class TIniFile;
class TSysUtil;
struct TSysSettings;
class ISettingsFileSystem;

// Areas of the form that the option rules show or enable besides the
// controls of the keys.
enum class TSetupArea {
    BirReceiptPanel,    // the BIR receipt settings of "BIR Receipt Setup"
    BirShortcutPanel,   // the BIR shortcuts of "Page 1 Setup"
    MultiCurrencyPage,  // "Cambodia Multi Currency Change Setup" offered
    SearchByOrderPanel, // the "Search By Order" shortcut panel
    GavoLivePanel,      // the live-data options under "Enable Gavo Live"
    Currency1Panel,     // code edit and notes of "Currency Code 2"
    Currency2Panel,     // code edit and notes of "Currency Code 3"
};

// The values the form holds, by Kelv.ini section and key. Every key of the
// key table has a value in the form the control shows it:
// - flags and T/F flags (and the box of "EXEMPT ADD-IN TAX FROM SUBTOTAL
//   AMOUNT"): "1" ticked, "0" not;
// - integers, count texts, indexes, colours: the number as text;
// - milliseconds: whole seconds; a time of day: "hh:mm:ss";
// - multi-line texts: the lines joined with CR LF;
// - texts, ports, serial settings, control codes: as typed.
class TPosSetupModel {
public:
    QString Value(const QString &section, const QString &key) const;
    void SetValue(const QString &section, const QString &key, const QString &value);
    bool Ticked(const QString &section, const QString &key) const;
    void SetTicked(const QString &section, const QString &key, bool ticked);

    // A control is enabled unless a rule disabled it.
    bool Enabled(const QString &section, const QString &key) const;
    void SetEnabled(const QString &section, const QString &key, bool enabled);
    bool AreaEnabled(TSetupArea area) const { return !m_disabledAreas.contains(int(area)); }
    void SetAreaEnabled(TSetupArea area, bool enabled);

    // The remark lines of [TAX] ("GST_DESC2_WITH_REMARK_COUNT" and its
    // numbered keys).
    QStringList RemarkLines;
    // The key names of [DRAWER SETTING] (the drawer types offered) and
    // their values, by upper-case name.
    QStringList DrawerTypes;
    QHash<QString, QString> DrawerSettings;

    TEosDeclarationSettings Declaration;
    devices::TSecondDisplaySetup SecondDisplay;

    // The saved content: every value, the remark lines, the declaration
    // and the second display (not which controls are enabled).
    bool SameSettings(const TPosSetupModel &other) const { return Differences(other).isEmpty(); }
    // What differs: "SECTION/KEY" of each value, "remarks", "declaration",
    // "second display".
    QStringList Differences(const TPosSetupModel &other) const;

private:
    static QString Id(const QString &section, const QString &key);
    QHash<QString, QString> m_values;
    QSet<QString> m_disabled;
    QSet<int> m_disabledAreas;
};

// The files of one home the setup loads and saves.
struct TPosSetupFiles {
    QString Home; // the program folder
    QString Kelv, EosDeclaration, CdSetup;
    static TPosSetupFiles Of(const TSysUtil &system);
};

// Written into Kelv.ini with the setup's own keys, in the same save (the
// function keys).
class IKelvContribution {
public:
    virtual ~IKelvContribution() = default;
    virtual void WriteTo(TIniFile &kelv) = 0;
};

// The shifts of MAS_SHIFT on the application database, code and
// description, in code order: the choices of the automatic end of shift.
struct TSetupShift {
    QString Code, Desc;
};
std::vector<TSetupShift> ReadSetupShifts(TDatabase &appDb);

// The messages of CheckPromoTempDb, one per missing working table.
QString PromoTableMissingText(const QString &table);

class TPosSetup {
public:
    // frontPos: the till's front POS database (the pay codes, the promotion
    // engine's working tables); settings: what the running program holds in
    // memory, brought up to date by a save.
    TPosSetup(TDatabase &frontPos, TSysUtil &system, TSysSettings &settings, ISettingsFileSystem &disk);
    TPosSetup(TDatabase &frontPos, TSysUtil &system, TSysSettings &settings, ISettingsFileSystem &disk,
              TPosSetupFiles files);

    const TPosSetupFiles &Files() const { return m_files; }

    // The model as the form opens: every key from the files with the
    // table's defaults and the load rules, the dependent options in line
    // (the sales-discount rule warns of missing working tables here too).
    TPosSetupModel Load();

    // The seven checks of the OK, in order; the first that fails shows its
    // message and gives false. Ticks the first card-number mask section
    // when a card reader is used and no group of the number is masked.
    bool CheckForSave(TPosSetupModel &model) const;

    // Checks, then saves: the pay-code descriptions and the three files as
    // one. False when a check refused; raises EPosError (the files and
    // the pay codes as before) when the save failed. After a save the
    // program's in-memory settings and ports follow the files.
    bool Save(TPosSetupModel &model, std::span<IKelvContribution *const> more = {});

    // ---- option rules (clicked: the user's click; else the creation's
    // run that brings the loaded form in line)
    static void BirRule(TPosSetupModel &m);
    static void MultiCurrencyRule(TPosSetupModel &m);
    static void OrderPurchaseRule(TPosSetupModel &m, bool clicked);
    static void TaxExemptZoneRule(TPosSetupModel &m, bool clicked);
    static void CalculatePwpRule(TPosSetupModel &m, bool clicked);
    // Ticked: the working tables are checked first; a missing one warns,
    // unticks the box and the unticked rule runs instead.
    void NewSalesDiscRule(TPosSetupModel &m);
    static void TotalSavingRule(TPosSetupModel &m);
    static void AutoEodRule(TPosSetupModel &m);
    static void CrmRule(TPosSetupModel &m, int n); // 1 to 4
    static void VoucherMemberRule(TPosSetupModel &m);
    static void BatchAfterEodRule(TPosSetupModel &m);
    void GavoLiveRule(TPosSetupModel &m) const;
    static void CurrencyRule(TPosSetupModel &m);
    static void DrawerTypeRule(TPosSetupModel &m, int drawer); // 1 to 4

    // The promotion engine's working tables missing from the front POS
    // database, each warned of.
    QStringList CheckPromoTempDb();

private:
    void LoadKelv(TPosSetupModel &m);
    QByteArray KelvText(const TPosSetupModel &m, std::span<IKelvContribution *const> more) const;
    void UpdateTaxPayCodeDescriptions(const TPosSetupModel &m);
    void UpdateInMemorySettings(const TPosSetupModel &m);

    TDatabase &m_frontPos;
    TSysUtil &m_system;
    TSysSettings &m_settings;
    ISettingsFileSystem &m_disk;
    TPosSetupFiles m_files;
};
