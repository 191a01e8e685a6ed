/*
 * Applies discounts, store vouchers and premiums for the whole sale to the sale header. Run turns
 * an action name into a method call; the percent and the amount forms of discount and voucher
 * share PercentOff and AmountOff, steered by the flags and texts of a TKind. Each action logs its
 * use, passes its stops and checks its right before it reads a list or asks for a value, so the
 * header is written last. Besides that header, the methods share m_premiumRefused, which carries a
 * refusal from the percentage field's validation handler back to SetPremiumPercent.
 */
#include "payment/SaleDiscounts.h"

#include "devices/PoleDisplay.h"
#include "payment/ChangeInTwoCurrencies.h"
#include "payment/PaymentScreen.h"
#include "payment/TenderActions.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "platform/data/LookupRoutines.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>
#include <limits>

namespace payment {

namespace {

const QString kPwpActive = QStringLiteral("Purchase With Purchase Currently Active !");
const QString kInvalidDiscount = QStringLiteral("Invalid Discount !");
const QString kInvalidAmount = QStringLiteral("Invalid Amount !");
// The most an amount entry takes anywhere at the counter.
constexpr double kLargestAmount = 99000000.0;
// The premium percentage's line on the pole is always this wide.
constexpr int kPremiumPercentWidth = 20;

// Raises instead of returning null, so callers use the reference unchecked. The actions call it
// after their stops and right check, so a missing module is reported once those have passed.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The discount masters are not open !"));
    return *dmFCustomer;
}

// Each action calls this before its stops and its right check, so an attempt that is refused later
// is logged too. Without the back-end module nothing is logged and the action goes on.
void LogFunctionUse(const QString &caption) {
    if (!dmFBackEnd) return;
    const QString entry = QStringLiteral("Login To ") + caption;
    dmFBackEnd->WriteTovLog(entry);
    dmFBackEnd->WriteAuditRoll(entry);
}

// Percentages and amounts are compared in ten-thousandths, so a value typed
// as the limit is the limit.
Currency Exact(double value) { return Currency::FromDouble(value); }

} // namespace

// What the subtotal discount and the store voucher of each kind do
// differently.
struct TSaleDiscounts::TKind {
    // Caption goes to the logs and the right check, Status selects the discount list, ListCaption
    // heads the pick list and DialogCaption the typed entry. PwpTitle is the first line of the
    // purchase-with-purchase refusal.
    QString Caption, Right, Status, ListCaption, DialogCaption, PwpTitle, PoleLabel;
    bool StartGstStops = false; // the tax start stops it at once
    bool Limited = false;       // the cashier's group limit applies
    bool Spread = false;        // the discount is spread over the lines here
    bool Voucher = false;       // a store voucher: the amount on the screen must be above 0
};

const QStringList &SaleDiscountActionNames() {
    static const QStringList names = {S("acPymtDiscountPcn"),    S("acPymtDiscountAmt"), S("acPymtDiscountVoid"),
                                      S("acPymtPremium"),        S("acPymtPremiumAmt"),  S("acPymtStoreVoucherPcn"),
                                      S("acPymtStoreVoucherAmt")};
    return names;
}

// An empty amount picture falls back to "#0.00", and an empty rate picture leaves the struct's own
// default standing. The constructor of TSaleDiscounts calls this once, so later changes to the
// system settings do not reach an object that already lives.
TSaleDiscountSettings TSaleDiscountSettings::Read() {
    TSaleDiscountSettings s;
    s.AmountPicture = SysSettings().Formats.AmtPicture.isEmpty() ? S("#0.00") : SysSettings().Formats.AmtPicture;
    s.AmountDecimals = SysSettings().Formats.AmtDecimals;
    if (!SysSettings().Formats.RatPicture.isEmpty()) s.RatePicture = SysSettings().Formats.RatPicture;
    s.CurrencySymbol = KelvString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), QString());
    s.PoleWidth = devices::PoleDisplayWidth();
    return s;
}

// Signs are dropped on both sides, so a refund is measured like a sale. With two decimals and a
// limit of 33.33, an amount of 10.00 on a net of 30.00 is 33.3333 percent, rounds to 33.33 and
// passes; 10.01 gives 33.3667, rounds to 33.37 and is refused.
bool DiscountAmountWithinLimit(Currency amount, Currency netSales, double limitPercent, int decimals) {
    // Must come before the division below, which a zero net would break.
    if (netSales == Currency()) return true;
    const double percent = amount.Abs().ToDouble() / netSales.Abs().ToDouble() * 100.0;
    if (!std::isfinite(percent)) return false;
    return RoundAmount(decimals, Exact(percent)) <= RoundAmount(decimals, Exact(limitPercent));
}

// The three flags set for the discount stay false for a voucher: the tax start does not stop it,
// no group limit is applied and its amount is not spread over the lines here.
TSaleDiscounts::TKind TSaleDiscounts::Kind(bool voucher, bool percent) {
    TSaleDiscounts::TKind k;
    k.Voucher = voucher;
    if (!voucher) {
        k.Caption = percent ? S("Subtotal Discount (%)") : S("Subtotal Discount (-)");
        k.Right = percent ? S("SUBDSP") : S("SUBDSM");
        k.Status = S("D");
        k.ListCaption = percent ? S("Subtotal Discount %") : S("Subtotal Discount -");
        k.DialogCaption = S("Discount Dialog");
        k.PwpTitle = S("Subtotal Discount Not Allow !");
        k.PoleLabel = percent ? S("Disc ") : S("DISCOUNT");
        k.StartGstStops = k.Limited = k.Spread = true;
    } else {
        k.Caption = percent ? S("Store Voucher  ( % )") : S("Store Voucher  ( - )");
        k.Right = percent ? S("STVPCN") : S("STVAMT");
        k.Status = S("S");
        k.ListCaption = percent ? S("Store Voucher %") : S("Store Voucher -");
        k.DialogCaption = percent ? S("Discount Dialog") : S("Store Voucher - Dialog");
        k.PwpTitle = S("Store Voucher - Not Allow !");
        k.PoleLabel = percent ? S("ST. VOUCHER") : S("ST. Voucher");
    }
    return k;
}

// The screen, its sale and the lists are held by reference and must outlive this object. The watch
// is set here so that writes to the percentage from elsewhere are checked too, not just those of
// the premium actions.
TSaleDiscounts::TSaleDiscounts(TPaymentScreen &screen, ISaleDiscountLists &lists)
    : Settings(TSaleDiscountSettings::Read()), m_screen(screen), m_sale(screen.Sale()), m_lists(lists) {
    WatchPremiumPercent();
}

TSaleDiscounts::~TSaleDiscounts() {
    // The handler captures this object, so it has to leave the field before the object is gone; a
    // later write to the percentage would otherwise call into freed memory.
    if (TField *f = m_sale.tblSales.FindField(S("SALES_PREMIUMPCN"))) f->OnValidate = nullptr;
}

void TSaleDiscounts::WatchPremiumPercent() {
    // Whoever writes the header's premium percentage, a value outside 0..100
    // goes back to 0 (and with it the premium); the premium actions then fail
    // with their message. The field keeps the watch when the header reopens.
    TField *f = m_sale.tblSales.FindField(S("SALES_PREMIUMPCN"));
    // A handler already in place is kept, which lets SetPremiumPercent call this again before each
    // write.
    if (!f || f->OnValidate) return;
    f->OnValidate = [this](TField *field) {
        const double v = field->AsFloat();
        // NaN fails both comparisons and so counts as refused. The 0 written below lies inside the
        // range, so that write cannot be refused in turn.
        if (v >= 0 && v <= 100) return;
        m_premiumRefused = true;
        field->DataSet()->SetFieldValue(field, 0.0);
    };
}

// True means that the name was known, not that the sale changed: a cancelled pick list also
// returns true. Stops and refused values leave as exceptions, past the return.
bool TSaleDiscounts::Run(const QString &name) {
    if (name == QLatin1String("acPymtDiscountPcn"))
        DiscountPcn();
    else if (name == QLatin1String("acPymtDiscountAmt"))
        DiscountAmt();
    else if (name == QLatin1String("acPymtDiscountVoid"))
        DiscountVoid();
    else if (name == QLatin1String("acPymtStoreVoucherPcn"))
        StoreVoucherPcn();
    else if (name == QLatin1String("acPymtStoreVoucherAmt"))
        StoreVoucherAmt();
    else if (name == QLatin1String("acPymtPremium"))
        Premium();
    else if (name == QLatin1String("acPymtPremiumAmt"))
        PremiumAmt();
    else
        return false;
    return true;
}

// Without the back-end module the limit is 0, which refuses every subtotal discount above 0
// percent; AmountOff then stops before it opens a list.
double TSaleDiscounts::CashierLimit() {
    if (!dmFBackEnd) return 0;
    return dmFBackEnd->UserGroupDiscLimit(SysUtil ? SysUtil->UserGroup : QString());
}

// ---------------------------------------------------------------- helpers

TField *TSaleDiscounts::H(const char *field) const { return m_sale.tblSales.FieldByName(S(field)); }

// A header already in edit or insert is left alone, so the actions can call this at any point
// before their first write.
void TSaleDiscounts::HeaderInEdit() {
    if (m_sale.tblSales.State() == TDataSetState::dsBrowse) m_sale.tblSales.Edit();
}

// A payment table that is not open counts as having no rows.
bool TSaleDiscounts::PaymentRowExists() const {
    // The row being taken is not counted: only rows already stored.
    return m_sale.tblsPymt.Active() && m_sale.tblsPymt.RecordCount() > 0;
}

bool TSaleDiscounts::Ask(const QString &caption, const QString &prompt, QString &text) {
    TAmountRequest request;
    request.Caption = caption;
    request.Prompt = prompt;
    return AskAmount(request, text);
}

bool TSaleDiscounts::Pick(const TLookupSpec &spec) { return m_lists.PickFromList(spec); }

QString TSaleDiscounts::Money(Currency amount) const {
    const QString a = FormatFloat(Settings.AmountPicture, amount.ToDouble());
    return Settings.CurrencySymbol.isEmpty() ? a : Settings.CurrencySymbol + QLatin1Char(' ') + a;
}

// The sign of SALES_CHANGE is dropped, and the grouped picture is fixed here instead of coming
// from Settings. With the symbol "$", a change of -1234.5 reads "$ 1,234.50".
QString TSaleDiscounts::TotalDueLine() const {
    const QString due = FormatFloat(S("#,##0.00"), H("SALES_CHANGE")->AsCurrency().Abs().ToDouble());
    return LabelledAmount(S("Total Due"),
                          Settings.CurrencySymbol.isEmpty() ? due : Settings.CurrencySymbol + QLatin1Char(' ') + due,
                          Settings.PoleWidth);
}

void TSaleDiscounts::Pole(const QString &line1, const QString &line2) {
    m_screen.Devices().PoleDisplay(line1 + S("\r\n") + line2);
}

// Leaves by Abort at the first stop that applies, before the right is checked, so no supervisor is
// asked for an action that cannot run. A positive discount already on the header is one of the
// stops: it has to be removed with DiscountVoid before another discount or voucher is given.
void TSaleDiscounts::CommonStops(const TKind &kind) {
    if (kind.StartGstStops && m_sale.Settings.StartGst) Abort();
    if (!m_screen.CheckDepositComplete()) Abort();
    if (H("SALES_SUBTOTALDISCMNY")->AsCurrency() > Currency()) Abort();
    if (PaymentRowExists()) Abort();
    if (kind.Voucher) RequirePositiveAmount(m_screen, S("Discount Not Allow !"));
    if (m_sale.SaleHasTaxExempt()) {
        ui::ShowError(S("Tax Exempted !\r\nFunction Not Allow !"));
        Abort();
    }
    if (m_sale.ScreenView().PurchaseWithPurchaseOn()) {
        ui::ShowError(kind.PwpTitle + S("\r\n") + kPwpActive);
        Abort();
    }
}

// ---------------------------------------------------------------- the actions

void TSaleDiscounts::DiscountPcn() { PercentOff(Kind(false, true)); }
void TSaleDiscounts::DiscountAmt() { AmountOff(Kind(false, false)); }
void TSaleDiscounts::StoreVoucherPcn() { PercentOff(Kind(true, true)); }
void TSaleDiscounts::StoreVoucherAmt() { AmountOff(Kind(true, false)); }

// Takes the percentage from the picked row, or asks for it when the row holds 0, and writes it to
// the header. The discount money is not worked out here; the pole line reads it back from the
// header after the percentage was set. The limit is fetched after the right check and matters just
// for a kind with Limited set.
void TSaleDiscounts::PercentOff(const TKind &kind) {
    LogFunctionUse(kind.Caption);
    CommonStops(kind);
    CheckFunctionAccess(kind.Right, kind.Caption, true);
    const double limit = kind.Limited ? CashierLimit() : 0;

    TdmFCustomer &c = Customer();
    c.OpenDiscountList({kind.Status}, S("P"));
    TQuery &list = c.qryDisc;
    c.ldDiscount.Settings.Caption = kind.ListCaption;
    // An empty list is not shown at all and counts as a cancelled pick.
    const bool picked = !list.IsEmpty() && Pick(c.ldDiscount);

    if (picked) {
        HeaderInEdit();
        double percent = list.FieldByName(S("M_DISCOUNT"))->AsFloat();
        if (percent == 0) {
            QString text = S("0");
            if (!Ask(kind.DialogCaption, S("Enter Discount %"), text)) {
                // Cancelling the entry of an open percentage clears the header's percentage and
                // leaves at once, without the spread at the end.
                H("SALES_SUBTOTALDISCPCN")->SetAsFloat(0);
                return;
            }
            percent = ParseAmount(text);
        }
        // Neither a discount nor a voucher adds to the sale or takes more than
        // all of it; the header is left as it was.
        if (Exact(percent) < Currency() || Exact(percent) > Currency(100)) throw EPosError(kInvalidDiscount);
        H("SALES_SUBTOTALDISCPCN")->SetAsFloat(percent);
        // Both sides are cut to four decimals first, so 10.00004 against a limit of 10 compares as
        // 10.0000 and passes, while 10.01 is refused. The percentage is already on the header by
        // now, so a refusal has to take it and the money back to 0 before it aborts.
        if (kind.Limited && Exact(percent) > Exact(limit)) {
            ui::ShowInfo(DiscountOverLimitText(limit));
            H("SALES_SUBTOTALDISCPCN")->SetAsFloat(0);
            H("SALES_SUBTOTALDISCMNY")->SetAsFloat(0);
            Abort();
        }
        SetFitted(H("SALES_DISCCODE"), list.FieldByName(S("M_CODE"))->AsString());
        SetFitted(H("SALES_DISCDESC"), list.FieldByName(S("M_DESC"))->AsString());
        // Joins the two trimmed codes into one value: a status "D" with a type "P" is stored as
        // "DP".
        H("SALES_SUBDISCTYPE")
            ->SetAsString(list.FieldByName(S("M_STATUS"))->AsString().trimmed() +
                          list.FieldByName(S("M_DISCOUNT_TYPE"))->AsString().trimmed());
        // A voucher shows its percentage at the right of the label. A discount puts the percentage
        // into the label, as in "Disc 10.00 %", and shows the money at the right.
        if (kind.Voucher) {
            Pole(LabelledAmount(kind.PoleLabel, FormatFloat(S("##0.00"), percent) + S(" %"), Settings.PoleWidth),
                 TotalDueLine());
        } else {
            const QString label = kind.PoleLabel + FormatFloat(S("#0.00"), percent) + S(" %");
            Pole(LabelledAmount(label, FormatFloat(Settings.AmountPicture, H("SALES_SUBTOTALDISCMNY")->AsFloat()),
                                Settings.PoleWidth),
                 TotalDueLine());
        }
    }
    // A cancelled pick spreads too: the lines follow the header as it stands.
    if (kind.Spread) m_sale.SpreadSubtotalDisc();
}

// Unlike PercentOff, this settles and checks the amount completely before the header is put in
// edit, so a refused value leaves the header as it was. An empty list or a cancelled pick returns
// without spreading.
void TSaleDiscounts::AmountOff(const TKind &kind) {
    LogFunctionUse(kind.Caption);
    CommonStops(kind);
    CheckFunctionAccess(kind.Right, kind.Caption, true);
    double limit = 0;
    if (kind.Limited) {
        limit = CashierLimit();
        // With no limit to give from, the action ends before a list is opened or a value asked.
        if (limit <= 0) {
            ui::ShowInfo(DiscountOverLimitText(limit));
            Abort();
        }
    }

    TdmFCustomer &c = Customer();
    c.OpenDiscountList({kind.Status}, S("A"));
    TQuery &list = c.qryDisc;
    if (list.IsEmpty()) return;

    QString text = S("0");
    bool typed = false;
    // A voucher goes through the pick list even when its list has one open row.
    if (!kind.Voucher && list.RecordCount() == 1 && list.FieldByName(S("M_DISCOUNT"))->AsFloat() == 0) {
        // The only discount is an open one: asked at once.
        if (!Ask(kind.DialogCaption, S("Enter Discount -"), text)) Abort();
        typed = true;
    } else {
        c.ldDiscount.Settings.Caption = kind.ListCaption;
        if (!Pick(c.ldDiscount)) return;
        if (list.FieldByName(S("M_DISCOUNT"))->AsFloat() == 0) {
            Ask(kind.DialogCaption, S("Enter Discount -"), text); // Cancel goes on with "0"
            typed = true;
        }
    }
    double value = list.FieldByName(S("M_DISCOUNT"))->AsFloat();
    // A typed text replaces the row's 0; a row with a fixed amount keeps its own value and skips
    // the text check.
    if (typed) {
        if (!IsValidAmount(text)) throw EPosError(kInvalidDiscount);
        value = ParseAmount(text);
    }
    // Keeps NaN, infinity and oversized values away from the conversion to Currency and the
    // rounding below.
    if (!std::isfinite(value) || std::abs(value) > kLargestAmount) throw EPosError(kInvalidDiscount);
    const Currency amount = RoundAmount(Settings.AmountDecimals, Exact(value));
    const Currency gross = H("SALES_GROSS")->AsCurrency();
    if (kind.Limited &&
        !DiscountAmountWithinLimit(amount, H("SALES_NETSALES")->AsCurrency(), limit, Settings.AmountDecimals)) {
        ui::ShowInfo(DiscountOverLimitText(limit));
        Abort();
    }
    // The bound is the size of the gross, whatever its sign. On a gross of -50.00 an amount of
    // 10.00 passes and is stored as -10.00, while 60.00 is refused; on a gross of 0 just 0 passes.
    if (amount < Currency() || amount > gross.Abs()) throw EPosError(kInvalidDiscount);

    HeaderInEdit();
    // A percentage left on the header would contradict the typed amount, so it goes to 0 before
    // the money is written.
    if (H("SALES_SUBTOTALDISCPCN")->AsFloat() > 0) H("SALES_SUBTOTALDISCPCN")->SetAsFloat(0);
    // Signed like the gross: a refund's discount gives money back less.
    H("SALES_SUBTOTALDISCMNY")->SetAsCurrency(gross < Currency() ? -amount : amount);
    SetFitted(H("SALES_DISCCODE"), list.FieldByName(S("M_CODE"))->AsString());
    SetFitted(H("SALES_DISCDESC"), list.FieldByName(S("M_DESC"))->AsString());
    H("SALES_SUBDISCTYPE")
        ->SetAsString(list.FieldByName(S("M_STATUS"))->AsString().trimmed() +
                      list.FieldByName(S("M_DISCOUNT_TYPE"))->AsString().trimmed());
    Pole(LabelledAmount(kind.PoleLabel, Money(amount), Settings.PoleWidth), TotalDueLine());
    if (kind.Spread) m_sale.SpreadSubtotalDisc();
}

// Does not use CommonStops, since the discount it is meant to remove would itself stop it there. A
// stored payment is reported with a message here, where the other actions abort without one.
void TSaleDiscounts::DiscountVoid() {
    const QString caption = S("Subtotal Discount Void");
    LogFunctionUse(caption);
    if (m_sale.Settings.StartGst) Abort();
    if (PaymentRowExists()) {
        ui::ShowError(S("Access Denied\n\rPayment Record Found !"));
        Abort();
    }
    // The removal is guarded as the percent discount is, whose right shows
    // its button.
    CheckFunctionAccess(S("SUBDSP"), caption, true);
    m_sale.ClearSubtotalDisc();
    // Nothing of the removed discount is left to print or post.
    for (const char *f : {"SALES_DISCCODE", "SALES_DISCDESC", "SALES_SUBDISCTYPE"}) H(f)->SetAsString(QString());
    // Comes last, so that the tax is worked out on the sale without the discount.
    m_sale.CalcSaleTax();
}

// The validation handler runs inside SetAsFloat and can report only through m_premiumRefused, so
// the flag is cleared before the write and read right after it. On a refusal the field already
// holds 0 when the exception is raised; 100 is accepted, 100.5 is not.
void TSaleDiscounts::SetPremiumPercent(double percent) {
    WatchPremiumPercent();
    m_premiumRefused = false;
    H("SALES_PREMIUMPCN")->SetAsFloat(percent);
    if (m_premiumRefused) {
        m_premiumRefused = false;
        throw EPosError(S("Invalid Premium Percentage"));
    }
}

void TSaleDiscounts::Premium() {
    const QString caption = S("Premium");
    LogFunctionUse(caption);
    if (m_sale.Settings.StartGst || !m_screen.CheckDepositComplete()) Abort();
    if (Exact(H("SALES_SUBTOTALDISCPCN")->AsFloat()) >= Currency(100) || PaymentRowExists()) Abort();
    CheckFunctionAccess(S("PSPREM"), caption, true);

    TdmFCustomer &c = Customer();
    // Closes both premium tables on every way out below, whether by return, cancelled pick or
    // exception.
    struct Closed {
        TdmFCustomer &c;
        ~Closed() {
            c.tblPremium.Close();
            c.tblPremiumsdw.Close();
        }
    } closed{c};
    c.tblPremium.Open();
    if (c.tblPremium.IsEmpty() || !Pick(c.sdlgPremium)) return;
    HeaderInEdit();
    const double fixed = c.tblPremium.FieldByName(S("M_PREMIUM"))->AsFloat();
    // A row with a percentage of its own is used as it stands; 0 marks an open one that is asked
    // for. Cancelling that entry keeps the header's percentage, which the pole then shows.
    if (fixed != 0) {
        SetPremiumPercent(fixed);
    } else {
        QString text = S("0");
        if (Ask(S("Premium Dialog"), S("Enter Premium %"), text)) {
            double percent = 0;
            try {
                percent = ParseAmount(text);
            } catch (const EConvertError &) {
                // Text that cannot be read as a number clears the premium amount and the
                // percentage before the message. A readable value out of range is refused by
                // SetPremiumPercent instead, with its own message.
                H("SALES_PREMIUM")->SetAsFloat(0);
                SetPremiumPercent(0);
                throw EPosError(kInvalidAmount);
            }
            SetPremiumPercent(percent);
        }
    }
    Pole(S("PREMIUM"), LabelledAmount(QString(), FormatFloat(Settings.RatePicture, H("SALES_PREMIUMPCN")->AsFloat()),
                                      kPremiumPercentWidth));
}

// Needs no list, so it works without the discount module. Unreadable text clears any premium on
// the header, while a readable value out of range leaves it unchanged.
void TSaleDiscounts::PremiumAmt() {
    const QString caption = S("Premium Amount");
    LogFunctionUse(caption);
    if (m_sale.Settings.StartGst || !m_screen.CheckDepositComplete() || PaymentRowExists()) Abort();
    CheckFunctionAccess(S("PSPMIN"), caption, true);

    QString text = S("0");
    if (!Ask(S("Premium Amount Dialog"), S("Enter Premium Amount"), text)) return;
    double value = 0;
    try {
        value = ParseAmount(text);
    } catch (const EConvertError &) {
        HeaderInEdit();
        H("SALES_PREMIUM")->SetAsFloat(0);
        SetPremiumPercent(0);
        throw EPosError(kInvalidAmount);
    }
    // A premium only ever adds to the sale; a refused one changes nothing.
    if (!std::isfinite(value) || value < 0 || value > kLargestAmount) throw EPosError(kInvalidAmount);
    // With two decimals, a typed 12.346 becomes 12.35.
    const Currency amount = RoundAmount(Settings.AmountDecimals, Exact(value));
    HeaderInEdit();
    // The percentage is cleared first and the amount written last, so the typed amount stands
    // whatever the percentage write does to the premium.
    SetPremiumPercent(0);
    H("SALES_PREMIUM")->SetAsCurrency(amount);
    Pole(S("PREMIUM"), LabelledAmount(QString(), Money(amount), Settings.PoleWidth));
}

} // namespace payment
