/*
 * Fills the POS setup's model from three ini files and the running settings, applies the rules
 * that tie options to one another, and writes everything back on OK. Load reads the files first
 * and then runs the rules, some of which depend on their order. Save checks the model, builds each
 * file's text in memory, updates the pay codes and saves the files within one transaction, and
 * last brings the running settings in line. Values are kept as text under a normalised section/key
 * id. What is disabled is kept apart from them, so a disabled option still has a value to save.
 */
#include "setup/PosSetup.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "setup/SettingsFileSave.h"
#include "shell/KelvKeys.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace {

const QString kPsReceipt = QStringLiteral("RECEIPT SETTING");
const QString kPsHardware = QStringLiteral("HARDWARE SETTING");
const QString kPsFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kPsTax = QStringLiteral("TAX");
const QString kPsMail = QStringLiteral("SEND_MAIL");
const QString kPsExemptAddIn = QStringLiteral("EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT");
const QString kPsRemarkCount = QStringLiteral("GST_DESC2_WITH_REMARK_COUNT");
const QString kPsTimeFormat = QStringLiteral("HH:mm:ss");

// A remark count far beyond any memo comes from a garbled file; reading
// that many keys would only hold the form.
constexpr int kPsMostRemarkLines = 1000;

// Tax labels and the pay codes whose descriptions they are.
struct TPsTaxPayCode {
    const char *Key;
    const char *Code;
};
// Key is looked up in the TAX section and Code selects the row of POS_PAYCODE, so the label under
// "TAX 1" becomes the description of pay code TAX1.
const TPsTaxPayCode kPsTaxPayCodes[] = {
    {"TAXABLE AMOUNT 1", "TA1"}, {"TAX 1", "TAX1"},           {"TAX EXEMPT 1", "TEXMT1"},  {"TAXABLE AMOUNT 2", "TA2"},
    {"TAX 2", "TAX2"},           {"TAX EXEMPT 2", "TEXMT2"},  {"TAXABLE AMOUNT 3", "TA3"}, {"TAX 3", "TAX3"},
    {"TAX EXEMPT 3", "TEXMT3"},  {"TAXABLE AMOUNT 4", "TA4"}, {"TAX 4", "TAX4"},           {"TAX EXEMPT 4", "TEXMT4"},
};

// NEW_SALES_DISC stays ticked only while both tables exist; CheckPromoTempDb looks for them.
const char *const kPsPromoTables[] = {"PRCS_SALESDISC", "PRCS_SALESDISCDTL"};

QString PsBool(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// Text that is no number gives the key's default from the key table, not the value the file held
// before.
int PsNumber(const QString &text, const TKelvKey &key) {
    int v = 0;
    if (ParseKelvInteger(text, v)) return v;
    ParseKelvInteger(QString::fromUtf8(key.Default), v);
    return v;
}

bool PsIsRemarkCount(const TKelvKey &k) {
    return kPsTax.compare(QLatin1String(k.Section), Qt::CaseInsensitive) == 0 &&
           kPsRemarkCount.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0;
}

bool PsIsExemptAddIn(const TKelvKey &k) {
    return kPsExemptAddIn.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- model

QString TPosSetupModel::Id(const QString &section, const QString &key) {
    // A listed key takes the key table's spelling, so every spelling that FindKelvKey accepts
    // leads to one id. An unlisted pair is only trimmed and put in capitals: " Foo " and "bar"
    // give "FOO/BAR".
    if (const TKelvKey *k = FindKelvKey(section, key))
        return QString::fromUtf8(k->Section).toUpper() + QLatin1Char('/') + QString::fromUtf8(k->Key).toUpper();
    return section.trimmed().toUpper() + QLatin1Char('/') + key.trimmed().toUpper();
}

QString TPosSetupModel::Value(const QString &section, const QString &key) const {
    // An id that was never set reads as an empty text, which Ticked takes for unticked.
    return m_values.value(Id(section, key));
}

void TPosSetupModel::SetValue(const QString &section, const QString &key, const QString &value) {
    m_values.insert(Id(section, key), value);
}

bool TPosSetupModel::Ticked(const QString &section, const QString &key) const {
    // Only the exact text "1" counts as ticked, which is what SetTicked stores.
    return Value(section, key) == QLatin1String("1");
}

void TPosSetupModel::SetTicked(const QString &section, const QString &key, bool ticked) {
    SetValue(section, key, PsBool(ticked));
}

bool TPosSetupModel::Enabled(const QString &section, const QString &key) const {
    // Only disabled ids are stored, so a key that no rule has touched counts as enabled.
    return !m_disabled.contains(Id(section, key));
}

void TPosSetupModel::SetEnabled(const QString &section, const QString &key, bool enabled) {
    if (enabled)
        m_disabled.remove(Id(section, key));
    else
        m_disabled.insert(Id(section, key));
}

void TPosSetupModel::SetAreaEnabled(TSetupArea area, bool enabled) {
    if (enabled)
        m_disabledAreas.remove(int(area));
    else
        m_disabledAreas.insert(int(area));
}

QStringList TPosSetupModel::Differences(const TPosSetupModel &o) const {
    QStringList out;
    // The ids of both models are gathered, so a key that only one of them holds is seen as well.
    // The contains test below reports it even when its value is empty, which value() alone cannot
    // tell from a missing key.
    QSet<QString> ids(m_values.keyBegin(), m_values.keyEnd());
    for (auto it = o.m_values.keyBegin(); it != o.m_values.keyEnd(); ++it) ids.insert(*it);
    for (const QString &id : ids)
        if (m_values.value(id) != o.m_values.value(id) || m_values.contains(id) != o.m_values.contains(id)) out << id;
    // The set has no fixed order. Sorting makes the list repeatable, and the three parts compared
    // as a whole follow after the sorted ids.
    out.sort();
    if (RemarkLines != o.RemarkLines) out << QStringLiteral("remarks");
    if (!(Declaration == o.Declaration)) out << QStringLiteral("declaration");
    if (!(SecondDisplay == o.SecondDisplay)) out << QStringLiteral("second display");
    return out;
}

TPosSetupFiles TPosSetupFiles::Of(const TSysUtil &system) {
    TPosSetupFiles f;
    f.Home = system.Settings.Paths.AppPath;
    f.Kelv = system.KelvIni;
    f.EosDeclaration = system.EOSDeclarationIni;
    f.CdSetup = QDir(f.Home).filePath(QStringLiteral("CdSetup.ini"));
    return f;
}

// Opens the database when needed and does not close it again. A failed query raises EDatabaseError
// with the alias in its text; a table without rows gives an empty list.
std::vector<TSetupShift> ReadSetupShifts(TDatabase &appDb) {
    if (!appDb.Connected()) appDb.Open();
    QSqlQuery q(appDb.Connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("Select M_CODE, M_DESC from MAS_SHIFT Order by M_CODE")))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(appDb.AliasName(), q.lastError().text()));
    std::vector<TSetupShift> shifts;
    while (q.next()) shifts.push_back({q.value(0).toString(), q.value(1).toString()});
    return shifts;
}

QString PromoTableMissingText(const QString &table) {
    return QStringLiteral("Operation aborted due to ") + table + QStringLiteral(" table not found !!") +
           QStringLiteral("\r\n") + QStringLiteral("Please contact system support");
}

// ---------------------------------------------------------------- setup

TPosSetup::TPosSetup(TDatabase &frontPos, TSysUtil &system, TSysSettings &settings, ISettingsFileSystem &disk)
    : TPosSetup(frontPos, system, settings, disk, TPosSetupFiles::Of(system)) {}

// Database, system, settings and disk are held by reference and must outlive this object; only the
// file names are its own.
TPosSetup::TPosSetup(TDatabase &frontPos, TSysUtil &system, TSysSettings &settings, ISettingsFileSystem &disk,
                     TPosSetupFiles files)
    : m_frontPos(frontPos), m_system(system), m_settings(settings), m_disk(disk), m_files(std::move(files)) {}

// Reads the listed keys as text first, then lets the running settings replace the device options
// and turns the older CRM switch into integration 1. Both later steps change values the loop has
// set, so they must stay behind it.
void TPosSetup::LoadKelv(TPosSetupModel &m) {
    TIniFile ini(m_files.Kelv);
    const TKelvSettings kelv(ini, m_files.Home);
    for (const TKelvKey &k : KelvKeys()) {
        const QString s = QString::fromUtf8(k.Section), key = QString::fromUtf8(k.Key);
        QString v;
        if (PsIsRemarkCount(k)) continue; // the remark lines carry it
        if (PsIsExemptAddIn(k)) {
            // Only exactly 1 ticks the box.
            v = PsBool(kelv.ReadInteger(s, key) == 1);
        } else {
            // This switch and the one in KelvText are a pair: flags travel as 1 or 0, waits in
            // seconds, times as HH:mm:ss. A new kind needs a case in both, or its value is loaded
            // empty or not written.
            switch (k.Kind) {
            case TKelvKind::Flag:
            case TKelvKind::TFFlag: v = PsBool(kelv.ReadFlag(s, key)); break;
            case TKelvKind::Integer:
            case TKelvKind::CountText:
            case TKelvKind::Index:
            case TKelvKind::Colour: v = QString::number(kelv.ReadInteger(s, key)); break;
            case TKelvKind::Milliseconds: v = QString::number(kelv.ReadSeconds(s, key)); break;
            // A default with a blank at its end ("INVOICE#: ") shows whole:
            // saved unchanged, it stays the key's absence.
            case TKelvKind::MultiLine: v = kelv.ReadLines(s, key); break;
            case TKelvKind::TimeOfDay: v = kelv.ReadTime(s, key).toString(kPsTimeFormat); break;
            case TKelvKind::Text:
            case TKelvKind::TrimmedText:
            case TKelvKind::Port:
            case TKelvKind::SerialSetting:
            case TKelvKind::ControlCodes: v = kelv.ReadText(s, key).trimmed(); break;
            }
        }
        m.SetValue(s, key, v);
    }

    // A count of -3 reads no line and one of 5000 stops at 1000. The lines are numbered from 0, so
    // a count of 2 reads the keys ending in COUNT0 and COUNT1.
    const int count = std::clamp(kelv.ReadInteger(kPsTax, kPsRemarkCount), 0, kPsMostRemarkLines);
    m.RemarkLines.clear();
    for (int i = 0; i < count; ++i) m.RemarkLines << ini.ReadString(kPsTax, kPsRemarkCount + QString::number(i), {});

    m.DrawerTypes = ini.ReadSection(QStringLiteral("DRAWER SETTING"));
    m.DrawerSettings.clear();
    // Stored under capitals, as DrawerTypeRule looks them up, so a type written in another case
    // still finds its entry.
    for (const QString &type : m.DrawerTypes)
        m.DrawerSettings.insert(type.toUpper(), ini.ReadString(QStringLiteral("DRAWER SETTING"), type, {}));

    // The devices the running program uses, not what the file says.
    const TSysSettings::TDevices &d = m_settings.Devices;
    m.SetTicked(kPsHardware, QStringLiteral("DirectToPrinter"), d.DirectToPrinter);
    m.SetTicked(kPsHardware, QStringLiteral("Enable Customer Display"), d.EnableCustomerDisplay);
    m.SetTicked(kPsHardware, QStringLiteral("Enable TOV"), d.EnableTOV);
    m.SetTicked(kPsHardware, QStringLiteral("KickDrawer"), d.KickDrawer);
    m.SetTicked(kPsReceipt, QStringLiteral("PRINT LOGO"), m_settings.Receipt.PrintLogo);

    // The older single CRM switch becomes the first CRM integration.
    if (m.Ticked(kPsFrontPos, QStringLiteral("MIRBLE_INTEGRATION")) &&
        !m.Ticked(kPsFrontPos, QStringLiteral("CRM_INTEGRATION_1"))) {
        // Reached only while integration 1 is off, so the name and path of one already in use are
        // not replaced.
        m.SetTicked(kPsFrontPos, QStringLiteral("CRM_INTEGRATION_1"), true);
        m.SetValue(kPsFrontPos, QStringLiteral("CRM_APPS_PATH_1"),
                   QDir(m_files.Home).filePath(QStringLiteral("Mirble/MirbleIntegration.exe")));
        m.SetValue(kPsFrontPos, QStringLiteral("CRM_NAME_1"), QStringLiteral("810 Tollbrook"));
    }
}

TPosSetupModel TPosSetup::Load() {
    TPosSetupModel m;
    LoadKelv(m);
    {
        const TIniFile eos(m_files.EosDeclaration);
        m.Declaration = ReadEosDeclarationSetup(eos);
    }
    {
        const TIniFile cd(m_files.CdSetup);
        m.SecondDisplay = devices::ReadSecondDisplaySetup(cd, m_files.Home);
    }

    // The form opens consistent: the rules that the options' clicks run.
    for (int n = 1; n <= 4; ++n) CrmRule(m, n);
    // Passing false means that nobody clicked: this rule and the next set what is enabled but
    // leave the stored tick of the dependent box alone.
    OrderPurchaseRule(m, false);
    TaxExemptZoneRule(m, false);
    CalculatePwpRule(m, false);
    // Must follow CalculatePwpRule: with NEW_SALES_DISC ticked it overrides what that rule
    // enabled, and otherwise it runs that rule again as a click. It may show warnings about
    // missing tables while the form is still loading.
    NewSalesDiscRule(m);
    AutoEodRule(m);
    GavoLiveRule(m);
    TotalSavingRule(m);
    VoucherMemberRule(m);
    BatchAfterEodRule(m);
    BirRule(m);
    MultiCurrencyRule(m);
    CurrencyRule(m);
    return m;
}

// ---------------------------------------------------------------- rules

void TPosSetup::BirRule(TPosSetupModel &m) {
    // One switch governs two panels, one with receipt options and one with shortcuts, so they are
    // enabled and disabled together.
    const bool on = m.Ticked(kPsFrontPos, QStringLiteral("ENABLE_BIR"));
    m.SetAreaEnabled(TSetupArea::BirReceiptPanel, on);
    m.SetAreaEnabled(TSetupArea::BirShortcutPanel, on);
}

void TPosSetup::MultiCurrencyRule(TPosSetupModel &m) {
    m.SetAreaEnabled(TSetupArea::MultiCurrencyPage,
                     m.Ticked(kPsFrontPos, QStringLiteral("ENABLE_MULTI_CURRENCY_CHANGE")));
}

void TPosSetup::OrderPurchaseRule(TPosSetupModel &m, bool clicked) {
    const bool on = m.Ticked(kPsFrontPos, QStringLiteral("ENABLE_ORDER_PURCHASE"));
    m.SetAreaEnabled(TSetupArea::SearchByOrderPanel, on);
    // A click makes the dependent box follow the switch both ways, on and off. Without a click its
    // loaded tick is kept, even when the box is disabled.
    if (clicked) m.SetTicked(kPsFrontPos, QStringLiteral("ENJOY_CUSTDISC_FOR_ORDER"), on);
    m.SetEnabled(kPsFrontPos, QStringLiteral("ENJOY_CUSTDISC_FOR_ORDER"), on);
}

void TPosSetup::TaxExemptZoneRule(TPosSetupModel &m, bool clicked) {
    const bool on = m.Ticked(kPsReceipt, QStringLiteral("TAX_EXEMPT_ZONE"));
    // Works as in OrderPurchaseRule: the tick follows a click only, the enabled state follows each
    // run.
    if (clicked) m.SetTicked(kPsReceipt, QStringLiteral("HIDE_ITEMIZE_TAXEXEMPT"), on);
    m.SetEnabled(kPsReceipt, QStringLiteral("HIDE_ITEMIZE_TAXEXEMPT"), on);
}

void TPosSetup::CalculatePwpRule(TPosSetupModel &m, bool clicked) {
    // Any value but 1 disables four options. Three of them are unticked as well, so going back to
    // 1 enables them without bringing their ticks back; PROMOTION_PRIORITY_OFFER keeps its value.
    const bool realTime = m.Value(kPsFrontPos, QStringLiteral("CALCULATE_PWP")) == QLatin1String("1");
    m.SetEnabled(kPsFrontPos, QStringLiteral("PROMOTION_PRIORITY_OFFER"), realTime);
    for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "SHOW_PROMOTION_INFO", "CONTINUE_ENJOY_PWP"}) {
        m.SetEnabled(kPsFrontPos, QString::fromLatin1(key), realTime);
        if (!realTime) m.SetTicked(kPsFrontPos, QString::fromLatin1(key), false);
    }
    // NewSalesDiscRule also passes true whenever its own box is off, so this part runs then too,
    // also during Load.
    if (clicked) {
        m.SetTicked(kPsFrontPos, QStringLiteral("CHANG_SP_PWP"), false);
        m.SetEnabled(kPsFrontPos, QStringLiteral("CHANG_SP_PWP"), false);
    }
}

void TPosSetup::NewSalesDiscRule(TPosSetupModel &m) {
    const QString box = QStringLiteral("NEW_SALES_DISC");
    // The database is asked only when the box is ticked. A missing table unticks it, and the
    // second test below then takes the path of a box that is off.
    if (m.Ticked(kPsFrontPos, box) && !CheckPromoTempDb().isEmpty()) m.SetTicked(kPsFrontPos, box, false);
    if (m.Ticked(kPsFrontPos, box)) {
        m.SetEnabled(kPsFrontPos, QStringLiteral("CALCULATE_PWP"), false);
        // These two are unticked as well as disabled, so no tick stays behind where the user
        // cannot reach it. CALCULATE_PWP is only disabled and keeps its value for when the box is
        // cleared again.
        for (const char *key : {"ALLOW_MULTI_PWP_RECEIPT", "CONTINUE_ENJOY_PWP"}) {
            m.SetTicked(kPsFrontPos, QString::fromLatin1(key), false);
            m.SetEnabled(kPsFrontPos, QString::fromLatin1(key), false);
        }
        m.SetEnabled(kPsFrontPos, QStringLiteral("PROMOTION_PRIORITY_OFFER"), false);
        m.SetEnabled(kPsFrontPos, QStringLiteral("SHOW_PROMOTION_INFO"), true);
        m.SetEnabled(kPsFrontPos, QStringLiteral("CHANG_SP_PWP"), true);
    } else {
        m.SetEnabled(kPsFrontPos, QStringLiteral("CALCULATE_PWP"), true);
        CalculatePwpRule(m, true);
    }
}

void TPosSetup::TotalSavingRule(TPosSetupModel &m) {
    m.SetEnabled(kPsReceipt, QStringLiteral("TOTAL SAVING"),
                 m.Ticked(kPsReceipt, QStringLiteral("PRINT TOTAL SAVING ON RECEIPT")));
}

void TPosSetup::AutoEodRule(TPosSetupModel &m) {
    const bool on = m.Ticked(kPsFrontPos, QStringLiteral("AUTO_EOD_AFTER_EOS"));
    for (const char *key :
         {"EOS_SHIFT", "PRINT_EOD_AFTER_EOS", "EOD_CUTOFF_TIME", "CUTOFF_TIME", "CUTOFF_EOD_CROSSDATE"})
        m.SetEnabled(kPsFrontPos, QString::fromLatin1(key), on);
    // Turning the option off clears three ticks, while EOS_SHIFT and CUTOFF_TIME are only disabled
    // and keep their values for the next time it is turned on.
    if (!on)
        for (const char *key : {"PRINT_EOD_AFTER_EOS", "EOD_CUTOFF_TIME", "CUTOFF_EOD_CROSSDATE"})
            m.SetTicked(kPsFrontPos, QString::fromLatin1(key), false);
}

// The number is part of the key names: 2 ties CRM_INTEGRATION_2 to CRM_NAME_2 and CRM_APPS_PATH_2.
// Load runs it for 1 to 4. Name and path keep their text while the integration is off.
void TPosSetup::CrmRule(TPosSetupModel &m, int n) {
    const QString i = QString::number(n);
    const bool on = m.Ticked(kPsFrontPos, QStringLiteral("CRM_INTEGRATION_") + i);
    m.SetEnabled(kPsFrontPos, QStringLiteral("CRM_NAME_") + i, on);
    m.SetEnabled(kPsFrontPos, QStringLiteral("CRM_APPS_PATH_") + i, on);
}

void TPosSetup::VoucherMemberRule(TPosSetupModel &m) {
    m.SetEnabled(kPsFrontPos, QStringLiteral("MIRBLE_POINT"),
                 m.Ticked(kPsFrontPos, QStringLiteral("MIRBLE_VOUCHER_CUSTOMERID")));
}

void TPosSetup::BatchAfterEodRule(TPosSetupModel &m) {
    m.SetEnabled(kPsFrontPos, QStringLiteral("BATCH_LOCATION"),
                 m.Ticked(kPsFrontPos, QStringLiteral("EXECUTE BATCH AFTER EOD")));
}

void TPosSetup::GavoLiveRule(TPosSetupModel &m) const {
    const QString file = QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME");
    // Done whether the switch is on or off, so a file name is already there when the panel becomes
    // enabled. A name of blanks only counts as missing.
    if (m.Value(kPsMail, file).trimmed().isEmpty())
        m.SetValue(kPsMail, file, QDir(m_files.Home).filePath(QStringLiteral("Log/GavoLive")));
    const bool on = m.Ticked(kPsMail, QStringLiteral("ENABLE_GAVO_LIVE"));
    // Turning the switch off unticks what depends on it; the file name stays.
    if (!on)
        for (const char *key : {"GAVO_LIVE_SEND_SALES", "GAVO_LIVE_SEND_CATEGORY", "GAVO_LIVE_SEND_DEPT",
                                "GAVO_LIVE_SEND_SKU", "GAVO_LIVE_SEND_HOURLY", "ENABLE_GAVO_LIVE_LOGFILE"})
            m.SetTicked(kPsMail, QString::fromLatin1(key), false);
    m.SetAreaEnabled(TSetupArea::GavoLivePanel, on);
}

void TPosSetup::CurrencyRule(TPosSetupModel &m) {
    m.SetAreaEnabled(TSetupArea::Currency1Panel, m.Declaration.Currency1.Enabled);
    m.SetAreaEnabled(TSetupArea::Currency2Panel, m.Declaration.Currency2.Enabled);
}

void TPosSetup::DrawerTypeRule(TPosSetupModel &m, int drawer) {
    const QString n = QString::number(drawer);
    const QString type = m.Value(kPsHardware, QStringLiteral("DRAWER") + n + QStringLiteral(" TYPE")).trimmed();
    // Without a type there is no entry to follow, so the compulsory box stays as the user left it.
    if (type.isEmpty()) return;
    // The part before the first comma decides: an entry "1,5" ticks the compulsory box and "0,5"
    // clears it. A type without an entry counts as "0" and clears it too.
    const QString entry = m.DrawerSettings.value(type.toUpper(), QStringLiteral("0"));
    m.SetTicked(kPsHardware, QStringLiteral("COMPULSORY_DRAWER") + n,
                entry.section(QLatin1Char(','), 0, 0).trimmed() == QLatin1String("1"));
}

// Shows one warning for each missing table and goes on, so the user learns of both at once. An
// empty result means that both exist.
QStringList TPosSetup::CheckPromoTempDb() {
    QStringList missing;
    for (const char *table : kPsPromoTables) {
        const QString name = QString::fromLatin1(table);
        if (m_frontPos.TableExists(name)) continue;
        missing << name;
        ui::MessageBox(PromoTableMissingText(name), ui::MsgType::Warning, ui::mbOK);
    }
    return missing;
}

// ---------------------------------------------------------------- OK

bool TPosSetup::CheckForSave(TPosSetupModel &m) const {
    // The checks stop at the first that fails, so one message is shown at a time. Save runs them
    // before it builds or writes anything.
    auto refuse = [](const QString &text, ui::MsgType type) {
        ui::MessageBox(text, type, ui::mbOK);
        return false;
    };
    const bool onLpt = m.Ticked(kPsFrontPos, QStringLiteral("40COL_RECEIPT_ON LPT"));
    const bool width40 = m.Value(kPsReceipt, QStringLiteral("RECEIPT COLUMN")).trimmed() == QLatin1String("40");
    // Printing on LPT ties two other options: the receipt must be 40 columns wide and, by the next
    // check, on-line printing must be off.
    if (onLpt && !width40)
        return refuse(QStringLiteral("Receipt Type Not In 40 Column Format !"), ui::MsgType::Information);
    if (onLpt && m.Ticked(kPsFrontPos, QStringLiteral("ON-LINE PRINTING")))
        return refuse(QStringLiteral("On-Line Printing Not Allow For Printing Receipt On LPT Port !"),
                      ui::MsgType::Information);

    // At least one group of a card number stays masked.
    if ((m.Ticked(kPsHardware, QStringLiteral("USE Magnetic Stripe Reader")) ||
         m.Ticked(kPsHardware, QStringLiteral("USE EDC"))) &&
        !m.Ticked(kPsHardware, QStringLiteral("MSR MASK SECTION 1")) &&
        !m.Ticked(kPsHardware, QStringLiteral("MSR MASK SECTION 4")))
        m.SetTicked(kPsHardware, QStringLiteral("MSR MASK SECTION 1"), true);

    const QString amount = m.Value(kPsFrontPos, QStringLiteral("RECEIVE AMOUNT"));
    // Tested first, so that ParseAmount gets only text that has passed. Zero is accepted, a
    // negative amount is not.
    if (!IsValidAmount(amount)) return false;
    if (ParseAmount(amount) < 0) return refuse(QStringLiteral("Invalid Amount !"), ui::MsgType::Information);

    int feed = 0;
    ParseKelvInteger(m.Value(kPsReceipt, QStringLiteral("FEED LINE")), feed);
    // Comparing with 0 rather than 1 also catches negative numbers: 5 % 2 is 1 and -3 % 2 is -1,
    // so both are refused.
    if (feed % 2 != 0) return refuse(QStringLiteral("Feed Line must in even number !"), ui::MsgType::Error);

    // Both ports must be filled in, whether or not the customer display and the TOV are enabled.
    if (m.Value(kPsHardware, QStringLiteral("Display Port")).trimmed().isEmpty() ||
        m.Value(kPsHardware, QStringLiteral("TOV Port")).trimmed().isEmpty())
        return refuse(QStringLiteral("Invalid Port !"), ui::MsgType::Error);

    // Choosing a counter at startup is accepted only together with the check of the counter's
    // connection.
    if (m.Ticked(kPsFrontPos, QStringLiteral("SELECT COUNTER ON STARTUP")) &&
        !m.Ticked(kPsFrontPos, QStringLiteral("CHECK COUNTER CONNECTION")))
        return refuse(QStringLiteral("Conflict On Counter Selection !"), ui::MsgType::Error);
    return true;
}

QByteArray TPosSetup::KelvText(const TPosSetupModel &m, std::span<IKelvContribution *const> more) const {
    // Starts from the file's present text and writes the model's values into it. With writes held,
    // nothing reaches the disk here; Save gets the finished text and writes it with the other
    // files.
    TIniFile ini(m_files.Kelv);
    ini.HoldWrites();
    TKelvSettings kelv(ini, m_files.Home);
    for (const TKelvKey &k : KelvKeys()) {
        const QString s = QString::fromUtf8(k.Section), key = QString::fromUtf8(k.Key);
        const QString v = m.Value(s, key);
        // The special keys are handled before the switch, and each continues the loop, so the case
        // for their kind does not write them a second time.
        if (PsIsExemptAddIn(k)) {
            kelv.WriteInteger(s, key, ChooseValue(m.Ticked(s, key), 1, 0));
            continue;
        }
        if (PsIsRemarkCount(k)) {
            // Taken from the list itself, not from a model value, so the count agrees with the
            // lines written below.
            kelv.WriteInteger(s, key, int(m.RemarkLines.size()));
            continue;
        }
        switch (k.Kind) {
        case TKelvKind::Flag:
        case TKelvKind::TFFlag: kelv.WriteFlag(s, key, m.Ticked(s, key)); break;
        case TKelvKind::Integer:
        case TKelvKind::CountText:
        case TKelvKind::Index:
        case TKelvKind::Colour: kelv.WriteInteger(s, key, PsNumber(v, k)); break;
        case TKelvKind::Milliseconds: {
            int seconds = 0;
            // The form and WriteSeconds work in seconds but the key's default is in milliseconds,
            // hence the division: a default of 5000 becomes 5.
            if (!ParseKelvInteger(v, seconds)) seconds = PsNumber(QString(), k) / 1000;
            kelv.WriteSeconds(s, key, seconds);
            break;
        }
        case TKelvKind::MultiLine: kelv.WriteLines(s, key, v); break;
        case TKelvKind::TimeOfDay: {
            const QTime t = QTime::fromString(v.trimmed(), kPsTimeFormat);
            // A text that is no time of day, such as "25:00:00", is replaced by the key's default
            // instead of being written.
            kelv.WriteTime(s, key, t.isValid() ? t : QTime::fromString(kelv.DefaultText(s, key), kPsTimeFormat));
            break;
        }
        case TKelvKind::Text:
        case TKelvKind::TrimmedText:
        case TKelvKind::Port:
        case TKelvKind::SerialSetting:
        case TKelvKind::ControlCodes: kelv.WriteText(s, key, v); break;
        }
    }
    // The older CRM switch lives on as CRM integration 1 only.
    kelv.WriteFlag(kPsFrontPos, QStringLiteral("MIRBLE_INTEGRATION"), false);
    // Also after the loop, so the running setting has the last word over the model's tick, just as
    // it had in LoadKelv.
    kelv.WriteFlag(kPsReceipt, QStringLiteral("PRINT LOGO"), m_settings.Receipt.PrintLogo);
    for (int i = 0; i < m.RemarkLines.size(); ++i) {
        // A line is one line; a stray break would end the key's value.
        QString line = m.RemarkLines[i];
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        ini.WriteString(kPsTax, kPsRemarkCount + QString::number(i), line);
    }
    // Contributions write last into the same text, so their keys stand over those written above
    // and reach the disk in the same save. Null entries are passed over.
    for (IKelvContribution *c : more)
        if (c) c->WriteTo(ini);
    return ini.Text();
}

// The label is bound as a parameter, so quotes in it do no harm to the statement. A code without a
// row in POS_PAYCODE changes nothing, and no row is added. Save calls this inside its transaction.
void TPosSetup::UpdateTaxPayCodeDescriptions(const TPosSetupModel &m) {
    for (const TPsTaxPayCode &p : kPsTaxPayCodes)
        m_frontPos.ExecSQL(QStringLiteral("Update POS_PAYCODE set PC_DESC = ? Where PC_CODE = ?"),
                           {m.Value(kPsTax, QString::fromLatin1(p.Key)), QString::fromLatin1(p.Code)});
}

// Copies the options that the running program holds in memory. Save calls it after the commit, so
// a refused or failed save leaves the running settings as they were.
void TPosSetup::UpdateInMemorySettings(const TPosSetupModel &m) {
    TSysSettings::TDevices &d = m_settings.Devices;
    d.DirectToPrinter = m.Ticked(kPsHardware, QStringLiteral("DirectToPrinter"));
    d.KickDrawer = m.Ticked(kPsHardware, QStringLiteral("KickDrawer"));
    d.EnableCustomerDisplay = m.Ticked(kPsHardware, QStringLiteral("Enable Customer Display"));
    d.EnableTOV = m.Ticked(kPsHardware, QStringLiteral("Enable TOV"));
    d.EnableTOVLog = m.Ticked(kPsFrontPos, QStringLiteral("Enable TOV_Log"));
    d.TOVLogFileName = m.Value(kPsFrontPos, QStringLiteral("TOV_Log FileName"));
    d.ClaimPortBeforePrinting = m.Ticked(kPsHardware, QStringLiteral("CLAIM PORT BEFORE PRINTING"));
    TSysSettings::TReceipt &r = m_settings.Receipt;
    r.Receipt80Column = m.Value(kPsReceipt, QStringLiteral("RECEIPT COLUMN")).trimmed() == QLatin1String("80");
    r.Receipt40ColOnLPT = m.Ticked(kPsFrontPos, QStringLiteral("40COL_RECEIPT_ON LPT"));
    int lines = 0;
    ParseKelvInteger(m.Value(kPsReceipt, QStringLiteral("REVERSE LINE")), lines);
    r.ReverseLines = lines;
    // Cleared again so that the reverse count cannot carry over when FEED LINE holds no number.
    lines = 0;
    ParseKelvInteger(m.Value(kPsReceipt, QStringLiteral("FEED LINE")), lines);
    // The field is one byte wide. Without the limits 300 would wrap round to 44; with them it
    // becomes 255, and a negative number becomes 0.
    r.FeedLines = quint8(std::clamp(lines, 0, 255));
}

// False means that a check refused and nothing was written; a failure while writing leaves by an
// exception instead. The model is not const because CheckForSave may tick a mask box in it, which
// has to happen before KelvText reads it.
bool TPosSetup::Save(TPosSetupModel &m, std::span<IKelvContribution *const> more) {
    if (!CheckForSave(m)) return false;

    // Every file's new text is made before anything is written.
    std::vector<TSettingsFileText> files;
    files.push_back({m_files.Kelv, KelvText(m, more)});
    {
        TIniFile eos(m_files.EosDeclaration);
        eos.HoldWrites();
        WriteEosDeclarationSettings(eos, m.Declaration);
        files.push_back({m_files.EosDeclaration, eos.Text()});
    }
    {
        TIniFile cd(m_files.CdSetup);
        cd.HoldWrites();
        devices::WriteSecondDisplaySetup(cd, m.SecondDisplay);
        files.push_back({m_files.CdSetup, cd.Text()});
    }

    // The pay codes change with the files or not at all.
    TTransaction transaction(m_frontPos);
    // The statements run before the files are saved, so an error in them leaves the files
    // untouched. An error in saving the files skips the commit below.
    UpdateTaxPayCodeDescriptions(m);
    TSettingsFileSave(m_disk).Save(files);
    transaction.Commit();

    UpdateInMemorySettings(m);
    // Called last, when the new files are in place and the running settings have been updated.
    m_system.LoadPortSetting();
    return true;
}
