// The tax engine: line tax in four slots and the sale's tax totals. The
// tax settings (Tax.ini) are sale/tax/TaxIni.h; exemption, BIR zero rating,
// the GST summary and India GST are in the other dm_KElv_Tax*.cpp files.
#include "sale/dm_KElv.h"

#include "promotions/dm_FCustomer.h"
#include "sale/tax/TaxIni.h"
#include "sale/tax/TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

using namespace taxcalc;

namespace {

// Field names are built from a slot number: N("SDTL_TAX", 2, "STATUS") gives SDTL_TAX2STATUS, and
// without a suffix N("SALES_TAX", 2) gives SALES_TAX2.
QString N(const char *prefix, int n, const char *suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

bool TaxModeOn() { return TdmFCustomer::TaxMode >= 1 && TdmFCustomer::TaxMode <= 3; }

} // namespace

// ---------------------------------------------------------------- settings

void TdmKELV::RebuildTaxIni() { TTaxIni::Rebuild(); }

// An unreadable setting stays an empty optional instead of becoming an inactive slot, because
// CalcLineTax treats the two differently: it aborts the post for the first and skips the slot for
// the second.
std::optional<TdmKELV::TTaxSlotSetting> TdmKELV::CheckedTaxSlot(int n) {
    const std::optional<TTaxIni::TSlot> slot = TTaxIni::CheckedSlot(n);
    if (!slot) return std::nullopt;
    return TTaxSlotSetting{slot->active, slot->status};
}

QString TdmKELV::ReadTaxIni(const QString &section, const QString &key) { return TTaxIni::Read(section, key); }

QString TdmKELV::HeaderTaxStatus(const QString &masterStatus, const QString &exemptAddIn) {
    return TTaxIni::HeaderStatus(masterStatus, exemptAddIn);
}

Currency TdmKELV::MasterTaxRate(const QString &masterStatus) { return TTaxIni::MasterRate(masterStatus); }

// ---------------------------------------------------------------- line tax

Currency TdmKELV::LineTaxableByBasis(int slot, const QString &status, bool birEdit) {
    // The sixth status character picks the amount the slot is taxed on. With quantity 2 at 5.00, a
    // net price of 9.00 and a subtotal discount share of 0.50, basis 0 gives 10.00, basis 1 gives
    // 9.00, basis 2 gives 9.50 and basis 3 gives 8.50.
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    TField *taxable = l(N("SDTL_TAXABLEAMT", slot));
    const int basis = StatusNumber(status, 6, 1);
    const Currency gross = Currency::FromDouble(l(QStringLiteral("SDTL_QTY"))->AsFloat()) *
                           l(QStringLiteral("SDTL_SELLPRICE"))->AsCurrency();
    const Currency net = l(QStringLiteral("SDTL_NETPRICE"))->AsCurrency();
    const Currency share = l(QStringLiteral("SDTL_DISCSUBTOTAL"))->AsCurrency();
    // With birEdit set, the bases that start from the net price go back to the gross amount, so
    // bases 1 and 3 both give 10.00 in the example above. Bases 0 and 2 start from gross already
    // and are left to the switch.
    if (birEdit && (basis == 1 || basis == 3)) return gross;
    switch (basis) {
    case 0: return gross;
    case 1: return net;
    case 2: return gross - share;
    case 3: return net - share;
    // An unknown basis hands back the amount the slot already has, so storing the result changes
    // nothing.
    default: return taxable->AsCurrency();
    }
}

void TdmKELV::CalcLineTax() {
    // Runs while the line is still open for insert or edit, since it writes into the current
    // record and neither opens nor posts it. In any other state, or outside tax modes 1 to 3, the
    // line is left untouched.
    if (!TaxModeOn()) return;
    const TDataSetState state = TblSalesDtl.State();
    const bool inserting = state == TDataSetState::dsInsert;
    if (!inserting && state != TDataSetState::dsEdit) return;
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    auto h = [this](const QString &f) { return tblSales.FieldByName(f); };
    // Flag 10 is set by ApplyBirZeroRate. It counts only on an edit; an inserted line has its
    // taxable amounts worked out afresh whatever the flag says.
    const bool zeroRated = !inserting && FlagIsOn(l(QStringLiteral("SDTL_TAX1STATUS"))->AsString(), 10, 10);
    bool computed = false;
    for (int n = 1; n <= 4; ++n) {
        TField *statusField = l(N("SDTL_TAX", n, "STATUS"));
        QString status = Status10(statusField->AsString());
        // The seventh character says whether the line carries this slot at all. Without it, the
        // slot's status, rate and taxable amount stay as they are.
        if (status.at(6) != QLatin1Char('1')) continue;
        // A slot whose setting cannot be read takes the line back rather
        // than leaving its tax out.
        const std::optional<TTaxSlotSetting> slot = CheckedTaxSlot(n);
        // The dereference below relies on AbortLinePost not returning.
        if (!slot) AbortLinePost();
        if (!slot->active) continue;
        const bool exempted = status.at(7) == QLatin1Char('1');
        if (inserting) {
            // The first six characters, which include method and basis, come from the sale header,
            // while the last four are the line's own flags: slot in use, exempted, the ninth
            // character, and zero-rated. Copying the whole header status would lose an exemption
            // already on the line.
            status = Status10(h(N("SALES_TAX", n, "STATUS"))->AsString()).left(6) + status.mid(6, 4);
            statusField->SetAsString(status);
            // In India GST mode the line keeps its own rate, which LineTaxOnTax then reads in
            // place of the header's.
            if (!Settings.EnableIndiaGst)
                l(N("SDTL_TAX", n, "PCN"))->SetAsCurrency(h(N("SALES_TAX", n, "PCN"))->AsCurrency());
            // A line posted again after its exemption keeps the slot exempted.
            l(N("SDTL_TAXABLEAMT", n))->SetAsCurrency(exempted ? Currency() : LineTaxableByBasis(n, status, false));
            computed = true;
        } else {
            // On an edit these amounts were already settled by ExemptTaxSlot or ApplyBirZeroRate.
            // Working them out again would bring an exempted amount back, or overwrite the
            // zero-rated amount held in slot 2, which is why zero rating skips every slot and not
            // just slot 1.
            if (exempted || zeroRated) continue;
            l(N("SDTL_TAXABLEAMT", n))->SetAsCurrency(LineTaxableByBasis(n, status, Settings.EnableBir && n == 3));
        }
    }
    // A value of 0 applies the exemption marked on the sales screen, if there is one. It needs the
    // taxable amounts just stored, and as the record is in insert state, ApplyTaxExempt neither
    // reopens nor posts it.
    if (inserting && computed) ReapplyTaxExempt(0, 0);
    // Tax on tax is taken last, from every slot's final status and taxable
    // amount: a slot's status is only complete once its own turn came, and
    // an exemption or zero rating must take the tax on tax with it.
    for (int n = 1; n <= 4; ++n) LineTaxOnTax(n);
}

// Works out the tax of one slot that another slot will tax again, and stores it on the line. In
// mode 2 it is always slot 1's tax, kept once for each slot it feeds: TAXONTAX1 for slot 2,
// TAXONTAX2 for slot 3 and TAXONTAX3 for slot 4. In mode 3 the taxes of slots 1 and 2 both feed
// slot 3. TaxOnTaxTaxable relies on this numbering.
void TdmKELV::LineTaxOnTax(int slot) {
    const int mode = TdmFCustomer::TaxMode;
    if (mode != 2 && mode != 3) return;
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    // Element 0 is unused, so that slot numbers index the array directly.
    QString st[5];
    for (int k = 1; k <= 4; ++k) st[k] = Status10(l(N("SDTL_TAX", k, "STATUS"))->AsString());
    auto m5 = [&](int k) { return StatusMethod(st[k]); };
    auto f7 = [&](int k) { return st[k].at(6) == QLatin1Char('1'); };
    // The tax comes from the line's taxable amount, so an exempted slot with amount 0 yields no
    // tax on tax. At 100.00 and a rate of 10 it is 10.00 before rounding.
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
            // Both slots must be in use on the line and both must have method 4. In mode 3 the
            // receiving slot 3 must have method 2 instead.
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
            // This is the one case where the tax and its rounding code come from slot 2. All the
            // others keep the default of slot 1.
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
    // The empty check applies only while browsing, so a new sale header still in insert or edit
    // state gets its sums.
    if (!tblSales.Active() || (tblSales.State() == TDataSetState::dsBrowse && tblSales.IsEmpty())) return;
    PutLineTaxes(SumLines());
}

// ---------------------------------------------------------------- sale tax totals

Currency TdmKELV::ExclusiveTaxSum(int slotSet) {
    // The digits of slotSet are the slot numbers, so 13 adds the taxes of slots 1 and 3. A
    // combination not listed gives zero. Slots whose method is not exclusive are left out of the
    // sum.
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

// Raises the taxable amount of the receiving slots by the tax on tax. It starts each time from the
// CTOT field and not from the taxable amount it writes, so CalcSaleTax can call it for several
// slots without adding the tax twice. In mode 2, a CTOT of 100.00 for slot 2 and a TAXONTAX1 of
// 10.00 give 110.00 however often it runs.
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
        // Only the totals of the slots with method 4 are added to slot 3. If neither has it, slot
        // 3's taxable amount is not written.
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
    // Header fields are written from here on, also by TaxOnTaxTaxable, so the header must be in
    // edit state first.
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
    // Slots must run in ascending order: each one reads the taxes that earlier slots have just
    // stored, and overwrites SALES_TAXAMT with the total so far. With exclusive taxes of 5.00 and
    // 3.00 the field holds 5.00 after slot 1 and 8.00 after slot 2. A skipped slot leaves the
    // total of the one before it.
    for (int n = 1; n <= slotCount; ++n) {
        // In India GST mode the slot taxes are not calculated here but taken as stored, so the
        // stored tax decides whether the slot takes part. Otherwise the rate does.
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
        // The tax held inside an inclusive price: if the base of 110.00 is 100.00, the contained
        // tax is 10.00.
        const Currency contained = c(n) - base;
        if (mode == 1 || mode == 3) {
            // Two roundings are used in modes 1 and 3: r turns a finely calculated value into the
            // slot's tax, and q rounds the sale's total and the taxable amount. Codes 0, 500 and
            // 900 differ in r but share H2 in q.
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
                // This must come before the tax is taken, because it may raise the taxable amount
                // the percentage is applied to. Slot 1 never receives tax on tax.
                if (n >= 2) TaxOnTaxTaxable();
                if (!india) tax(n)->SetAsCurrency(r(PercentOf(taxable(n)->AsCurrency(), rate(n))));
                const Currency own = india && n == 3 ? Currency() : tax(n)->AsCurrency();
                taxAmt->SetAsCurrency(q(before + own));
            } else if (method == 3) {
                if (!india) {
                    // The tax is rounded first and the taxable amount is what remains of CTOT, so
                    // the rounding difference falls on the taxable amount and not on the tax.
                    tax(n)->SetAsCurrency(r(Fine(contained)));
                    taxable(n)->SetAsCurrency(q(c(n) - tax(n)->AsCurrency()));
                } else if (n <= 2) {
                    // Slots 1 and 2 sit in the same inclusive price, so each one's taxable amount
                    // is the price less both taxes. With 118.00 and two taxes of 9.00, both slots
                    // show 100.00 before rounding.
                    taxable(n)->SetAsCurrency(q(c(n) - (tax(1)->AsCurrency() + tax(2)->AsCurrency())));
                } else {
                    taxable(n)->SetAsCurrency(q(c(n) - tax(n)->AsCurrency()));
                }
                // An inclusive tax is already in the price and adds nothing, so the total only
                // repeats the exclusive taxes of earlier slots.
                taxAmt->SetAsCurrency(n == 1 ? Currency() : q(before));
            }
            continue;
        }

        // Mode 2: four slots; slot 1 rounds "H" to the amount decimals.
        auto hh = [&](TFine v) { return n == 1 ? Hd(v, m_sysSettings.Formats.AmtDecimals) : H2(v); };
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
        // The unrounded contained tax is shared by inclusiveTax and part, so that both start from
        // the same value.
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
            // For codes 4, 504 and 904 the stored tax has passed through U5 as a last step. The
            // taxable amount is reduced by the value before that step, so U5 changes the tax but
            // not the taxable amount.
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
            case 1:
                taxAmt->SetAsCurrency(code == 500 ? H2(tax(1)->AsCurrency())
                                                  : Hd(tax(1)->AsCurrency(), m_sysSettings.Formats.AmtDecimals));
                break;
            case 2: taxAmt->SetAsCurrency(H2(x({1}) + tax(2)->AsCurrency())); break;
            // In India GST mode slot 3's tax is stored but does not enter the total. The sum for
            // slot 4 leaves it out as well, through x.
            case 3: taxAmt->SetAsCurrency(H2(x({1, 2}) + (india ? Currency() : tax(3)->AsCurrency()))); break;
            default: taxAmt->SetAsCurrency(H2(x({1, 2, 3}) + tax(4)->AsCurrency())); break;
            }
        } else if (method == 3) {
            if (!india) tax(n)->SetAsCurrency(inclusiveTax());
            // Only used in India GST mode, where both taxes are already stored when slot 1 has its
            // turn. In the other case slot 2 may still hold an old value here, which is then not
            // read.
            const Currency gstPair = tax(1)->AsCurrency() + tax(2)->AsCurrency();
            switch (n) {
            case 1: {
                const Currency off = india ? gstPair : part(tax(1)->AsCurrency());
                taxable(1)->SetAsCurrency(code == 504 ? H2(c(1) - off)
                                                      : Hd(c(1) - off, m_sysSettings.Formats.AmtDecimals));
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
