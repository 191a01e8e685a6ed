// The voucher entry's checks: prefix vouchers, tracked vouchers of the
// voucher master, vouchers of the CRM program, and giving back the vouchers
// a sale let go of.
#include "payment/VoucherEntry.h"

#include "payment/PaymentDb.h"
#include "payment/PaymentScreen.h"
#include "payment/TenderActions.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace payment {

namespace {

// The widest voucher number the payment row keeps (PYMT_VCID, PYMT_REMARK1).
constexpr int kMaxVoucherNumber = 40;

// QChar::isDigit() also accepts the digits of other scripts, hence the second test for the ASCII
// range. Empty text is not a number.
bool AsciiDigits(const QString &text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return true;
}

// Without the back end the line is dropped, so logging never stands in the way of a release.
void TenderLog(const QString &text) {
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(text);
}

} // namespace

// ---------------------------------------------------------------- settings and lists

TVoucherSettings TVoucherSettings::Read(const TdmKELV &sale) {
    // A copy taken when the entry is built: a later change to the sale's settings does not reach
    // it, which is why CrmCheck clears the scan type here as well. Trimmed and upper-cased because
    // TrackedCheck compares it with "VC" and "VST" exactly.
    TVoucherSettings s;
    s.Tracking = sale.Settings.RunVoucherTracking;
    s.ScanType = sale.Settings.VoucherScanType.trimmed().toUpper();
    s.HeadDigits = sale.Settings.VoucherHeadFlagDigit;
    s.PriceDigits = sale.Settings.VoucherPriceFlagDigit;
    s.AllowInDiffReceipt = KelvBool(S("FRONT POS SETTING"), S("ALLOW VOUCHER IN DIFF RECEIPT"), false);
    s.CrmEnabled = sale.Settings.CrmOn;
    s.CrmNeedsCustomer = sale.Settings.MirbleVoucherCustomerId;
    return s;
}

// A row counts when the day lies within its two dates, both included. The prefix is type and batch
// joined: "GV" and "07" give "GV07".
QStringList ValidVoucherPrefixes(const QDate &day) {
    QStringList prefixes;
    TQuery q(S("tblGiftVoucher"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_TYPE, M_BATCH from MAS_PAYMENT_VOUCHER Where M_DATEFROM <= :day1 And M_DATETO >= :day2"));
    q.ParamByName(S("day1"))->SetAsDate(day);
    q.ParamByName(S("day2"))->SetAsDate(day);
    try {
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString prefix =
                q.FieldByName(S("M_TYPE"))->AsString().trimmed() + q.FieldByName(S("M_BATCH"))->AsString().trimmed();
            // An empty prefix must not get into the list, since every number starts with the empty
            // string and would match.
            if (!prefix.isEmpty()) prefixes << prefix;
        }
    } catch (const std::exception &e) {
        // The entry goes on without prefixes ("No Voucher Found!").
        ui::ShowError(QString::fromUtf8(e.what()) + S("\r") + q.SQL());
    }
    return prefixes;
}

std::optional<Currency> VoucherFaceValue(const QString &part) {
    if (part.isEmpty() || part.count(QLatin1Char('.')) > 1) return std::nullopt;
    QString digits = part;
    digits.remove(QLatin1Char('.'));
    if (!AsciiDigits(digits)) return std::nullopt;
    bool ok = false;
    const double v = part.toDouble(&ok);
    if (!ok) return std::nullopt;
    return Currency::FromDouble(v);
}

// Goes through the taken vouchers and sorts each into one of three: kept in the list, dropped
// because a stored payment holds it, or released. A release puts a tracked voucher's status back
// and makes the number usable again on this screen.
void ReleaseUnstoredVouchers(TPaymentScreen &screen, TTakenVouchers &taken, bool keepCurrentRow) {
    TdmKELV &sale = screen.Sale();
    TDataSet &p = sale.tblsPymt;
    // The voucher on a row still being edited may not be in POS_PAYMENT yet. Without this test the
    // count below would be 0 and the number the cashier is using would be released.
    const bool rowOpen = keepCurrentRow && p.Active() && Editing(p);
    TTakenVouchers kept;
    for (const TTakenVoucher &t : taken) {
        if (rowOpen) {
            const QString onRow =
                (t.Tracked ? p.FieldByName(S("PYMT_VCID")) : p.FieldByName(S("PYMT_REMARK1")))->AsString().trimmed();
            if (onRow == t.Number) {
                kept.push_back(t);
                continue;
            }
        }
        // Each voucher has its own try, so a database error on one does not stop the release of
        // the others.
        try {
            const QString column = t.Tracked ? S("PYMT_VCID") : S("PYMT_REMARK1");
            // Looks for the payment under the store, counter and transaction noted by Take(), in
            // the column that kind of voucher is written to: PYMT_VCID for tracked ones,
            // PYMT_REMARK1 for the others.
            const int stored = ConnectedDb("DBData")
                                   .SelectValue(S("Select count(*) from POS_PAYMENT Where PYMT_STORE = ? And "
                                                  "PYMT_CTRNO = ? And PYMT_TRANSNO = ? And ") +
                                                    column + S(" = ?"),
                                                {t.Store, t.CtrNo, t.TransNo, t.Number})
                                   .toInt();
            if (stored > 0) {
                // A stored payment holds it: while the screen is open it stays
                // in the list (an Escape may still delete the row).
                if (keepCurrentRow) kept.push_back(t);
                // With keepCurrentRow off the voucher leaves the list here, but its master status
                // stays "C" and its number stays among the used ones.
                continue;
            }
            // The condition on "C" leaves a voucher alone whose status has become something else
            // in the meantime.
            if (t.Tracked)
                ConnectedDb("dbGavStk")
                    .ExecSQL(S("Update MAS_VOUCHER set M_STATUS = 'T' Where M_ID = ? And M_STATUS = 'C'"), {t.Number});
            // Comes after the update, so that a failed update leaves the number blocked while the
            // voucher waits for another try.
            screen.UsedVoucherNumbers.removeAll(t.Number);
            TenderLog(S("VOUCHER: released ") + t.Number);
        } catch (const std::exception &e) {
            kept.push_back(t); // tried again at the next chance
            TenderLog(S("VOUCHER: not released ") + t.Number + S(": ") + QString::fromUtf8(e.what()));
        }
    }
    // The survivors are gathered in a second list because erasing from taken inside the loop would
    // upset the iteration.
    taken = std::move(kept);
}

// ---------------------------------------------------------------- the entry

TVoucherEntry::TVoucherEntry(TPaymentScreen &screen, TTakenVouchers &taken, IVoucherEntryView &view,
                             ITenderConclusion &tender)
    : m_screen(screen), m_sale(screen.Sale()), m_taken(taken), m_view(view), m_tender(tender) {
    Settings = TVoucherSettings::Read(m_sale);
    // Read once, for the day the entry opens; PrefixCheck works from this list without asking the
    // database again.
    Prefixes = ValidVoucherPrefixes(Clock::Today());
}

void TVoucherEntry::Refuse(const QString &title, const QString &number) {
    m_sale.ShowErrorDlg(title, number);
    m_view.SelectVoucherText();
}

void TVoucherEntry::RefuseBox(const QString &message) {
    ui::ShowError(message);
    m_view.SelectVoucherText();
}

// Notes the sale's key beside the number because ReleaseUnstoredVouchers later searches the stored
// payments by it. The master's status is not touched here; for a tracked voucher TrackedCheck has
// already set it.
void TVoucherEntry::Take(const QString &number, bool tracked) {
    TDataSet &h = m_sale.tblSales;
    TTakenVoucher t;
    t.Number = number;
    t.Tracked = tracked;
    t.Store = h.FieldByName(S("SALES_STORE"))->AsString();
    t.CtrNo = h.FieldByName(S("SALES_CTRNO"))->AsString();
    t.TransNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    m_taken.push_back(t);
    if (!m_screen.UsedVoucherNumbers.contains(number)) m_screen.UsedVoucherNumbers << number;
}

// Runs the local check first, tracked or by prefix as the settings say, and asks the CRM program
// only when that check neither passed nor recognised the number as its own.
TVoucherEntry::TOutcome TVoucherEntry::Enter(const QString &text) {
    // What a failed conclusion or an earlier voucher left behind is free again
    // before this number is checked, and after it.
    ReleaseUnstoredVouchers(m_screen, m_taken, true);
    // The destructor runs on every way out, exceptions included. On a return it runs after the
    // result has been worked out, so after any conclusion that the checks started.
    struct AfterStep {
        TVoucherEntry &e;
        ~AfterStep() { ReleaseUnstoredVouchers(e.m_screen, e.m_taken, true); }
    } after{*this};

    if (text.trimmed().isEmpty()) return TOutcome::Stay;
    if (text.trimmed().size() > kMaxVoucherNumber) {
        RefuseBox(S("Invalid Voucher Length !"));
        return TOutcome::Stay;
    }
    if (!Settings.CrmEnabled) {
        const TCheck c = Settings.Tracking ? TrackedCheck(text) : PrefixCheck(text);
        return c.Passed ? c.Screen : TOutcome::Stay;
    }
    // Set anew for each number. The checks clear it once they know the number and refuse it: an
    // expired voucher of the master, for example, must not be offered to the CRM program as well.
    CrmFallback = true;
    const TCheck c = Settings.Tracking ? TrackedCheck(text) : PrefixCheck(text);
    if (c.Passed) return c.Screen;
    if (!CrmFallback) return TOutcome::Stay;
    // The customer is asked for only now, so a number that the local check accepts needs none.
    if (Customer.IsEmpty() && Settings.CrmNeedsCustomer) {
        ui::ShowError(S("Please select customer"));
        m_view.AskForCustomer();
        return TOutcome::Stay;
    }
    return CrmCheck(text);
}

// Counts over the stored voucher payments of all stores and transactions, not just this sale. It
// looks in PYMT_REMARK1, where PrefixCheck and CrmCheck write their numbers.
bool TVoucherEntry::UsedInStoredPayment(const QString &number) const {
    return ConnectedDb("DBData")
               .SelectValue(S("Select count(*) from POS_PAYMENT Where PYMT_PAYBYCODE = 'VC' And PYMT_REMARK1 = ?"),
                            {number})
               .toInt() > 0;
}

// The balance is read after the conclusion, and a negative one is still due: "-1,250.00" gives Ok,
// "0.00" gives Cancel. Text that cannot be read counts as zero and so gives Cancel. With
// SkipConclusion set, the balance is judged as it stands.
TVoucherEntry::TOutcome TVoucherEntry::AfterConclusion() {
    if (!SkipConclusion) m_tender.Conclude();
    QString balance = m_screen.BalanceText();
    balance.remove(QLatin1Char(','));
    const Currency b = ParseScreenAmount(balance, m_screen.AmountDecimals).value_or(Currency());
    // Settled: the entry closes and its opener stops; still due: OK.
    return b >= Currency() ? TOutcome::Cancel : TOutcome::Ok;
}

// Checks prefix, earlier use and face value in that order, and writes to the payment row only when
// all have passed, so a refused number leaves the row as it was.
TVoucherEntry::TCheck TVoucherEntry::PrefixCheck(const QString &text) {
    const QString number = text.trimmed();
    if (Prefixes.isEmpty()) {
        Refuse(S("No Voucher Found!"), text);
        return {};
    }
    bool matched = false;
    for (const QString &prefix : Prefixes)
        if (number.startsWith(prefix)) {
            matched = true;
            break;
        }
    if (!matched) {
        // With the CRM on the number may still be the CRM program's.
        if (!Settings.CrmEnabled) Refuse(S("Voucher Error!"), text);
        return {};
    }
    // A number used on this screen is refused whatever the setting. The stored payments are
    // searched only when vouchers may not be used again in a different receipt.
    if (m_screen.UsedVoucherNumbers.contains(number) || (!Settings.AllowInDiffReceipt && UsedInStoredPayment(number))) {
        Refuse(S("Voucher already used! "), text);
        CrmFallback = false;
        return {};
    }
    // The face value, when the number carries one, is checked before
    // anything is set.
    std::optional<Currency> face;
    // The value sits in characters 11 to 16: "GV07123456000050" carries "000050", which is 50. A
    // number of ten characters or fewer carries none, and the amount already entered stands.
    if (number.size() >= 11) {
        face = VoucherFaceValue(number.mid(10, 6));
        if (!face) {
            Refuse(S(kMsgVoucherValue), text);
            CrmFallback = false;
            return {};
        }
    }
    TDataSet &p = m_sale.tblsPymt;
    EnsureEdit(p);
    p.FieldByName(S("PYMT_REMARK1"))->SetAsString(number);
    if (face) {
        p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(*face);
        // The row and the screen text must show the same amount, and LastProposedAmount follows
        // the text.
        m_screen.AmountText = FormatFloat(m_screen.AmountPicture, face->ToDouble());
        m_screen.LastProposedAmount = m_screen.AmountText;
        m_screen.View().AmountChanged();
    }
    // Listed before the conclusion runs, so that the release at the end of Enter can find the
    // number if the payment did not get stored.
    Take(number, false);
    return {true, AfterConclusion()};
}

// Looks the number up in the voucher master and refuses it by expiry and status. What happens then
// depends on the scan type: "VC" only fills the payment row, while "VST" also takes the voucher,
// sets the amount and concludes.
TVoucherEntry::TCheck TVoucherEntry::TrackedCheck(const QString &text) {
    const QString number = text.trimmed();
    const QString type = Settings.ScanType;
    QString priceText;
    if (type == QLatin1String("VST")) {
        // A "VST" number holds its price after the head digits. With 4 head and 5 price digits,
        // "1234005009" gives "00500", a price of 500. A number too short for both parts is passed
        // over silently when the CRM is on, as it may belong there.
        if (number.size() < Settings.HeadDigits + Settings.PriceDigits) {
            if (!Settings.CrmEnabled) RefuseBox(S("Invalid Voucher Length !"));
            return {};
        }
        priceText = number.mid(Settings.HeadDigits, Settings.PriceDigits);
    }
    TQuery q(S("qryVoucher"));
    q.DatabaseName = S("dbGavStk");
    q.SetSQL(S("Select M_ID, M_STATUS, M_CHECK_EXPIRY, M_DATE_EXPIRY, M_REFERENCE from MAS_VOUCHER Where M_ID = :id"));
    q.ParamByName(S("id"))->SetAsString(number);
    q.Open();
    if (q.IsEmpty()) {
        // No message with the CRM on: CrmFallback is still set, and Enter goes on to ask the CRM
        // program.
        if (!Settings.CrmEnabled) RefuseBox(S("Invalid Voucher !"));
        return {};
    }
    // The master knows the number, so the refusals from here on are final and the CRM program is
    // not asked.
    CrmFallback = false;
    auto field = [&q](const char *f) { return q.FieldByName(S(f)); };
    const bool checkExpiry = field("M_CHECK_EXPIRY")->AsString().trimmed() == QLatin1String("T");
    const QDateTime expiry = field("M_DATE_EXPIRY")->AsDateTime();
    const QString status = field("M_STATUS")->AsString().trimmed();
    // The expiry day itself still counts as valid. A voucher marked for checking but without a
    // valid date does not expire.
    if (checkExpiry && expiry.isValid() && Clock::Today() > expiry.date()) {
        RefuseBox(S("Voucher Expired !"));
        return {};
    }
    if (status == QLatin1String("F")) {
        RefuseBox(S("Voucher Not Active !"));
        return {};
    }
    if (status == QLatin1String("C")) {
        RefuseBox(S("Invalid Voucher !"));
        return {};
    }
    const QString reference = field("M_REFERENCE")->AsString();
    TDataSet &p = m_sale.tblsPymt;
    // Shared by both scan types. The expiry is cleared when there is none to write, so that the
    // date of a voucher entered earlier on the same row does not remain.
    auto setVoucher = [&](const char *kind) {
        EnsureEdit(p);
        p.FieldByName(S("PYMT_VCTYPE"))->SetAsString(S(kind));
        p.FieldByName(S("PYMT_VCID"))->SetAsString(number);
        p.FieldByName(S("PYMT_VCREFNO"))->SetAsString(reference);
        if (checkExpiry && expiry.isValid())
            p.FieldByName(S("PYMT_VCEXPIRY"))->SetAsDateTime(expiry);
        else
            p.FieldByName(S("PYMT_VCEXPIRY"))->Clear();
    };
    if (type == QLatin1String("VC")) {
        // Only the master data goes on the row; the amount is the cashier's.
        setVoucher("VC");
        // Closes the entry without a conclusion. The voucher is not put into the taken list and
        // its master status is unchanged.
        return {true, TOutcome::Cancel};
    }
    if (type != QLatin1String("VST")) return {true, TOutcome::Stay};

    // The price part is checked before the voucher is taken.
    if (!AsciiDigits(priceText)) {
        RefuseBox(S(kMsgVoucherValue));
        return {};
    }
    const Currency price = Currency::FromDouble(priceText.toDouble());
    // Taken at once, and only while still available: a till that took it a
    // moment ago wins.
    if (ConnectedDb("dbGavStk")
            .ExecSQL(S("Update MAS_VOUCHER set M_STATUS = 'C' Where M_ID = ? And M_STATUS = 'T'"), {number}) != 1) {
        RefuseBox(S("Invalid Voucher !"));
        return {};
    }
    // Marked as tracked so that a release sets the master row from "C" back to "T".
    Take(number, true);
    setVoucher("VST");
    p.FieldByName(S("PYMT_VCUPDATE"))->SetAsString(S("T"));
    m_view.ClearVoucherText();
    // Written with its decimals, so that decimal entry never reads it as cents.
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(price);
    m_screen.AmountText = FormatFloat(m_screen.AmountPicture, price.ToDouble());
    m_screen.LastProposedAmount = m_screen.AmountText;
    m_screen.View().AmountChanged();
    return {true, AfterConclusion()};
}

// Lets the CRM program validate the number, then applies this till's own checks of length, earlier
// use and value before anything is taken or written.
TVoucherEntry::TOutcome TVoucherEntry::CrmCheck(const QString &text) {
    TCrmExchange crm(CrmProgram, CrmTimeoutSeconds);
    const TCrmVoucher v = crm.ValidateVoucher(Customer.Id.trimmed(), text.trimmed());
    // The program did not run, so there is no verdict on the voucher; an empty message means that
    // nothing is shown.
    if (v.Run.Outcome == TCrmOutcome::NotRun) {
        if (!v.Run.Message.isEmpty()) ui::ShowError(v.Run.Message);
        return TOutcome::Stay;
    }
    if (!v.Run.Ok()) {
        RefuseBox(v.StatusMessage.isEmpty() ? v.Run.Message : v.StatusMessage);
        return TOutcome::Stay;
    }
    // The program may answer with another number than the one typed. Its number is the one stored,
    // so length and earlier use are checked on that one.
    QString number = v.VoucherCode.trimmed();
    if (number.isEmpty()) number = text.trimmed();
    if (number.size() > kMaxVoucherNumber) {
        RefuseBox(S("Invalid Voucher Length !"));
        return TOutcome::Stay;
    }
    // Unlike in PrefixCheck, the setting for use in a different receipt has no say here: a number
    // found in any stored voucher payment is refused.
    if (m_screen.UsedVoucherNumbers.contains(number) || UsedInStoredPayment(number)) {
        Refuse(S("Voucher already used! "), text);
        return TOutcome::Stay;
    }
    const QString valueText = v.VoucherValue.trimmed();
    // No value in the answer is accepted as zero, and the amount on the screen then stays. A value
    // that cannot be read, such as "12,50", is refused.
    std::optional<Currency> value = valueText.isEmpty() ? Currency() : VoucherFaceValue(valueText);
    if (!value) {
        Refuse(S(kMsgVoucherValue), valueText);
        return TOutcome::Stay;
    }
    Take(number, false);
    // The scan type is held in three places and all are cleared together. While the sale's copy is
    // empty StartGiftVoucher does not go ahead; RereadVoucherScanType restores the sale's and the
    // screen's copies.
    m_sale.Settings.VoucherScanType.clear();
    m_screen.Validation.VoucherScanType.clear();
    Settings.ScanType.clear();
    // A customer already on the sale is not replaced by the CRM customer.
    if (!SaleHasCustomer()) CopyCustomerToSale();
    TDataSet &p = m_sale.tblsPymt;
    EnsureEdit(p);
    p.FieldByName(S("PYMT_REMARK1"))->SetAsString(number);
    if (*value > Currency()) {
        p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(*value);
        m_screen.AmountText = FormatFloat(m_screen.AmountPicture, value->ToDouble());
        m_screen.LastProposedAmount = m_screen.AmountText;
        m_screen.View().AmountChanged();
    }
    return AfterConclusion();
}

// ---------------------------------------------------------------- the CRM customer

bool TVoucherEntry::SaleHasCustomer() const {
    return !m_sale.tblSales.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed().isEmpty();
}

void TVoucherEntry::ShowSaleCustomer() {
    TDataSet &h = m_sale.tblSales;
    Customer = {};
    Customer.Id = h.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed();
    Customer.Name = h.FieldByName(S("SALES_CUSTOMERDESC"))->AsString().trimmed();
    for (int i = 0; i < 4; ++i)
        Customer.Address[i] = h.FieldByName(QStringLiteral("SALES_CUSTOMERADD%1").arg(i + 1))->AsString().trimmed();
    Customer.Telephone = h.FieldByName(S("SALES_CUSTOMERTEL"))->AsString().trimmed();
}

// Overwrites the header's customer without asking, so callers test SaleHasCustomer() first. Values
// are trimmed before they are cut, so leading blanks do not use up the width.
void TVoucherEntry::CopyCustomerToSale() {
    TDataSet &h = m_sale.tblSales;
    EnsureEdit(h);
    // The header's columns are narrower than what a program may answer.
    auto set = [&h](const QString &field, const QString &value, int width) {
        h.FieldByName(field)->SetAsString(value.trimmed().left(width));
    };
    set(S("SALES_CUSTOMERID"), Customer.Id, 20);
    set(S("SALES_CUSTOMERDESC"), Customer.Name, 40);
    for (int i = 0; i < 4; ++i) set(QStringLiteral("SALES_CUSTOMERADD%1").arg(i + 1), Customer.Address[i], 40);
    set(S("SALES_CUSTOMERTEL"), Customer.Telephone, 20);
}

// Customer is replaced only after a successful answer, so a failed search keeps the one found
// before. The sale takes the customer at once if it has none.
bool TVoucherEntry::FindCrmCustomer(const QString &typed) {
    if (typed.trimmed().isEmpty()) return false;
    const TCrmCustomer c = TCrmExchange(CrmProgram, CrmTimeoutSeconds).FindCustomer(typed);
    if (!c.Run.Ok()) {
        if (!c.Run.Message.isEmpty()) ui::ShowError(c.Run.Message);
        return false;
    }
    m_sale.CrmLastPoint = c.Point;
    Customer = {};
    Customer.Id = c.Id;
    Customer.Name = c.Name;
    for (int i = 0; i < 4; ++i) Customer.Address[i] = c.Address[i];
    Customer.Telephone = c.Telephone();
    if (!SaleHasCustomer()) CopyCustomerToSale();
    return true;
}

// Fills only Customer and leaves the sale's header and CrmLastPoint alone. The header gets this
// customer when CrmCheck accepts a voucher and the sale still has none.
bool TVoucherEntry::SearchCrmCustomer() {
    const TCrmCustomer c = TCrmExchange(CrmProgram, CrmTimeoutSeconds).SearchCustomer();
    if (!c.Run.Ok()) {
        if (!c.Run.Message.isEmpty()) ui::ShowError(c.Run.Message);
        return false;
    }
    Customer = {};
    Customer.Id = c.Id;
    Customer.Name = c.Name;
    for (int i = 0; i < 4; ++i) Customer.Address[i] = c.Address[i];
    Customer.Telephone = c.Telephone();
    return true;
}

// ---------------------------------------------------------------- the gift-voucher action

TGiftVoucherStart StartGiftVoucher(TPaymentScreen &screen, const std::function<void()> &checkRight) {
    // Go stays false until the last step, so each early return below means that the entry must not
    // open.
    TGiftVoucherStart start;
    TdmKELV &sale = screen.Sale();
    const QString scanType = sale.Settings.VoucherScanType.trimmed().toUpper();
    if (scanType.isEmpty()) return start;

    // The first type of the list, as the list's local copy knows it.
    screen.Select(0);
    const TPayTypeItem *first = screen.Current();
    QString firstType;
    bool asksRemarks = false;
    if (first) sale.GetListPayType(first->Caption, firstType, asksRemarks);
    firstType = firstType.trimmed().toUpper();

    TQuery q(S("qryVoucherTypes"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_DESC from MAS_PAYMENT Where M_PAYTYPE = :paytype"));
    q.ParamByName(S("paytype"))->SetAsString(S("VC"));
    q.Open();
    QStringList voucherTypes;
    for (q.First(); !q.Eof(); q.Next()) voucherTypes << q.FieldByName(S("M_DESC"))->AsString();
    q.Close();
    if (voucherTypes.isEmpty()) {
        ui::ShowError(S("Voucher Payment Not Found !"));
        return start;
    }
    // With several voucher types the first type of the list has to be "VC", and the selection then
    // stays on it.
    if (voucherTypes.size() > 1 && firstType != QLatin1String("VC")) {
        ui::ShowError(S("Duplicate Voucher Found !\r\nPlease Highlight To Relevant Voucher"));
        return start;
    }
    // With exactly one voucher type the selection moves to it, wherever it stands in the list.
    if (voucherTypes.size() == 1 && !screen.SelectCaption(voucherTypes.front())) {
        // The store does not list its voucher type.
        ui::ShowError(S("Voucher Payment Not Found !"));
        return start;
    }
    // Only "VST" is stopped, the scan type whose entry changes the voucher's status in the master;
    // "VC" may go on.
    if (SysSettings().Office.UsingBackupLocation && scanType == QLatin1String("VST")) {
        ui::ShowError(S("Voucher Not Allow For Backup Mode !"));
        return start;
    }
    // The right is asked for after the setup checks, so nobody is asked for a voucher that could
    // not be entered anyway. RequirePositiveAmount leaves by exception, and Go is then never set.
    if (checkRight) checkRight();
    RequirePositiveAmount(screen, S("Gift Voucher Not Allow !"));
    start.Go = true;
    start.AsksRemarks = asksRemarks;
    return start;
}

// Brings back the scan type that CrmCheck cleared, from the register's ini file. An entry that is
// already built keeps its own copy in Settings.
void RereadVoucherScanType(TPaymentScreen &screen) {
    TdmKELV &sale = screen.Sale();
    if (!sale.Settings.CrmOn || !SysUtil || SysUtil->RegisterIni.isEmpty()) return;
    const TIniFile reg(SysUtil->RegisterIni);
    const QString sec = S("VOUCHER_OPTION");
    // Anything but exactly "T", a missing key included, leaves the current scan type as it is.
    if (reg.ReadString(sec, S("SCANNING_OPTION"), S("F")) != QLatin1String("T")) return;
    sale.Settings.VoucherScanType = reg.ReadString(sec, S("TYPE"), QString());
    screen.Validation.VoucherScanType = sale.Settings.VoucherScanType;
}

} // namespace payment
