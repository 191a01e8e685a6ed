// The tax engine: tax settings, line tax in four slots and the sale's tax
// totals. Exemption, BIR zero rating, the GST summary and India GST are in
// the other dm_KElv_Tax*.cpp files.
#include "sale/dm_KElv.h"

#include <array>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv_TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QFile>

using namespace taxcalc;

namespace {

const QString kTaxSetting = QStringLiteral("TAX SETTING");

QString N(const char *prefix, int n, const char *suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

bool TaxModeOn() { return TdmFCustomer::TaxMode >= 1 && TdmFCustomer::TaxMode <= 3; }

const QString kTaxError = QStringLiteral("TAX Configuration Error !");

// ---------------------------------------------------------------- Tax.ini check

// The keys of one slot as the file holds them.
struct SlotKeys {
    bool hasDescription = false, hasActive = false, hasStatus = false;
    QString description, active, status;
    bool operator==(const SlotKeys &) const = default;
};
using FileSlots = std::array<SlotKeys, 5>; // slots 1 to 4

// The file's identity, size and times: any write changes one of them.
struct FileStamp {
    bool taken = false, exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtime = 0, ctime = 0; // nanoseconds
    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const QString &path) {
    FileStamp f;
    f.taken = true;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return f;
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.ctime = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return f;
}

FileSlots ReadSlots(const QString &path) {
    const TIniFile ini(path);
    FileSlots file;
    for (int n = 1; n <= 4; ++n) {
        SlotKeys &k = file[size_t(n)];
        auto read = [&](const char *key, bool &has, QString &value) {
            has = ini.ValueExists(kTaxSetting, N("TAX", n, key));
            value = ini.ReadString(kTaxSetting, N("TAX", n, key), QString());
        };
        read(" DESCRIPTION", k.hasDescription, k.description);
        read(" ACTIVE", k.hasActive, k.active);
        read(" STATUS", k.hasStatus, k.status);
    }
    return file;
}

// What is known of the file beyond its text: whether the last rebuild of
// this run made it (and what it wrote), or did not finish.
enum class Origin { Unknown, Rebuilt, RebuildFailed };

struct TaxIniState {
    QString path;
    FileStamp stamp;
    FileSlots read;
    Origin origin = Origin::Unknown;
    FileSlots written;
};

TaxIniState &State(const QString &path) {
    static TaxIniState state;
    if (state.path != path) {
        state = TaxIniState{};
        state.path = path;
    }
    return state;
}

// Reads the file again when it changed since the last check.
void Refresh(TaxIniState &s) {
    const FileStamp now = StampOf(s.path);
    if (now == s.stamp) return;
    s.stamp = now;
    s.read = ReadSlots(s.path);
}

// A value fit for a message: control characters shown as "?", long ones cut.
QString Shown(const QString &value) {
    QString v = value.left(24);
    for (QChar &c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    return QLatin1Char('"') + v + (value.size() > 24 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

std::optional<bool> ActiveValue(const QString &v) {
    static const QStringList on = {QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("TRUE")};
    static const QStringList off = {QStringLiteral("0"), QStringLiteral("F"), QStringLiteral("FALSE")};
    if (on.contains(v, Qt::CaseInsensitive)) return true;
    if (off.contains(v, Qt::CaseInsensitive)) return false;
    return std::nullopt;
}

// A master status as the tax engine reads it: the mode digit, one of the
// rounding codes, the method, six digits of rate and the basis. Anything
// after position 12 is not read, but may not be control characters.
bool ValidStatus(const QString &st) {
    if (st.size() < 12) return false;
    for (int i = 0; i < 12; ++i)
        if (st.at(i) < QLatin1Char('0') || st.at(i) > QLatin1Char('9')) return false;
    for (qsizetype i = 12; i < st.size(); ++i)
        if (st.at(i).unicode() < 0x20 || st.at(i).unicode() == 0x7F) return false;
    static const QStringList codes = {QStringLiteral("000"), QStringLiteral("004"), QStringLiteral("500"),
                                      QStringLiteral("504"), QStringLiteral("900"), QStringLiteral("904")};
    const QChar mode = st.at(0), method = st.at(4), basis = st.at(11);
    return mode >= QLatin1Char('1') && mode <= QLatin1Char('3') && codes.contains(st.mid(1, 3)) &&
           method >= QLatin1Char('2') && method <= QLatin1Char('4') && basis <= QLatin1Char('3');
}

// Why the tax engine cannot use slot n as the file holds it; empty when it
// can. A slot without any of its keys is one the master does not have.
QString SlotProblem(int n, const SlotKeys &k) {
    if (!k.hasActive && !k.hasStatus && !k.hasDescription) return QString();
    if (!k.hasActive) return N("TAX", n, " ACTIVE is missing");
    if (!k.hasStatus) return N("TAX", n, " STATUS is missing");
    const std::optional<bool> active = ActiveValue(k.active);
    if (!active) return N("TAX", n, " ACTIVE ") + Shown(k.active) + QStringLiteral(" is not 1 or 0");
    if (*active && !ValidStatus(k.status))
        return N("TAX", n, " STATUS ") + Shown(k.status) + QStringLiteral(" is not a tax status");
    return QString();
}

// Why the file as a whole is not to be trusted; empty when it is. Values
// the last rebuild wrote are the master's own: they are not made again.
QString FileProblem(const TaxIniState &s) {
    if (s.origin == Origin::RebuildFailed) return QStringLiteral("Tax.ini was not made whole from the tax master");
    if (s.origin == Origin::Rebuilt && s.read == s.written) return QString();
    for (int n = 1; n <= 4; ++n) {
        const QString p = SlotProblem(n, s.read[size_t(n)]);
        if (!p.isEmpty()) return p;
    }
    if (s.origin == Origin::Rebuilt) {
        for (int n = 1; n <= 4; ++n) {
            const SlotKeys &now = s.read[size_t(n)], &made = s.written[size_t(n)];
            if (now == made) continue;
            if (!now.hasDescription && !now.hasActive && !now.hasStatus) return N("TAX", n, " is missing");
            const char *key = now.hasDescription != made.hasDescription || now.description != made.description
                                  ? " DESCRIPTION"
                              : now.hasActive != made.hasActive || now.active != made.active ? " ACTIVE"
                                                                                             : " STATUS";
            return N("TAX", n, key) + QStringLiteral(" is not as made from the tax master");
        }
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- settings

void TdmKELV::RebuildTaxIni() {
    TdmFCustomer::TaxMode = 0;
    if (!SysUtil) throw EPosError(QStringLiteral("The system object is not running"));
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    // Until the rebuild ends the file is not the master's: the tax engine
    // uses none of it.
    TaxIniState &state = State(SysUtil->TaxIni);
    state.origin = Origin::RebuildFailed;
    // Deleted first, so a slot taken off the master leaves no keys behind.
    QFile::remove(SysUtil->TaxIni);
    TTable &tax = dmFCustomer->tblTax;
    tax.Close();
    tax.Open();
    tax.ApplyFilter();
    struct CloseAtEnd {
        TTable &t;
        ~CloseAtEnd() {
            try {
                t.Close();
            } catch (const std::exception &) {
                // Closing only drops the rows read.
            }
        }
    } closeAtEnd{tax};
    TIniFile ini(SysUtil->TaxIni);
    int reference = -1;
    for (tax.First(); !tax.Eof(); tax.Next()) {
        const QString code = tax.FieldByName(QStringLiteral("M_CODE"))->AsString().trimmed().toUpper();
        const QString status = tax.FieldByName(QStringLiteral("M_STATUS"))->AsString();
        const bool active = tax.FieldByName(QStringLiteral("M_ACTIVE"))->AsString().trimmed() == QLatin1String("T");
        for (int n = 1; n <= 4; ++n) {
            if (code != N("TAX", n)) continue;
            ini.WriteString(kTaxSetting, N("TAX", n, " DESCRIPTION"),
                            tax.FieldByName(QStringLiteral("M_DESC"))->AsString());
            ini.WriteBool(kTaxSetting, N("TAX", n, " ACTIVE"), active);
            ini.WriteString(kTaxSetting, N("TAX", n, " STATUS"), status);
        }
        if (!active) continue;
        const int digit = status.isEmpty() ? -1 : DigitAt(status, 1);
        if (digit < 0)
            throw EConvertError(QStringLiteral("TAX Configuration Error !") + QLatin1Char('\n') +
                                QStringLiteral("'%1' is not a valid tax mode of %2").arg(status.left(1), code));
        if (reference < 0) {
            reference = digit;
        } else if (digit != reference) {
            TdmFCustomer::TaxMode = 0;
            ui::MessageBox(QStringLiteral("TAX Configuration Error !") + QLatin1Char('\n') +
                               QStringLiteral("Please Contact Your Program Vendor !"),
                           ui::MsgType::Error, ui::mbOK);
        }
        TdmFCustomer::TaxMode = digit;
    }
    state.stamp = StampOf(state.path);
    state.read = ReadSlots(state.path);
    state.written = state.read;
    state.origin = Origin::Rebuilt;
}

std::optional<TdmKELV::TTaxSlotSetting> TdmKELV::CheckedTaxSlot(int n) {
    if (!SysUtil || n < 1 || n > 4) return TTaxSlotSetting{};
    TaxIniState &s = State(SysUtil->TaxIni);
    Refresh(s);
    const QString problem = FileProblem(s);
    if (!problem.isEmpty()) {
        ui::ShowError(kTaxError + QLatin1Char('\n') + problem + QLatin1Char('\n') +
                      QStringLiteral("Tax.ini is made again from the tax master."));
        QString failure;
        try {
            RebuildTaxIni();
        } catch (const EAbort &) {
            throw;
        } catch (const EPosError &e) {
            failure = e.Message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        if (!failure.isEmpty()) {
            if (!failure.startsWith(kTaxError)) failure = kTaxError + QLatin1Char('\n') + failure;
            ui::ShowError(failure + QLatin1Char('\n') + QStringLiteral("Please Contact Your Program Vendor !"));
            return std::nullopt;
        }
        Refresh(s);
    }
    const SlotKeys &k = s.read[size_t(n)];
    const QString own = SlotProblem(n, k);
    if (!own.isEmpty()) {
        ui::ShowError(kTaxError + QLatin1Char('\n') + own + QLatin1Char('\n') +
                      QStringLiteral("Please Contact Your Program Vendor !"));
        return std::nullopt;
    }
    return TTaxSlotSetting{ActiveValue(k.active).value_or(false), k.status};
}

QString TdmKELV::ReadTaxIni(const QString &section, const QString &key) {
    if (!SysUtil) return QString();
    // Read at every line posted: the file is kept and read again from disk
    // only when it changes.
    static std::unique_ptr<TIniFile> kept;
    if (!kept || kept->FileName() != SysUtil->TaxIni) kept = std::make_unique<TIniFile>(SysUtil->TaxIni);
    return kept->ReadString(section, key, QString());
}

QString TdmKELV::HeaderTaxStatus(const QString &masterStatus, const QString &exemptAddIn) {
    const QString m = masterStatus.leftJustified(12, QLatin1Char('0'));
    const QString addIn = exemptAddIn.isEmpty() ? QStringLiteral("0") : exemptAddIn.left(1);
    return m.left(5) + m.mid(11, 1) + addIn + QStringLiteral("000");
}

Currency TdmKELV::MasterTaxRate(const QString &masterStatus) {
    const QString digits = masterStatus.mid(5, 6);
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok || digits.size() != 6) return Currency();
    // Ten-thousandths of a percent are the raw fixed-point form of the rate.
    return Currency::FromRaw(v);
}

// ---------------------------------------------------------------- line tax

Currency TdmKELV::LineTaxableByBasis(int slot, const QString &status, bool birEdit) {
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    TField *taxable = l(N("SDTL_TAXABLEAMT", slot));
    const int basis = StatusNumber(status, 6, 1);
    const Currency gross = Currency::FromDouble(l(QStringLiteral("SDTL_QTY"))->AsFloat()) *
                           l(QStringLiteral("SDTL_SELLPRICE"))->AsCurrency();
    const Currency net = l(QStringLiteral("SDTL_NETPRICE"))->AsCurrency();
    const Currency share = l(QStringLiteral("SDTL_DISCSUBTOTAL"))->AsCurrency();
    if (birEdit && (basis == 1 || basis == 3)) return gross;
    switch (basis) {
    case 0: return gross;
    case 1: return net;
    case 2: return gross - share;
    case 3: return net - share;
    default: return taxable->AsCurrency();
    }
}

void TdmKELV::CalcLineTax() {
    if (!TaxModeOn()) return;
    const TDataSetState state = TblSalesDtl.State();
    const bool inserting = state == TDataSetState::dsInsert;
    if (!inserting && state != TDataSetState::dsEdit) return;
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    const bool zeroRated = !inserting && FlagIsOn(l(QStringLiteral("SDTL_TAX1STATUS"))->AsString(), 10, 10);
    bool computed = false;
    for (int n = 1; n <= 4; ++n) {
        TField *statusField = l(N("SDTL_TAX", n, "STATUS"));
        QString status = Status10(statusField->AsString());
        if (status.at(6) != QLatin1Char('1')) continue;
        // A slot whose setting cannot be read takes the line back rather
        // than leaving its tax out.
        const std::optional<TTaxSlotSetting> slot = CheckedTaxSlot(n);
        if (!slot) AbortLinePost();
        if (!slot->active) continue;
        const bool exempted = status.at(7) == QLatin1Char('1');
        if (inserting) {
            status = Status10(h(N("SALES_TAX", n, "STATUS"))->AsString()).left(6) + status.mid(6, 4);
            statusField->SetAsString(status);
            if (!Settings.EnableIndiaGst)
                l(N("SDTL_TAX", n, "PCN"))->SetAsCurrency(h(N("SALES_TAX", n, "PCN"))->AsCurrency());
            // A line posted again after its exemption keeps the slot exempted.
            l(N("SDTL_TAXABLEAMT", n))->SetAsCurrency(exempted ? Currency() : LineTaxableByBasis(n, status, false));
            computed = true;
        } else {
            if (exempted || zeroRated) continue;
            l(N("SDTL_TAXABLEAMT", n))->SetAsCurrency(LineTaxableByBasis(n, status, Settings.EnableBir && n == 3));
        }
    }
    if (inserting && computed) ReapplyTaxExempt(0, 0);
    // Tax on tax is taken last, from every slot's final status and taxable
    // amount: a slot's status is only complete once its own turn came, and
    // an exemption or zero rating must take the tax on tax with it.
    for (int n = 1; n <= 4; ++n) LineTaxOnTax(n);
}

void TdmKELV::LineTaxOnTax(int slot) {
    const int mode = TdmFCustomer::TaxMode;
    if (mode != 2 && mode != 3) return;
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    QString st[5];
    for (int k = 1; k <= 4; ++k) st[k] = Status10(l(N("SDTL_TAX", k, "STATUS"))->AsString());
    auto m5 = [&](int k) { return StatusMethod(st[k]); };
    auto f7 = [&](int k) { return st[k].at(6) == QLatin1Char('1'); };
    auto tax = [&](int k) {
        const Currency rate = Settings.EnableIndiaGst ? l(N("SDTL_TAX", k, "PCN"))->AsCurrency()
                                                      : tblSales.FieldByName(N("SALES_TAX", k, "PCN"))->AsCurrency();
        return PercentOf(l(N("SDTL_TAXABLEAMT", k))->AsCurrency(), rate);
    };
    // R rounds the mode-2 cases and mode 3's slot 2; R3 mode 3's slot 1.
    auto round = [](int code, TFine t, bool r3) -> Currency {
        switch (code) {
        case 0: return r3 ? MT(t) : T2(t);
        case 4: return U5(T2(t));
        case 500: return r3 ? MN(t) : H2(t);
        case 504: return U5(H2(t));
        case 900: return r3 ? MU(t) : C(t);
        case 904: return U5(H2(t));
        default: return Currency(); // no rule: no tax on tax
        }
    };
    const char *field = nullptr;
    bool holds = false;
    int codeSlot = 1, taxSlot = 1;
    bool r3 = false;
    if (mode == 2) {
        switch (slot) {
        case 1:
            field = "SDTL_TAXONTAX1";
            holds = m5(1) == 4 && f7(1) && f7(2) && m5(2) == 4;
            break;
        case 3:
            field = "SDTL_TAXONTAX2";
            holds = f7(1) && f7(3) && m5(1) == 4 && m5(3) == 4;
            break;
        case 4:
            field = "SDTL_TAXONTAX3";
            holds = f7(1) && f7(4) && m5(1) == 4 && m5(4) == 4;
            break;
        default: return;
        }
    } else {
        switch (slot) {
        case 1:
            field = "SDTL_TAXONTAX1";
            holds = m5(1) == 4 && f7(1) && f7(3) && m5(3) == 2;
            r3 = true;
            break;
        case 2:
            field = "SDTL_TAXONTAX2";
            holds = m5(2) == 4 && f7(2) && f7(3) && m5(3) == 2;
            codeSlot = taxSlot = 2;
            break;
        default: return;
        }
    }
    // A condition that no longer holds takes the tax on tax off the line,
    // rather than leaving the value of an earlier posting.
    l(QString::fromLatin1(field))
        ->SetAsCurrency(holds ? round(StatusCode(st[codeSlot]), tax(taxSlot), r3) : Currency());
}

// ---------------------------------------------------------------- line sums

void TdmKELV::SumLineTaxes() {
    if (!tblSales.Active() || (tblSales.State() == TDataSetState::dsBrowse && tblSales.IsEmpty())) return;
    Currency taxable[4], exempt[4], exemptTot[4], taxOnTax[3], gst[4];
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    TDisabledControls quiet(TblSalesDtl, true);
    // The fields are looked up once; a sale may have hundreds of lines.
    TField *fTaxable[4], *fExempt[4], *fExemptTot[4], *fTaxOnTax[3];
    for (int n = 1; n <= 4; ++n) {
        fTaxable[n - 1] = l(N("SDTL_TAXABLEAMT", n));
        fExempt[n - 1] = l(N("SDTL_TAXEXEMPT", n));
        fExemptTot[n - 1] = l(N("SDTL_TAXEXEMPT", n, "TOT"));
    }
    for (int n = 1; n <= 3; ++n) fTaxOnTax[n - 1] = l(N("SDTL_TAXONTAX", n));
    for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
        for (int n = 0; n < 4; ++n) {
            taxable[n] += fTaxable[n]->AsCurrency();
            exempt[n] += fExempt[n]->AsCurrency();
            exemptTot[n] += fExemptTot[n]->AsCurrency();
        }
        for (int n = 0; n < 3; ++n) taxOnTax[n] += fTaxOnTax[n]->AsCurrency();
        if (Settings.EnableIndiaGst) {
            Currency line[4];
            LineIndiaGst(TblSalesDtl, line);
            for (int n = 0; n < 4; ++n) gst[n] += line[n];
        }
    }
    PutHeaderInEdit();
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    for (int n = 1; n <= 4; ++n) {
        h(N("SALES_TAXABLEAMT", n))->SetAsCurrency(taxable[n - 1]);
        h(N("SALES_TAXABLE", n, "CTOT"))->SetAsCurrency(taxable[n - 1]);
        h(N("SALES_TAXEXEMPT", n))->SetAsCurrency(exempt[n - 1]);
        h(N("SALES_TAXEXEMPT", n, "TOT"))->SetAsCurrency(exemptTot[n - 1]);
        if (Settings.EnableIndiaGst) h(N("SALES_TAX", n))->SetAsCurrency(gst[n - 1]);
    }
    for (int n = 1; n <= 3; ++n) h(N("SALES_TAXONTAX", n))->SetAsCurrency(taxOnTax[n - 1]);
}

// ---------------------------------------------------------------- sale tax totals

Currency TdmKELV::ExclusiveTaxSum(int slotSet) {
    QList<int> set;
    switch (slotSet) {
    case 1:
    case 2:
    case 3:
    case 4: set = {slotSet}; break;
    case 12: set = {1, 2}; break;
    case 13: set = {1, 3}; break;
    case 14: set = {1, 4}; break;
    case 23: set = {2, 3}; break;
    case 123: set = {1, 2, 3}; break;
    default: return Currency();
    }
    Currency sum;
    for (int k : set)
        if (IsExclusiveMethod(StatusMethod(tblSales.FieldByName(N("SALES_TAX", k, "STATUS"))->AsString())))
            sum += tblSales.FieldByName(N("SALES_TAX", k))->AsCurrency();
    return sum;
}

void TdmKELV::TaxOnTaxTaxable() {
    const int mode = TdmFCustomer::TaxMode;
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    auto m = [&](int k) { return StatusMethod(h(N("SALES_TAX", k, "STATUS"))->AsString()); };
    auto c = [&](int k) { return h(N("SALES_TAXABLE", k, "CTOT"))->AsCurrency(); };
    auto tot = [&](int k) { return h(N("SALES_TAXONTAX", k))->AsCurrency(); };
    if (mode == 2) {
        for (int k = 2; k <= 4; ++k)
            if (m(1) == 4 && m(k) == 4) h(N("SALES_TAXABLEAMT", k))->SetAsCurrency(H2(c(k) + tot(k - 1)));
    } else if (mode == 3 && m(3) == 2) {
        const bool on1 = m(1) == 4, on2 = m(2) == 4;
        if (on1 && !on2)
            h(QStringLiteral("SALES_TAXABLEAMT3"))->SetAsCurrency(H2(c(3) + tot(1)));
        else if (!on1 && on2)
            h(QStringLiteral("SALES_TAXABLEAMT3"))->SetAsCurrency(H2(c(3) + tot(2)));
        else if (on1 && on2)
            h(QStringLiteral("SALES_TAXABLEAMT3"))->SetAsCurrency(H2(c(3) + tot(1) + tot(2)));
    }
}

void TdmKELV::CalcSaleTax() {
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return;
    if (!tblSales.Active() || (tblSales.State() == TDataSetState::dsBrowse && tblSales.IsEmpty())) return;
    PutHeaderInEdit();
    const bool india = Settings.EnableIndiaGst;
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    auto tax = [&](int n) { return h(N("SALES_TAX", n)); };
    auto taxable = [&](int n) { return h(N("SALES_TAXABLEAMT", n)); };
    auto rate = [&](int n) { return h(N("SALES_TAX", n, "PCN"))->AsCurrency(); };
    auto c = [&](int n) { return h(N("SALES_TAXABLE", n, "CTOT"))->AsCurrency(); };
    auto status = [&](int n) { return h(N("SALES_TAX", n, "STATUS"))->AsString(); };
    // The exclusive taxes the sale adds on top. In India GST mode slot 3
    // (IGST) stands in for slots 1 and 2 (SGST and CGST) of an inter-state
    // sale, so it is never added on top of them.
    auto x = [&](std::initializer_list<int> taxSlots) {
        Currency sum;
        for (int k : taxSlots)
            if (!(india && k == 3) && IsExclusiveMethod(StatusMethod(status(k)))) sum += tax(k)->AsCurrency();
        return sum;
    };
    TField *taxAmt = h(QStringLiteral("SALES_TAXAMT"));
    // A total left from an earlier calculation must not survive when no slot
    // is processed any more.
    taxAmt->SetAsCurrency(Currency());

    const int slotCount = mode == 2 ? 4 : 3;
    for (int n = 1; n <= slotCount; ++n) {
        const Currency gate = india ? tax(n)->AsCurrency() : rate(n);
        const QString st = status(n);
        const int code = StatusCode(st);
        const int method = StatusMethod(st);
        if (gate == Currency() || !IsKnownCode(code)) {
            // A slot without a rate carries no tax; its old tax must not be
            // summed into the sale's total.
            if (!india) tax(n)->SetAsCurrency(Currency());
            continue;
        }
        const Currency base = InclusiveBase(c(n), rate(n));
        const Currency contained = c(n) - base;
        if (mode == 1 || mode == 3) {
            auto r = [&](TFine v) -> Currency {
                switch (code) {
                case 0: return T2(v);
                case 4: return MT(v);
                case 500: return H2(v);
                case 504: return MN(v);
                case 900: return C(v);
                default: return MU(v);
                }
            };
            auto q = [&](Currency v) -> Currency {
                switch (code) {
                case 4: return MT(v);
                case 504: return MN(v);
                case 904: return MU(v);
                default: return H2(v);
                }
            };
            const Currency before = n == 1 ? Currency() : n == 2 ? x({1}) : x({1, 2});
            if (IsExclusiveMethod(method)) {
                if (n >= 2) TaxOnTaxTaxable();
                if (!india) tax(n)->SetAsCurrency(r(PercentOf(taxable(n)->AsCurrency(), rate(n))));
                const Currency own = india && n == 3 ? Currency() : tax(n)->AsCurrency();
                taxAmt->SetAsCurrency(q(before + own));
            } else if (method == 3) {
                if (!india) {
                    tax(n)->SetAsCurrency(r(Fine(contained)));
                    taxable(n)->SetAsCurrency(q(c(n) - tax(n)->AsCurrency()));
                } else if (n <= 2) {
                    taxable(n)->SetAsCurrency(q(c(n) - (tax(1)->AsCurrency() + tax(2)->AsCurrency())));
                } else {
                    taxable(n)->SetAsCurrency(q(c(n) - tax(n)->AsCurrency()));
                }
                taxAmt->SetAsCurrency(n == 1 ? Currency() : q(before));
            }
            continue;
        }

        // Mode 2: four slots; slot 1 rounds "H" to the amount decimals.
        auto hh = [&](TFine v) { return n == 1 ? Hd(v) : H2(v); };
        auto exclusiveTax = [&](TFine v) -> Currency {
            switch (code) {
            case 0: return T2(v);
            case 4: return U5(T2(v));
            case 500: return hh(v);
            case 504: return U5(hh(v));
            case 900: return C(v);
            default: return U5(hh(v));
            }
        };
        const TFine cb = Fine(contained);
        auto inclusiveTax = [&]() -> Currency {
            switch (code) {
            case 0: return T2(cb);
            case 4: return U5(T2(cb));
            case 500: return hh(cb);
            case 504: return U5(hh(cb));
            case 900: return C(cb);
            default: return U5(C(cb));
            }
        };
        // The part of the inclusive tax taken off the taxable amount.
        auto part = [&](Currency slotTax) -> Currency {
            switch (code) {
            case 4: return T2(cb);
            case 504: return hh(cb);
            case 904: return C(cb);
            default: return slotTax;
            }
        };
        if (IsExclusiveMethod(method)) {
            if (n >= 2) TaxOnTaxTaxable();
            if (!india) tax(n)->SetAsCurrency(exclusiveTax(PercentOf(taxable(n)->AsCurrency(), rate(n))));
            switch (n) {
            case 1: taxAmt->SetAsCurrency(code == 500 ? H2(tax(1)->AsCurrency()) : Hd(tax(1)->AsCurrency())); break;
            case 2: taxAmt->SetAsCurrency(H2(x({1}) + tax(2)->AsCurrency())); break;
            case 3: taxAmt->SetAsCurrency(H2(x({1, 2}) + (india ? Currency() : tax(3)->AsCurrency()))); break;
            default: taxAmt->SetAsCurrency(H2(x({1, 2, 3}) + tax(4)->AsCurrency())); break;
            }
        } else if (method == 3) {
            if (!india) tax(n)->SetAsCurrency(inclusiveTax());
            const Currency gstPair = tax(1)->AsCurrency() + tax(2)->AsCurrency();
            switch (n) {
            case 1: {
                const Currency off = india ? gstPair : part(tax(1)->AsCurrency());
                taxable(1)->SetAsCurrency(code == 504 ? H2(c(1) - off) : Hd(c(1) - off));
                taxAmt->SetAsCurrency(Currency());
                break;
            }
            case 2:
                taxable(2)->SetAsCurrency(H2(c(2) - (india ? gstPair : part(tax(2)->AsCurrency()))));
                taxAmt->SetAsCurrency(H2(x({1})));
                break;
            default:
                taxable(n)->SetAsCurrency(H2(c(n) - part(tax(n)->AsCurrency())));
                taxAmt->SetAsCurrency(H2(n == 3 ? x({1, 2}) : x({1, 2, 3})));
                break;
            }
        }
    }
}
