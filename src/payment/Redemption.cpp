// Points redemption: the lookups, the lines, the fast-track cash check, the
// one write of the sale and the points it takes off, the void and the slip.
#include "payment/Redemption.h"

#include "payment/PaymentDb.h"
#include "platform/Latin1.h"

#include "devices/CashDrawer.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "sale/SaleWrite.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace payment {

namespace {

// Settings section that LoadSettings passes for the point balance, on-line printing and currency
// symbol settings.
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kCrLf = QStringLiteral("\r\n");

// Both overloads round through Currency, so points held as doubles land on the same two decimals
// as money and can be compared and subtracted without stray binary fractions.
Currency Round2(Currency v) { return RoundAmount(2, v); }
double Round2(double v) { return RoundAmount(2, Currency::FromDouble(v)).ToDouble(); }

// A column the dataset lacks reads as an empty string, so a caller cannot tell a missing column
// from an empty value. Use FieldByName where the column has to exist.
QString Text(TDataSet &ds, const char *field) {
    const TField *f = ds.FindField(S(field));
    return f ? f->AsString() : QString();
}
// As Text, with 0 for a column the dataset lacks.
double Number(TDataSet &ds, const char *field) {
    const TField *f = ds.FindField(S(field));
    return f ? f->AsFloat() : 0;
}

// The header's field, put in edit first.
TField *HeaderField(TdmKELV &sale, const char *field) {
    // The header stays in edit after this returns. Several fields can be set one after another,
    // and a caller that wants them stored has to Post, as VoidAll and WriteRedemption do.
    TDataSet &h = sale.tblSales;
    if (!Editing(h)) h.Edit();
    return h.FieldByName(S(field));
}

// A quantity change writes the line's packaging remark; an empty one is no
// remark, so the slip prints no blank line for it.
void ClearEmptyRemark(TDataSet &lines) {
    if (TField *remark = lines.FindField(S("SDTL_REMARK")); remark && !remark->IsNull() && remark->AsString().isEmpty())
        remark->Clear();
}

// Splits on CR LF and drops one empty piece at the end, so "A", CR LF, "B", CR LF gives two lines,
// not three. Blank lines inside the text are kept.
QStringList TextLines(const QString &text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split(kCrLf);
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Field, width and title of the search list when no usable settings file is found. The order
// matters: WithoutOtherCodes removes the code columns by position and expects PLU code, barcode
// and ALU in the first three places.
const TRedeemColumns &DefaultSearchColumns() {
    static const TRedeemColumns columns = {
        {S("M_PLUCODE"), 20, S("PLUCODE")},       {S("M_BARCODE"), 20, S("BARCODE")},
        {S("M_ALU"), 20, S("ALUCODE")},           {S("M_SHORTDESC"), 20, S("Short_Description")},
        {S("M_POINT"), 10, S("Point")},           {S("M_SALEUNIT"), 10, S("Sale_Unit")},
        {S("M_SHELF"), 10, S("Shelf")},           {S("M_REMARK"), 20, S("Remark")},
        {S("M_DESC"), 40, S("Long_Description")}, {S("M_ODESC"), 40, S("Other_Description")}};
    return columns;
}

const TRedeemColumns &DefaultLineColumns() {
    static const TRedeemColumns columns = {
        {S("SDTL_PLUNO"), 20, S("PLU Code")}, {S("SDTL_BARCODE"), 20, S("Bar Code")},
        {S("SDTL_ALU"), 20, S("ALU")},        {S("SDTL_SHORTDESC"), 40, S("Description")},
        {S("SDTL_QTY"), 10, S("Qty")},        {S("SDTL_UOM"), 12, S("Pack")},
        {S("SDTL_POINT"), 12, S("Point")},    {S("SDTL_TOTPOINT"), 12, S("TOTAL")}};
    return columns;
}

// An empty folder stays empty, which makes the settings path relative to the working directory.
// Adding the slash there would point it at the root of the file system.
QString ProgramFolder(const QString &folder) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// ---------------------------------------------------------------- lookups and columns

TRedeemColumns ReadRedeemColumns(const QString &file, const TRedeemColumns &defaults) {
    // One column per row, tab separated: field, width, title. A file that cannot be opened gives
    // the defaults, and so does one without a usable row, so the grid is not left without columns.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return defaults;
    TRedeemColumns columns;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty()) continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        TRedeemColumn c;
        c.Field = parts.value(0).trimmed().toUpper();
        bool ok = false;
        // A missing, unreadable, zero or negative width becomes 10. parts.value(1) gives an empty
        // string for a row with no second part, which fails the conversion and ends in the same
        // place.
        c.Width = parts.value(1).trimmed().toInt(&ok);
        if (!ok || c.Width <= 0) c.Width = 10;
        // Tabs inside the title are put back by the join. A row of just field and width, such as
        // M_ALU and 20, takes the field name M_ALU as its title.
        c.Title = parts.size() > 2 ? parts.mid(2).join(QLatin1Char('\t')).trimmed() : c.Field;
        // A row whose field name is blank is dropped, even when it has a width and a title.
        if (!c.Field.isEmpty()) columns << c;
    }
    return columns.isEmpty() ? defaults : columns;
}

TRedeemColumns RedeemSearchColumns(const QString &programFolder) {
    return ReadRedeemColumns(ProgramFolder(programFolder) + S("Setting/RedeemSearchField.txt"), DefaultSearchColumns());
}

TRedeemColumns RedeemLineColumns(const QString &programFolder) {
    return ReadRedeemColumns(ProgramFolder(programFolder) + S("Setting/RedeemField.txt"), DefaultLineColumns());
}

// An unknown setting returns an empty field and label. EnterItem then searches by barcode and
// calls the entry "CODE" in its message.
TRedeemCode RedeemLookupCode(int defaultCode) {
    switch (defaultCode) {
    case 0: return {S("M_PLUCODE"), S("SKU CODE")};
    case 1: return {S("M_BARCODE"), S("BAR CODE")};
    case 2: return {S("M_ALU"), S("ALU CODE")};
    default: return {};
    }
}

// Leaves the code column the lookup uses and removes the other two. With defaultCode 1, position 3
// (ALU) goes first and then position 1 (PLU code), so the barcode becomes the first column. It
// works by position, not by field name, so a list read from a file needs the same first three
// columns.
TRedeemColumns WithoutOtherCodes(TRedeemColumns columns, int defaultCode) {
    // Positions from 1, the higher first so the lower keeps its place.
    int first = 0, second = 0;
    switch (defaultCode) {
    case 0: first = 3, second = 2; break;
    case 1: first = 3, second = 1; break;
    case 2: first = 2, second = 1; break;
    default: return columns;
    }
    // A position past the end of a short list is skipped: with two columns and defaultCode 0,
    // position 3 is ignored and position 2 is removed.
    for (int position : {first, second})
        if (position <= columns.size()) columns.removeAt(position - 1);
    return columns;
}

// Decides whether the typed text is a code to look up or a request for the search list. Blank text
// opens the list; "3*" opens it with the quantity 3 kept as Prefix. "3*955" does not end in a
// star, so it stays in Text for EnterItem to take apart.
TRedeemLookup ParseRedeemLookup(const QString &text) {
    TRedeemLookup r;
    r.Text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        r.OpenSearch = true;
        r.Text.clear();
        return r;
    }
    if (trimmed.endsWith(QLatin1Char('*'))) {
        // Cut at the first star, so "2*3*" gives the prefix "2". A lone "*" has nothing before it,
        // fails the number test and stays as ordinary text.
        const QString before = trimmed.left(trimmed.indexOf(QLatin1Char('*')));
        const bool number = !before.isEmpty() && std::all_of(before.begin(), before.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('.');
        });
        if (number) {
            r.Prefix = before;
            r.OpenSearch = true;
            r.Text.clear();
        }
    }
    return r;
}

// Builds the full entry, from which the quantity is parsed, and the bare code for the lookup.
// Prefix "3" with text "955" gives the entry "3*955" and the code "955". Without a prefix, a typed
// "2*955" gives the code "955" as well.
void RedeemEntryText(const QString &prefix, const QString &lookupText, QString &entry, QString &code) {
    entry = prefix.isEmpty() ? lookupText : prefix + S("*") + lookupText;
    // The first star has to have something before it to count as a separator. "*955" has its star
    // at 0, so the whole text is taken as the code.
    const int star = int(entry.indexOf(QLatin1Char('*')));
    code = star >= 1 ? entry.mid(star + 1) : entry;
}

// The second line is laid out for 20 characters: "C:" and 7, a space, "P:" and 8 when there is a
// cash price, else "POINT:" and 14. A price of 5 with 100 points gives "C:   5.00 P:  100.00".
QString RedeemPoleText(const QString &desc, double netPrice, double points) {
    const QString pts = FormatFloat(S("0.00"), points);
    const QString second =
        netPrice > 0 ? S("C:%1 P:%2").arg(PadLeft(FormatFloat(S("0.00"), netPrice).trimmed(), 7), PadLeft(pts, 8))
                     : S("POINT:%1").arg(PadLeft(pts, 14));
    return desc.trimmed() + kCrLf + second;
}

// ---------------------------------------------------------------- the fast-track cash check

TFastTrackCheck CheckFastTrack(TDataSet &payTypes, Currency cashDue, Currency typed, bool redemptionHeader) {
    // Tests the typed cash against the amount due and the cash payment type, then returns either
    // an Error or a filled Payment. It stores nothing, but it opens payTypes if needed and leaves
    // its cursor on the cash row.
    TFastTrackCheck check;
    // Zero is refused even when nothing is due, and cash below the amount due is refused before
    // the payment type is looked at.
    if (typed == Currency() || typed < cashDue) {
        check.Error = S("Invalid Amount !");
        return check;
    }
    if (!payTypes.Active()) payTypes.Open();
    bool found = false;
    // The break leaves the cursor on the "CS" row. The limits, the drawer flag and the rounding
    // settings below are read from that current row, so nothing in between may move it.
    for (payTypes.First(); !payTypes.Eof(); payTypes.Next())
        if (Text(payTypes, "M_PAYTYPE").trimmed() == QLatin1String("CS")) {
            found = true;
            break;
        }
    if (!found) {
        check.Error = S("Cash Payment Not Found !");
        return check;
    }
    // A missing column counts as 0. For the lower limit that means no minimum beyond the checks
    // already made.
    const auto money = [&payTypes](const char *f) {
        const TField *field = payTypes.FindField(S(f));
        return field ? field->AsCurrency() : Currency();
    };
    const Currency amount = Round2(typed);
    const TField *high = payTypes.FindField(S("M_HIGHLIMIT"));
    // A type without an upper limit (none stored) takes any amount, as at
    // the tender.
    const bool highSet = high && !high->IsNull();
    if (amount < Round2(money("M_LOWLIMIT")) || (highSet && amount > Round2(money("M_HIGHLIMIT")))) {
        check.Error = S("Amount Below or Over Low And High Limit !");
        return check;
    }
    TFastTrackPayment p;
    p.OpensDrawer = Text(payTypes, "M_DRAWER") == QLatin1String("T");
    p.MastCode = Text(payTypes, "M_CODE");
    p.PayType = Text(payTypes, "M_PAYTYPE");
    p.Desc = Text(payTypes, "M_DESC").toUpper();
    // The amount as typed; the rounding below replaces it when the customer pays exactly the
    // amount due.
    p.Tendered = typed;
    if (Text(payTypes, "M_ROUND").trimmed() == QLatin1String("T")) {
        const QString method = Text(payTypes, "M_ROUND_METHOD");
        const Currency step = money("M_ROUND_AMT");
        const auto cashRounded = [&](Currency v) { return Currency::FromDouble(RoundCurrency(method, step, v)); };
        // An amount smaller than one rounding step cannot be paid in cash: with a step of 0.05, a
        // typed 0.03 is refused. DiscountReset tells the caller about this case; nothing is reset
        // here.
        if (redemptionHeader && amount > Currency() && amount < step) {
            check.Error = S("Amount Must Round To ") + FormatFloat(S("0.00"), step.ToDouble()) + S(" Cents !") + kCrLf +
                          S("- Discount Reset To 0");
            check.DiscountReset = true;
            return check;
        }
        const Currency due = Round2(cashDue);
        // When the customer hands over more than is due, the rounding is kept in RoundAdj and
        // Tendered stays as typed. With a step of 0.05 rounded to the nearest, 10.02 due and 20.00
        // typed give RoundAdj -0.02 and Tendered 20.00.
        if (amount != due) {
            const Currency r = cashRounded(due);
            if (amount > due) {
                if (r != due) p.RoundAdj = r - due;
            } else if (amount == r) {
                // Below the due amount only by its rounding: taken as paid.
                if (r != due) p.RoundAdj = r - due;
                p.Tendered = r;
            }
        } else {
            // Exact payment: the rounded amount is what counts as tendered. With the same step,
            // 10.02 due and 10.02 typed give Tendered 10.00 and RoundAdj -0.02.
            const Currency r = cashRounded(amount);
            if (r != due) p.RoundAdj = r - due;
            p.Tendered = r;
        }
    }
    check.Payment = p;
    return check;
}

// ---------------------------------------------------------------- the redemption

std::optional<TFastTrackPayment> TNullRedemptionDialogs::FastTrack(Currency, double) {
    // Raised rather than returned as an empty result, because Conclude takes an empty result for a
    // cancelled dialog and would return without telling the cashier anything.
    throw EPosError(S("The cash part cannot be taken here."));
}

// Keeps references to the sale, the dialogs and the devices, so they have to outlive this object;
// the destructor still works on the sale's tables.
TRedemption::TRedemption(TdmKELV &sale, IRedemptionDialogs &dialogs, IPaymentDevices &devices)
    : m_sale(sale), m_dialogs(dialogs), m_devices(devices) {
    LoadSettings();
}

// Leaving the screen throws away the lines not yet written. The customer is taken off the header
// when the redemption was neither concluded nor voided, the header is not marked complete and it
// does carry a customer.
TRedemption::~TRedemption() {
    // An exception leaving a destructor would end the program, so failures stop here.
    try {
        m_sale.tblPointDtl.CancelUpdates();
        m_sale.tblPointDtl.Close();
        TDataSet &h = m_sale.tblSales;
        // Conclude and VoidAll go on to start the next sale, so once either flag is set the header
        // may no longer be this redemption's and its customer is left alone.
        if (!Concluded && !Voided && h.Active() && !h.IsEmpty() &&
            h.FieldByName(S("SALES_COMPLETE"))->AsString() != QLatin1String("T") &&
            !h.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed().isEmpty())
            m_sale.ResetCustomer();
        if (dmFCustomer) dmFCustomer->CloseCustomerTables();
    } catch (const std::exception &) {
        // Closing lets go of what it can; the next sale opens afresh.
    }
}

// Read once, at construction; a setting changed later is not seen by this object. Several values
// are copied from the sale module, which has to have loaded its own settings before.
void TRedemption::LoadSettings() {
    Settings.DefaultCode = m_sale.Settings.DefaultCode;
    Settings.PrintPointBalance = KelvBool(kFront, S("PRINT CUSTOMER POINT BALANCE"), false);
    Settings.OnLinePrinting = KelvBool(kFront, S("ON-LINE PRINTING"), false);
    Settings.Receipt80 = KelvInt(S("RECEIPT SETTING"), S("RECEIPT COLUMN"), 40) == 80;
    Settings.KickDrawer = SysSettings().Devices.KickDrawer;
    Settings.UseOnlineStock = m_sale.UseOnlineStock;
    Settings.CurrencySymbol = KelvString(kFront, S("DISPLAY CURRENCY SYMBOL"), QString());
    Settings.Crm = m_sale.Settings.CrmOn;
    // A program path that is already set is kept, and the sale's chosen path fills an empty one.
    if (Settings.CrmProgram.isEmpty()) Settings.CrmProgram = m_sale.CrmChosenPath;
}

// The redeemable stock query is closed first so that opening it reads the rows afresh. The totals
// on the shared sale module start from 0 here, or those of an earlier redemption would carry over.
void TRedemption::Open() {
    if (dmFCustomer) {
        dmFCustomer->qryRedeemStk.Close();
        dmFCustomer->qryRedeemStk.Open();
    }
    if (!m_sale.tblPointDtl.Active()) m_sale.tblPointDtl.Open();
    m_sale.RedeemQtyTotal = m_sale.RedeemPointTotal = m_sale.RedeemNetTotal = 0;
    m_sale.RedeemLineCount = 0;
}

// ---------------------------------------------------------------- the customer

bool TRedemption::LoadCustomer(const QString &code) {
    // With the CRM on, the customer and points come from the external program and are copied onto
    // the header; otherwise they come from the customer tables. A customer who is not found
    // returns false before the header is touched, so the one already there stays.
    if (Settings.Crm) {
        TCrmExchange crm(Settings.CrmProgram);
        TCrmCustomer answer = crm.FindCustomer(code.trimmed());
        if (!answer.Run.Ok()) {
            // A run that failed without a message returns false and shows nothing.
            if (!answer.Run.Message.isEmpty()) ui::ShowError(answer.Run.Message);
            return false;
        }
        CrmCustomer = answer;
        m_sale.CrmLastPoint = answer.Point;
        QString shown;
        // No readable points value counts as 0 points.
        m_crmPoints = m_sale.RedeemablePoints(shown).value_or(0);
        // The answer's values go onto the header as field values only.
        HeaderField(m_sale, "SALES_CUSTOMERID")->SetAsString(answer.Id);
        HeaderField(m_sale, "SALES_CUSTOMERDESC")->SetAsString(answer.Name);
        const char *address[4] = {"SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3",
                                  "SALES_CUSTOMERADD4"};
        for (int i = 0; i < 4; ++i) HeaderField(m_sale, address[i])->SetAsString(answer.Address[i].trimmed());
        HeaderField(m_sale, "SALES_CUSTOMERTEL")->SetAsString(answer.Telephone().trimmed());
        // Set after the header fields, so an error while filling them does not newly mark a
        // customer as chosen.
        m_customerOn = true;
        return true;
    }
    if (!dmFCustomer || code.trimmed().isEmpty()) return false;
    if (!dmFCustomer->OpenCustomer(code.trimmed(), true)) return false;
    TQuery &c = dmFCustomer->qryCustomer;
    HeaderField(m_sale, "SALES_CUSTOMERID")->SetAsString(c.FieldByName(S("M_CODE"))->AsString());
    dmFCustomer->SetPointAvail(Number(c, "Point"));
    m_customerOn = true;
    return true;
}

// The search supplies just the id. LoadCustomer asks the CRM again with it, so a searched customer
// and a typed one reach the header by the same path.
bool TRedemption::SearchCrmCustomer() {
    if (!Settings.Crm) return false;
    TCrmExchange crm(Settings.CrmProgram);
    const TCrmCustomer answer = crm.SearchCustomer();
    if (!answer.Run.Ok()) {
        if (!answer.Run.Message.isEmpty()) ui::ShowError(answer.Run.Message);
        return false;
    }
    return LoadCustomer(answer.Id);
}

// Refused while there are lines, as EnterItem accepts lines only with a customer chosen. Returns
// false as well when there is no customer to take off.
bool TRedemption::ResetCustomer() {
    if (HasLines() || !m_customerOn) return false;
    m_sale.ResetCustomer();
    if (Settings.Crm) {
        m_sale.CrmLastPoint = S("0");
        m_crmPoints = 0;
        CrmCustomer = TCrmCustomer{};
    }
    m_customerOn = false;
    return true;
}

bool TRedemption::HasCustomer() const { return m_customerOn; }

// Read from the header rather than from a copy, so it gives the code that would be stored with the
// sale.
QString TRedemption::CustomerCode() const {
    if (!m_customerOn) return QString();
    return m_sale.tblSales.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed();
}

QString TRedemption::CustomerName() const {
    if (!m_customerOn) return QString();
    if (Settings.Crm) return CrmCustomer.Name;
    return dmFCustomer ? Text(dmFCustomer->qryCustomer, "M_DESC").trimmed() : QString();
}

// The points as they were loaded with the customer; adding lines does not lower the figure.
// Without the CRM the stored balance is read again in TakeOffPoints, and that reading decides
// whether the points are enough.
double TRedemption::Points() const {
    if (!m_customerOn) return 0;
    if (Settings.Crm) return m_crmPoints;
    return dmFCustomer ? Number(dmFCustomer->qryCustomer, "Point") : 0;
}

// Without a customer the panel comes back empty. The CRM answer fills no short description, class
// or fax, so those keep their initial values.
TRedeemCustomerPanel TRedemption::CustomerPanel() const {
    TRedeemCustomerPanel p;
    if (!m_customerOn) return p;
    if (Settings.Crm) {
        const TCrmCustomer &c = CrmCustomer;
        p.Code = c.Id;
        p.Name = c.Name;
        p.Birthday = c.Dob;
        p.Email = c.Email;
        p.HPhone = c.Telephone();
        p.Nric = c.Nric;
        p.Expire = c.Expiry;
        for (const QString &line : c.Address) p.Address << line;
        return p;
    }
    if (!dmFCustomer || !dmFCustomer->qryCustomer.Active()) return p;
    TDataSet &c = dmFCustomer->qryCustomer;
    auto text = [&c](const char *field) { return Text(c, field).trimmed(); };
    p.Code = text("M_CODE");
    p.Name = text("M_DESC");
    p.ShortDesc = text("M_SHORTDESC");
    p.CustomerClass = text("M_CLASS");
    p.Birthday = text("M_BIRTHDAY");
    p.Email = text("M_EMAIL");
    p.HPhone = text("M_HPHONE");
    p.Nric = text("M_IC");
    p.Fax = text("M_FAX");
    p.Expire = text("M_EXPIRE");
    p.Address = QStringList{text("M_ADDR1"), text("M_ADDR2"), text("M_ADDR3")};
    return p;
}

// ---------------------------------------------------------------- lines

bool TRedemption::HasLines() const { return m_sale.tblPointDtl.Active() && !m_sale.tblPointDtl.IsEmpty(); }

// Takes one typed or picked item to a line: builds the entry, finds the stock item, checks that it
// has points, parses the quantity, then raises an existing line or adds a new one. It leaves by
// exception when there is no customer, no such item or no points.
void TRedemption::EnterItem(const QString &lookupText, const QString &prefix) {
    if (!m_customerOn) throw EPosError(S("Please choose the customer first."));
    // Reopens the stock query on every way out, including the exceptions below. Its own errors are
    // caught because one thrown while another exception unwinds would end the program.
    struct ReopenStock {
        TdmKELV &sale;
        ~ReopenStock() {
            try {
                sale.ReopenStockQuery();
            } catch (const std::exception &) {
                // The next lookup opens it again.
            }
        }
    } reopen{m_sale};
    QString entry, code;
    RedeemEntryText(prefix, lookupText.trimmed(), entry, code);
    const TRedeemCode lookup = RedeemLookupCode(Settings.DefaultCode);
    // An unknown default code setting searches by barcode.
    const QString field = lookup.Field.isEmpty() ? S("M_BARCODE") : lookup.Field;
    const std::optional<TStockItem> found =
        code.trimmed().isEmpty() ? std::nullopt : m_sale.FindStockItem(field, code.trimmed());
    if (!found) throw EPosError((lookup.Label.isEmpty() ? S("CODE") : lookup.Label) + S(" Not Found !"));
    m_sale.ShowAddItemWarnings(code.trimmed());
    const TStockItem &item = *found;
    const double points = item.Point;
    // Written as a negated test so that a value that is not a number is refused together with zero
    // and negative points.
    if (!(points > 0)) {
        m_sale.ShowErrorDlg(S("Not A Redeem Item For Point : "), QString::number(points, 'g', 15));
        Abort();
    }
    TDataSet &lines = m_sale.tblPointDtl;
    // A line still in edit is posted before the cursor moves, so its changes are settled before
    // the search below.
    if (Editing(lines)) lines.Post();
    lines.First();
    // The full entry goes in, so that a quantity before the star is seen. An item without a
    // positive sale unit counts as a unit of 1.
    const double entered = m_sale.ParseEntryQty(entry, item.SaleUnit > 0 ? item.SaleUnit : 1);
    const QString &link = item.PluLinkId;
    // Entering the same item again raises its line: 2 on the line and 3 entered give one line of
    // 5. With on-line printing, a repeated item gets a line of its own. A successful Locate also
    // moves the cursor to the line that is edited.
    if (!Settings.OnLinePrinting && lines.Locate(S("SDTL_PLULINKID"), link)) {
        lines.Edit();
        TField *qty = lines.FieldByName(S("SDTL_QTY"));
        qty->SetAsFloat(qty->AsFloat() + entered);
        ClearEmptyRemark(lines);
        lines.Post();
    } else {
        AddLine(item, entered);
    }
    // Both branches leave the cursor on the line just changed or added, and the display text is
    // read from that row.
    m_devices.PoleDisplay(
        RedeemPoleText(Text(lines, "SDTL_SHORTDESC"), Number(lines, "SDTL_NETPRICE"), Number(lines, "SDTL_POINT")));
}

// Fills a new line from the stock item. The quantity goes through the same clearing of the empty
// remark as in EnterItem and ChangeQty. Any failure cancels the half-filled line before the error
// goes on.
void TRedemption::AddLine(const TStockItem &item, double qty) {
    TDataSet &lines = m_sale.tblPointDtl;
    auto l = [&lines](const char *f) { return lines.FieldByName(S(f)); };
    lines.Append();
    try {
        l("SDTL_PLUNO")->SetAsString(item.PluCode);
        l("SDTL_SHORTDESC")->SetAsString(item.Description(m_sale.ItemDescField));
        l("SDTL_PLULINKID")->SetAsString(item.PluLinkId);
        l("SDTL_QTY")->SetAsFloat(qty);
        // Has to come after the quantity is set, since setting it is what writes the remark.
        ClearEmptyRemark(lines);
        l("SDTL_BARCODE")->SetAsString(item.Barcode);
        l("SDTL_UOM")->SetAsString(item.StockPack.toUpper());
        l("SDTL_DATETIME")->SetAsDateTime(Clock::Now());
        l("SDTL_ALU")->SetAsString(item.Alu);
        l("SDTL_ITEMTYPE")->SetAsString(item.Type);
        l("SDTL_POINT")->SetAsFloat(item.Point);
        // The average cost is preferred; when it is zero or the backend module is absent, the
        // item's own unit cost is used, rounded to the configured cost decimals.
        Currency cost = dmFBackEnd ? dmFBackEnd->GetAvgCost(item.PluLinkId) : Currency();
        if (cost == Currency()) cost = RoundAmount(SysSettings().Formats.CostDecimals, item.UnitCost);
        l("SDTL_UNITCOST")->SetAsCurrency(cost);
        l("SDTL_CONS_FLAG")->SetAsString(S("F"));
        l("SDTL_CONS_RATE")->SetAsFloat(0);
        l("SDTL_WITHPURCHASE")->SetAsString(QString());
        // For columns the lines table may lack: a missing one is skipped, while the fields set
        // through l() are expected to exist.
        auto copy = [&lines](const char *to, const QString &value) {
            if (TField *f = lines.FindField(S(to))) f->SetAsString(value);
        };
        for (const auto &[to, value] : item.LineClassification()) copy(to, *value);
        copy("SDTL_STK_LINKCODE", item.LinkCode);
        copy("SDTL_STK_STATUS", item.Status);
        if (TField *flags = lines.FindField(S("SDTL_FUNCSTATUS"))) {
            // A flag field that reports no size is treated as 10 characters wide. Flag 3 becomes
            // '1' when the item asks for more than one copy, else '0'; the old text is passed in
            // so the other flags are carried along.
            const int width = flags->Size() > 0 ? flags->Size() : 10;
            flags->SetAsString(SetFlagChar(flags->AsString(), width, 3,
                                           item.NoReceiptCopies() > 1 ? QLatin1Char('1') : QLatin1Char('0')));
        }
        l("SDTL_ALTBARCODE")->SetAsString(item.AltBarcode);
        // The price of a redemption line is the cash the item asks for besides its points.
        l("SDTL_SELLPRICE")->SetAsFloat(item.CashRedeem);
        lines.Post();
    } catch (...) {
        // Without the cancel, the unfinished line would stay in the dataset in insert state and
        // the next Post would try to store it.
        if (Editing(lines)) lines.Cancel();
        throw;
    }
}

// A change that would bring the quantity below 1 is ignored without a message, so 1 with a delta
// of -1 stays 1. Taking a line off is the work of VoidItem.
void TRedemption::ChangeQty(int delta) {
    TDataSet &lines = m_sale.tblPointDtl;
    if (!HasLines()) return;
    TField *qty = lines.FieldByName(S("SDTL_QTY"));
    const double next = qty->AsFloat() + delta;
    if (next < 1) return;
    if (!Editing(lines)) lines.Edit();
    qty->SetAsFloat(next);
    ClearEmptyRemark(lines);
    lines.Post();
}

// Records the void through the stored procedure and deletes the current line. The payment check
// runs first, even when there turns out to be no line to void.
void TRedemption::VoidItem() {
    TDataSet &h = m_sale.tblSales;
    m_sale.ExecChkPymt(Text(h, "SALES_STORE"), Text(h, "SALES_CTRNO"), h.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    if (!HasLines()) return;
    TDataSet &lines = m_sale.tblPointDtl;
    if (Editing(lines)) lines.Post();
    try {
        TStoredProc &sp = m_sale.spItemVoid;
        // Counter and store come from the signed-on session when there is one, and from the header
        // otherwise.
        sp.ParamByName(S("ICTRNO"))->SetAsString(SysUtil ? SysUtil->CounterCode : Text(h, "SALES_CTRNO"));
        sp.ParamByName(S("IDATE"))->SetAsDateTime(Clock::Now());
        sp.ParamByName(S("ISHIFT"))->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
        sp.ParamByName(S("IOPERID"))->SetAsString(SysUtil ? SysUtil->UserID : QString());
        sp.ParamByName(S("IPAYCODE"))->SetAsString(S("IV"));
        sp.ParamByName(S("IPAYDESC"))->SetAsString(S("ITEM VOID"));
        sp.ParamByName(S("ITYPE"))->SetAsString(S("T"));
        sp.ParamByName(S("ITOTAL"))->SetAsFloat(0);
        sp.ParamByName(S("IREMARK1"))->SetAsString(QString());
        sp.ParamByName(S("IREMARK2"))->SetAsString(QString());
        sp.ParamByName(S("ISTORE"))->SetAsString(SysUtil ? SysUtil->StoreCode : Text(h, "SALES_STORE"));
        sp.ExecProc();
        sp.Close();
    } catch (const std::exception &) {
        // The line goes whatever the void record says.
        lines.Delete();
        // Passed on after the delete, so the caller learns that the void record failed although
        // the line is gone.
        throw;
    }
    lines.Delete();
}

// Voids the whole redemption as one write, then prints the void slip and starts the next sale.
// Returns false when there are no lines; a failed write raises an error and leaves Voided unset.
bool TRedemption::VoidAll() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &lines = m_sale.tblPointDtl;
    // Kept apart from the header because StartNextSale runs at the end, after which the header no
    // longer has to show this transaction.
    m_sale.ConcludedCtrNo = Text(h, "SALES_CTRNO");
    m_sale.ConcludedTransNo = Text(h, "SALES_TRANSNO");
    ReceiptCustomer = Text(h, "SALES_CUSTOMERID");
    if (!HasLines()) {
        m_sale.ShowErrorDlg(QString(), S("Nothing to Void !"));
        return false;
    }
    if (Editing(lines)) lines.Post();
    const QString store = Text(h, "SALES_STORE");
    const int transNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    m_sale.ExecChkPymt(store, m_sale.ConcludedCtrNo, transNo);

    // The voided lines and header are stored together with the void record.
    TDatabase &front = *m_sale.tblSales.Database();
    if (!front.Connected()) front.Open();
    try {
        TSaleWrite write(m_sale, {&front}, TSaleWrite::TOnFailure::Keep);
        HeaderField(m_sale, "SALES_STATUS")->SetAsString(S("AV"));
        h.Post();
        // The order is header, lines, then the void records, all before Commit. The lines stay
        // pending until CommitUpdates below, so after a failure they are still there to be written
        // again.
        lines.ApplyUpdates();
        write.WriteRows(true);
        TStoredProc &sp = m_sale.spItemVoid;
        sp.ParamByName(S("ICTRNO"))->SetAsString(m_sale.ConcludedCtrNo);
        sp.ParamByName(S("IDATE"))->SetAsDateTime(Clock::Now());
        sp.ParamByName(S("ISHIFT"))->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
        sp.ParamByName(S("IOPERID"))->SetAsString(SysUtil ? SysUtil->UserID : QString());
        sp.ParamByName(S("IPAYCODE"))->SetAsString(S("AV"));
        sp.ParamByName(S("IPAYDESC"))->SetAsString(S("ALL VOID"));
        sp.ParamByName(S("ITYPE"))->SetAsString(S("T"));
        sp.ParamByName(S("ITOTAL"))->SetAsFloat(0);
        sp.ParamByName(S("IREMARK1"))->SetAsString(QString());
        sp.ParamByName(S("IREMARK2"))->SetAsString(QString());
        sp.ParamByName(S("ISTORE"))->SetAsString(store);
        sp.ExecProc();
        sp.Close();
        TStoredProc &st = m_sale.spSetStatus;
        st.ParamByName(S("ISTORE"))->SetAsString(store);
        st.ParamByName(S("ICTRNO"))->SetAsString(m_sale.ConcludedCtrNo);
        st.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
        st.ParamByName(S("ISTATUS"))->SetAsString(S("AV"));
        st.ParamByName(S("ICOMPLETEFLG"))->SetAsString(QString());
        st.ExecProc();
        st.Close();
        write.Commit();
    } catch (const EAbort &) {
        // An abort passes through unchanged; wrapping it like the errors below would turn a quiet
        // cancel into an error message.
        throw;
    } catch (const std::exception &e) {
        throw EPosError(S("The redemption was not voided: ") + QString::fromUtf8(e.what()));
    }
    lines.CommitUpdates();
    // Set as soon as the write is committed and before the slip, so that trouble in printing
    // cannot make CanClose offer the same void again.
    Voided = true;
    try {
        m_sale.PrintAllVoidSlip();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        ui::ShowError(S("The redemption is voided; its void slip was not printed: ") + QString::fromUtf8(e.what()));
    }
    m_sale.StartNextSale();
    return true;
}

// ---------------------------------------------------------------- the conclusion

bool TRedemption::Conclude() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &lines = m_sale.tblPointDtl;
    if (Editing(lines)) lines.Post();
    if (!HasLines()) {
        m_sale.ShowErrorDlg(QString(), S("Nothing To Post !"));
        return false;
    }
    // The totals decide whether cash is asked for and how much, so they are worked out again after
    // the last line is posted.
    m_sale.RecalcRedemptionTotals();
    CashPart = m_sale.RedeemNetTotal > 0;
    std::optional<TFastTrackPayment> cash;
    if (CashPart) {
        // An empty result means the cashier backed out. Nothing has been written by then, so the
        // redemption stays on the screen as it was.
        cash = m_dialogs.FastTrack(Currency::FromDouble(m_sale.RedeemNetTotal), m_sale.RedeemPointTotal);
        if (!cash) return false;
        m_sale.DrawerToOpen = cash->OpensDrawer;
        if (Settings.KickDrawer && m_sale.DrawerToOpen) devices::KickCashDrawerAtSale();
    } else {
        if (!m_dialogs.ConfirmPosting()) return false;
    }
    m_sale.ConcludedCtrNo = Text(h, "SALES_CTRNO");
    m_sale.ConcludedTransNo = Text(h, "SALES_TRANSNO");
    ReceiptCustomer = Text(h, "SALES_CUSTOMERID");

    // Raises on failure, so nothing below runs for a redemption that was not stored. From the next
    // line on it is stored, and later failures are reported without undoing it.
    WriteRedemption(cash);
    Concluded = true;

    // Uses the SALES_ONLINEBUFF text that WriteRedemption put on the header, so it has to follow
    // the write.
    if (Settings.UseOnlineStock) {
        try {
            m_sale.StartStkUpdate(m_sale.ConcludedTransNo, h.FieldByName(S("SALES_ONLINEBUFF")), S("-"));
        } catch (const std::exception &e) {
            ui::ShowError(S("The redemption is stored; the stock balance was not updated: ") +
                          QString::fromUtf8(e.what()));
        }
    }
    if (cash) {
        // For 20.00 tendered on 15.50 the change is 4.50. Nothing is shown when there is no change
        // to give.
        const Currency change = Round2(cash->Tendered - Currency::FromDouble(m_sale.RedeemNetTotal));
        if (change > Currency()) {
            // Each half of the text fills 20 characters: "Tendered" is 8 long and leaves 12 for
            // its amount, "CHANGE" is 6 and leaves 14. The halves are joined without a line break.
            const int half = 20;
            const QString tendered = FormatFloat(S("#,0.00"), cash->Tendered.ToDouble());
            const QString changeText = FormatFloat(S("#,0.00"), change.ToDouble());
            m_devices.PoleDisplay(S("Tendered") + PadLeft(tendered, half - 8) + S("CHANGE") +
                                  PadLeft(changeText, half - 6));
        }
    }
    // The CRM is told after the commit because its program has no part in the database
    // transaction. RedeemedPoints was summed in WriteRedemption.
    if (Settings.Crm) {
        TCrmExchange crm(Settings.CrmProgram);
        const TCrmRun run = crm.ReportRedemption(TCrmSale::FromHeader(m_sale), RedeemedPoints);
        if (!run.Ok() && !run.Message.isEmpty())
            ui::ShowError(S("The redemption is stored; the CRM was not told: ") + run.Message);
    }
    // The slip reads the header and the lines, so it has to come before StartNextSale.
    PrintSlip();
    m_sale.StartNextSale();
    return true;
}

// Stores header, lines, payment and the points taken off under one TSaleWrite, so that they are
// committed together or not at all. It also sets RedeemedPoints and NewBalance, which the slip and
// the CRM report need afterwards.
void TRedemption::WriteRedemption(const std::optional<TFastTrackPayment> &cash) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &lines = m_sale.tblPointDtl;
    TDatabase &front = *m_sale.tblSales.Database();
    if (!front.Connected()) front.Open();
    TDatabase &stock = ConnectedDb("dbGavStk");
    // The remote redeem databases keep the balance row when they are in use.
    TDatabase *balanceDb = &stock;
    if (!Settings.Crm && dmFCustomer && dmFCustomer->qryCustBalance.Database())
        balanceDb = dmFCustomer->qryCustBalance.Database();
    // The databases are connected before the write is set up on them.
    if (!balanceDb->Connected()) balanceDb->Open();

    const QString store = Text(h, "SALES_STORE"), ctrNo = Text(h, "SALES_CTRNO");
    const int transNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    const QString customer = Text(h, "SALES_CUSTOMERID").trimmed();
    // Hook called after the sale rows and again after the points, both times before Commit. An
    // exception thrown from it therefore fails the whole write.
    const auto step = [this](const char *name) {
        if (OnWriteStep) OnWriteStep(S(name));
    };

    // The last line's sequence number is handed on together with the transaction number to collect
    // the stock lines, so the cursor has to stand on the last row here.
    lines.Last();
    QStringList stkLines;
    m_sale.GetOnlineStkLines(QString::number(transNo), lines.FieldByName(S("SDTL_SEQNO"))->AsInteger(), stkLines);

    try {
        // A failure puts the redemption back on the screen as it was: the
        // header as before, its lines still waiting to be written.
        std::optional<TSaleWrite> write;
        // The balance database is listed when it differs from the stock database, so that the same
        // database is not entered twice. The write is declared inside the try, so it is already
        // destroyed when the handler below composes its message.
        if (balanceDb == &stock)
            write.emplace(m_sale, std::initializer_list<TDatabase *>{&front, &stock});
        else
            write.emplace(m_sale, std::initializer_list<TDatabase *>{&front, &stock, balanceDb});

        HeaderField(m_sale, "SALES_STATUS")->SetAsString(S("RD"));
        // Stored completed in the same write, so a till that stops here
        // never leaves an open redemption.
        h.FieldByName(S("SALES_COMPLETE"))->SetAsString(S("T"));
        h.FieldByName(S("SALES_ONLINEBUFF"))->SetAsString(stkLines.join(QLatin1Char('\n')));
        Currency change;
        if (cash) {
            // Stays zero for a redemption of points alone, where the header's change and rounding
            // are not set here.
            change = Round2(cash->Tendered - Currency::FromDouble(m_sale.RedeemNetTotal));
            h.FieldByName(S("SALES_CHANGE"))->SetAsCurrency(change);
            h.FieldByName(S("SALES_ROUND_ADJ"))->SetAsCurrency(cash->RoundAdj);
        }
        h.Post();
        lines.ApplyUpdates();
        write->WriteRows(true);

        if (cash) {
            // A redemption has at most one payment, so its sequence number is fixed at 1, and
            // ComposeSlip finds the row by that number. Pymt_PayAmt takes what was tendered and
            // Pymt_actPaid the cash total of the lines: 20.00 and 15.50 in a sale with 4.50
            // change.
            front.ExecSQL(
                S("Insert Into Pos_Payment (Pymt_Store, Pymt_CtrNo, Pymt_TransNo, Pymt_SeqNo, Pymt_Status, "
                  "Pymt_PayByCode, Pymt_PayByCodeDesc, Pymt_PayAmt, PYMT_DATETIME, Pymt_actPaid, Pymt_OperID, "
                  "Pymt_OperShift, Pymt_CustID, Pymt_MastCode, Pymt_RcptNo, Pymt_Sales_DateTime, "
                  "Pymt_Sales_CustomerID, Pymt_Sales_PriceLvl, Pymt_Round_Adj) "
                  "values (?, ?, ?, 1, 'RD', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {store, ctrNo, transNo, cash->PayType, cash->Desc, cash->Tendered.ToDouble(), QVariant(Clock::Now()),
                 m_sale.RedeemNetTotal, Text(h, "SALES_OPERID"), Text(h, "SALES_SHIFT"), customer, cash->MastCode,
                 h.FieldByName(S("SALES_RCPTNO"))->AsInteger(), QVariant(Clock::Now()), customer,
                 Text(h, "SALES_PRICELVL"), cash->RoundAdj.ToDouble()});
            TStoredProc &paid = m_sale.spUpdPaid;
            paid.ParamByName(S("ISTORE"))->SetAsString(store);
            paid.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
            paid.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
            // A redemption carries no deposit and no split link, so these are passed as zeros.
            for (const char *f : {"IDEPAMT", "IDEPAMT2", "IDEPPAID"}) paid.ParamByName(S(f))->SetAsFloat(0);
            for (const char *f : {"ISPLINK", "ISPLINK2"}) paid.ParamByName(S(f))->SetAsInteger(0);
            paid.ParamByName(S("ISTATUS"))->SetAsString(S("RD"));
            paid.ExecProc();
            paid.Close();
            TStoredProc &ch = m_sale.spUpdSalesChange;
            ch.ParamByName(S("ISTORE"))->SetAsString(store);
            ch.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
            ch.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
            ch.ParamByName(S("IVALUE"))->SetAsFloat(change.ToDouble());
            ch.ExecProc();
            ch.Close();
        }
        step("sale");

        // Summed from the rows just written, over the same connection, so the points taken off
        // match the stored lines rather than the totals on the screen. No rows give a null sum,
        // which counts as 0.
        const QVariant sum = front.SelectValue(
            S("Select sum(SDTL_TOTPOINT) from POS_SALESDTL Where SDTL_STORE = ? and SDTL_CTRNO = ? and "
              "SDTL_TRANSNO = ?"),
            {store, ctrNo, transNo});
        RedeemedPoints = sum.isNull() ? 0 : Round2(sum.toDouble());
        // With the CRM on, no balance row is changed here: the new balance is worked out from the
        // points loaded with the customer, and the CRM is told later by Conclude.
        if (Settings.Crm)
            NewBalance = Round2(m_crmPoints - RedeemedPoints);
        else
            TakeOffPoints(*balanceDb, customer, RedeemedPoints);
        step("points");
        write->Commit();
    } catch (const std::exception &e) {
        // An abort goes on as it is; other errors are wrapped in a message saying that nothing was
        // stored.
        if (dynamic_cast<const EAbort *>(&e)) throw;
        throw EPosError(S("The redemption was not stored: ") + QString::fromUtf8(e.what()) +
                        S("\r\nNo points were taken off; please try again."));
    }
    // Runs after the commit, because it ends the pending state of the lines. Done earlier, a
    // failed commit would leave lines that no longer count as unwritten.
    lines.CommitUpdates();
}

// Checks and lowers the customer's balance on the database chosen by the caller, which may be a
// remote one despite the parameter's name. A missing row, a null balance or too few points raises
// an error, and that fails the whole redemption.
void TRedemption::TakeOffPoints(TDatabase &stock, const QString &customer, double points) {
    const QVariant opening =
        stock.SelectValue(S("Select CB_OPOINT from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {customer});
    const QVariant held = stock.SelectValue(S("Select CB_TPOINT from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {customer});
    // Read inside the write's transaction: points another counter redeemed
    // meanwhile are seen here, and the redemption is refused whole.
    if (!held.isValid() || held.isNull() || Round2(held.toDouble()) < points)
        throw EPosError(S("The customer holds %1 points, fewer than the %2 redeemed.")
                            .arg(FormatFloat(S("0.00"), held.toDouble()), FormatFloat(S("0.00"), points)));
    // With 500 held and 120 redeemed, the new balance is 380 and the three redeemed totals each
    // grow by 120. The update writes this computed value instead of subtracting in SQL, so it
    // relies on the balance read just above.
    NewBalance = Round2(held.toDouble() - points);
    // The coalesce calls let a total that was never filled start from 0; null plus a number would
    // stay null. The date is stored as midnight of the current day.
    stock.ExecSQL(S("Update SAL_CUSTOMER_BAL set CB_TPOINT = ?, CB_RPOINT = coalesce(CB_RPOINT, 0) + ?, "
                    "CB_MRPOINT = coalesce(CB_MRPOINT, 0) + ?, CB_YRPOINT = coalesce(CB_YRPOINT, 0) + ?, "
                    "CB_LASTTRANSDATE = ? Where CB_CODE = ?"),
                  {NewBalance, points, points, points, QVariant(QDateTime(Clock::Today(), QTime(0, 0))), customer});
    // The log entry takes the opening points read above; a customer without them is logged with 0.
    if (dmFBackEnd)
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S("CB_RPOINT"), Currency::FromDouble(points),
                                      Currency::FromDouble(opening.toDouble()));
}

// ---------------------------------------------------------------- the slip

QStringList TRedemption::ComposeSlip() {
    // Builds the 40-column slip from the current header and lines, plus RedeemedPoints and
    // NewBalance. WriteRedemption has to have run, and StartNextSale must not have run yet.
    TDataSet &h = m_sale.tblSales;
    TDataSet &lines = m_sale.tblPointDtl;
    // Plain rows fill 40 columns, such as "TOTAL POINT" (11) and a figure padded to 29. The other
    // form puts the text between "<" and ">" and pads it to 22.
    const bool plain = SysSettings().Receipt.Receipt40ColOnLPT;
    const QString sym = Settings.CurrencySymbol;
    const auto money = [&sym](double v) { return sym + S(" ") + FormatFloat(S("#,0.00"), v); };
    const auto pts = [](double v) { return FormatFloat(S("#,0.00"), v); };
    QStringList r;
    r << TextLines(m_sale.ComposeReceiptHeader());
    r << Replicate(S("-"), 40);
    m_sale.AddReceiptItemHeading(r, S("RD"));
    int count = 0;
    double qtySum = 0;
    {
        // Bound controls are held off while the cursor walks through the lines. The inner block
        // ends that as soon as the loop is done.
        TDisabledControls quiet(lines, true);
        for (lines.First(); !lines.Eof(); lines.Next()) {
            m_sale.ComposeItemLines(r, lines, QString());
            ++count;
            qtySum += Number(lines, "SDTL_QTY");
        }
    }
    r << Spaces(40);
    // The quantity sum loses its fraction before formatting, so 2.5 is printed as 2.
    r << PadRight(S("Item(s) : ") + QString::number(count), 20) +
             PadLeft(S("Qty(s) : ") + FormatFloat(SysSettings().Formats.QtyPicture, double(qint64(qtySum))), 20);
    r << Replicate(S("-"), 40);
    // The points before this redemption, rebuilt from what is left and what was taken: 380 and 120
    // print as 500.
    const double total = NewBalance + RedeemedPoints;
    if (plain) {
        r << S("TOTAL POINT") + PadLeft(pts(total), 29);
        r << S("POINT REDEEM") + PadLeft(pts(RedeemedPoints), 28);
    } else {
        r << S("<TOTAL POINT") + PadLeft(pts(total), 9) + S(">");
        r << S("<POINT REDEEM") + PadLeft(pts(RedeemedPoints), 8) + S(">");
    }
    r << Spaces(40);
    r << S("CUSTOMER :") + PadLeft(ReceiptCustomer.trimmed(), 30);
    r << PadLeft(Settings.Crm ? Text(h, "SALES_CUSTOMERDESC") : CustomerName(), 40);
    if (Settings.PrintPointBalance) {
        r << Spaces(40);
        r << (plain ? S("New Balance") + PadLeft(pts(NewBalance), 29)
                    : S("<NEW BALANCE") + PadLeft(pts(NewBalance), 9) + S(">"));
    }
    if (CashPart) {
        const double net = Number(h, "SALES_NETSALES");
        r << (plain ? S("TOTAL") + PadLeft(money(net), 35) : S("<TOTAL") + PadLeft(money(net), 15) + S(">"));
        const double adj = Number(h, "SALES_ROUND_ADJ");
        if (adj != 0) r << PadRight(S("ROUNDING ADJUSTMENT"), 20) + PadLeft(money(adj), 20);
        TDatabase &front = *m_sale.tblSales.Database();
        // The payment is read back from the database, so the slip shows the row as stored. The
        // transaction number was kept as text and is turned into a number for the query.
        TQuery pay(S("qryRedeemPayment"));
        pay.SetDatabase(&front);
        pay.SetSQL(S("Select * from Pos_Payment Where Pymt_Store = :store and Pymt_CtrNo = :ctr and "
                     "Pymt_TransNo = :trans and Pymt_SeqNo = 1"));
        pay.ParamByName(S("store"))->SetAsString(Text(h, "SALES_STORE"));
        pay.ParamByName(S("ctr"))->SetAsString(m_sale.ConcludedCtrNo);
        pay.ParamByName(S("trans"))->SetAsInteger(m_sale.ConcludedTransNo.toInt());
        pay.Open();
        for (pay.First(); !pay.Eof(); pay.Next())
            r << PadRight(Text(pay, "PYMT_PAYBYCODEDESC").trimmed(), 20) +
                     PadLeft(money(Number(pay, "PYMT_PAYAMT")), 20);
        pay.Close();
        const double change = Number(h, "SALES_CHANGE");
        // The change row needs change above zero and a net amount above the header's deposit
        // amount.
        if (change > 0 && net > Number(h, "SALES_DEPAMT"))
            r << (plain ? S("CHANGE") + PadLeft(money(change), 34)
                        : S("CHANGE") + S("<") + PadLeft(money(change), 15) + S(">"));
    }
    return r;
}

// Prints the stored redemption on the 80-column template or as the 40-column slip. Errors and
// aborts end here, so Conclude still goes on to start the next sale.
void TRedemption::PrintSlip() {
    TDataSet &h = m_sale.tblSales;
    try {
        if (Settings.Receipt80) {
            m_sale.Printer().Print80ColRedeemReceipt(0, Text(h, "SALES_STORE"), m_sale.ConcludedCtrNo,
                                                     m_sale.ConcludedTransNo, ReceiptCustomer, false);
            return;
        }
        Slip = ComposeSlip();
        // A copy goes to the printing, and Slip keeps the text as it was composed. With 80-column
        // receipts Slip is not filled.
        QStringList receipt = Slip;
        m_sale.StoreAndPrintReceipt(S("CASH"), receipt, false, false);
        if (Settings.OnLinePrinting) m_sale.PrintReceiptHeader(true, false);
    } catch (const EAbort &) {
        // The redemption is stored; a refused print changes nothing of it.
    } catch (const std::exception &e) {
        ui::ShowError(S("The redemption is stored; its slip was not printed: ") + QString::fromUtf8(e.what()));
    }
}

// Tells whether the screen may close. Lines neither voided nor concluded have to be voided first:
// a refused question keeps the screen open, and a failed void leaves by exception.
bool TRedemption::CanClose() {
    if (!HasLines() || Voided || Concluded) return true;
    const QString rcptNo = Text(m_sale.tblSales, "RcptNo");
    if (!ui::Confirm(S("Void Receipt No. ") + rcptNo + S(" ?"))) return false;
    return VoidAll();
}

} // namespace payment
