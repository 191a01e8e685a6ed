/*
 * Keeps stock orders and transfer requests from first number to mailed document, with one class
 * for both types and a wording record for their texts, folders and template. A document starts as
 * a header on hold, gets its other store and customer, then its lines; each stored or deleted line
 * makes the header's totals be summed again from the database. The screen's header object is
 * passed in by reference and follows what was stored. Printing, the report tables and the mail
 * read the stored rows, and a mail that went out ends all editing. Database errors are mostly
 * shown here and turned into false or an empty result.
 */
#include "stock/StockOrder.h"

#include "devices/TextPrinter.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"
#include "stock/StockLimits.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace stock;

namespace {

// The slip's columns are laid out to add up to this: 20 + 10 + 10 for an item row, 8 + 32 for a
// labelled store row, 24 + 16 for the row with the print time.
constexpr int kSlipWidth = 40;

// Line prices, line totals and the header's sums all pass through this one rounding, so that they
// cannot differ by rounding mode.
double OrderRound2(double x) { return RoundAmountByMode(-2, 0, true, x); }

// A quantity on the slip: "#0", a weighed or decimal one with its decimals.
QString OrderQty(const std::optional<double> &v) { return FormatQuantity(QStringLiteral("#0"), v.value_or(0)); }
// A missing amount prints as 0.00, so the column is never blank.
QString OrderCents(const std::optional<double> &v) { return FormatFloat(QStringLiteral("#0.00"), v.value_or(0)); }

// A missing number goes to the database as a typed null, not as 0, so "not entered" stays distinct
// from zero and sum() passes over it.
QVariant OrderNum(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
// An invalid date is likewise stored as null.
QVariant OrderWhen(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }

// A master row's text, trimmed and cut to the column it is copied into.
QString Fitted(const QVariant &v, int width) { return v.toString().trimmed().left(width); }

} // namespace

// An unknown code gives no wording. Callers depend on that: the read-only check answers false, and
// the TStockOrders constructor falls back to the stock order's wording.
std::optional<TStockOrderWording> StockOrderWordingOf(const QString &code) {
    TStockOrderWording w;
    w.Code = code;
    if (code == kStockOrder) {
        w.Word = QStringLiteral("Order");
        w.Title = QStringLiteral("Stock Order");
        w.OtherStoreLabel = QStringLiteral("Stock From :");
        w.SlipStoreLabel = QStringLiteral("FROM  : ");
        w.Template = QStringLiteral("Report/Stock/Stock Order.rtm");
        w.MailFolder = StockMailFolder(code, TStockMailFlavour::OrderOrRequest);
        // Set for stock orders alone; the transfer branch keeps the default false, so its screen
        // is never made read-only by the setting.
        w.ReadOnlyRule = true;
        return w;
    }
    if (code == kTransferRequest) {
        w.Word = QStringLiteral("Transfer");
        w.Title = QStringLiteral("Stock Transfer");
        w.OtherStoreLabel = QStringLiteral("Stock To :");
        w.SlipStoreLabel = QStringLiteral("TO    : ");
        w.Template = QStringLiteral("Report/Stock/Stock Transfer.rtm");
        w.MailFolder = StockMailFolder(code, TStockMailFlavour::OrderOrRequest);
        return w;
    }
    return std::nullopt;
}

bool StockOrderGroupMatches(const QString &setting, const QString &group) {
    const QString g = group.trimmed().toUpper();
    // The empty test is needed because contains() is true for an empty text, which would make
    // every user without a group read-only. Example: group " mgr " becomes "MGR" and is found in
    // the setting "Mgr,Clerk".
    return !g.isEmpty() && setting.toUpper().contains(g);
}

bool StockOrderReadOnlyFor(const TTillContext &till, const QString &code) {
    const auto wording = StockOrderWordingOf(code);
    // Read from left to right: the wording must exist before its rule is looked at, and the ini
    // file may be null, so it is tested before the read below.
    if (!wording || !wording->ReadOnlyRule || !till.Settings.Paths.KelvIniFile) return false;
    const QString setting = till.Settings.Paths.KelvIniFile->ReadString(
        QStringLiteral("FRONT POS SETTING"), QStringLiteral("STKORDER_READONLY_GROUP"), QString());
    return StockOrderGroupMatches(setting, till.System.UserGroup);
}

QString StockOrderLogLine(const QTime &time, const QString &refNo, const QString &text) {
    // Example: 09:05:07 with number 0000000012 gives "09:05:07 +0000000012 : text". Without a
    // number the plus sign stays, followed directly by " : ".
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" +") + refNo + QStringLiteral(" : ") + text;
}

// Builds the text only, with no database or printer, so everything it shows must be handed in.
// names.Descriptions has to run parallel to lines, as they are matched by index.
QStringList StockOrderSlipLines(const TStockOrderWording &w, const TStockHeader &h,
                                const std::vector<TStockLine> &lines, const TStockOrderSlipNames &names) {
    const QString caps = QStringLiteral("STOCK ") + w.Word.toUpper();
    const QString blanks = Spaces(kSlipWidth);
    QStringList out;
    out << PadCenter(caps, kSlipWidth, QStringLiteral("."));
    out << QStringLiteral("STORE : ") + names.StoreCode.trimmed();
    out << QStringLiteral("      : ") + names.StoreName.trimmed();
    out << blanks;
    out << QStringLiteral("REF NO: ") + h.StoreFrom.trimmed() + QLatin1Char('-') + h.RefNo;
    out << QStringLiteral("DATE  : ") + (h.Date.isValid() ? h.Date.toString(QStringLiteral("dd-MM-yyyy")) : QString());
    // The label differs by type but is 8 characters in both wordings ("FROM  : ", "TO    : "),
    // which leaves 32 for the store code. A new wording must keep that length.
    out << w.SlipStoreLabel + PadRight(h.StoreTo.trimmed(), 32);
    out << QStringLiteral("      : ") + PadRight(h.ShipDesc, 32);
    out << QStringLiteral("REMARK  : ") + Spaces(30);
    // The remark gets a row of its own below its label, so that it has the full width.
    out << PadRight(h.Remark, kSlipWidth);
    out << blanks;
    out << PadCenter(caps + QStringLiteral(" DETAILS"), kSlipWidth, QStringLiteral("."));
    for (size_t i = 0; i < lines.size(); ++i) {
        const TStockLine &l = lines[i];
        // An item takes two rows: the description, then code, quantity and value in 20, 10 and 10
        // columns. value() gives an empty text when the descriptions run short, where at() would
        // fail.
        out << PadRight(names.Descriptions.value(qsizetype(i)), kSlipWidth);
        out << PadRight(l.PluCode.trimmed(), 20) + PadLeft(OrderQty(l.Qty), 10) + PadLeft(OrderCents(l.Total), 10);
    }
    out << Replicate(QStringLiteral("-"), kSlipWidth);
    // Same columns as the item rows. The figures are the header's own, not added up here, so the
    // header must have been through RecalcTotals since the last change of its lines.
    out << PadRight(QStringLiteral("TOTAL"), 20) + PadLeft(OrderQty(h.Qty), 10) + PadLeft(OrderCents(h.Total), 10);
    out << blanks << blanks << blanks;
    out << Replicate(QStringLiteral("-"), 20) + Spaces(20);
    out << QStringLiteral(" Authorised Signature") + Spaces(20);
    out << PadRight(names.PrintedAt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")), 24) +
               PadLeft(QStringLiteral("[End of Page]"), 16);
    out << QStringLiteral("PRINTED BY : ") + names.UserName;
    out << blanks;
    out << Replicate(QStringLiteral("*"), kSlipWidth);
    return out;
}

// The till and the log are kept as references and must outlive this object. With an unknown code
// m_wording.Code is the stock order's code too, so numbering and searches then work on stock
// orders.
TStockOrders::TStockOrders(const TTillContext &till, const QString &code, bool readOnly, IStockOrderLog &log)
    : m_till(till), m_docs(TStockWork::Of(till)),
      m_wording(StockOrderWordingOf(code).value_or(*StockOrderWordingOf(kStockOrder))), m_readOnly(readOnly),
      m_log(log) {}

QString TStockOrders::Caps() const { return QStringLiteral("STOCK ") + m_wording.Word.toUpper(); }

// The status line gets the bare text, the log page the same text with time and number. The header
// may be null; the number is then left empty.
void TStockOrders::Log(const TStockHeader *h, const QString &text) {
    m_log.ShowStatus(text);
    m_log.AddLog(StockOrderLogLine(Clock::Now().time(), h ? h->RefNo : QString(), text));
}

// Does not catch database errors; CanChooseParty and PrepareMail call it inside their own try
// blocks and treat a failure as a refusal.
bool TStockOrders::HasLines(const QString &id) {
    return Work().Stock.SelectValue(QStringLiteral("Select count(*) From STK_SLEDGER Where S_ID = ?"), {id}).toInt() >
           0;
}

// ---------------------------------------------------------------- price level

void TStockOrders::ApplyPriceLevel(const QString &customer) {
    try {
        if (!customer.trimmed().isEmpty()) {
            // The customer's level wins when it is not blank. An unknown customer comes back with
            // an empty level and so falls through to the home store's default.
            const QString level = CustomerOf(customer).PriceLevel;
            if (!level.isEmpty()) {
                m_priceLevel = level;
                return;
            }
        }
        const auto rows =
            SelectRows(Work().Sys, QStringLiteral("Select M_DEFAULTPRICE From MAS_STORE Where M_CODE = ?"),
                       {Work().Store.trimmed()});
        // Without a row the level stays as it was, so prices can still be looked up under the
        // earlier one.
        if (!rows.empty()) m_priceLevel = rows.front().at(0).toString().trimmed();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

TStockOrderCustomer TStockOrders::CustomerOf(const QString &code) {
    // A blank code is answered without a query. Errors are not caught here: ApplyPriceLevel shows
    // them, FillPipelines passes them on to its caller.
    if (code.trimmed().isEmpty()) return {};
    const auto rows = SelectRows(
        Work().App, QStringLiteral("Select M_DESC, M_PRICELEVEL From MAS_CUSTOMER Where M_CODE = ?"), {code.trimmed()});
    if (rows.empty()) return {};
    return {rows.front().at(0).toString().trimmed(), rows.front().at(1).toString().trimmed()};
}

// ---------------------------------------------------------------- the header

std::optional<TStockHeader> TStockOrders::NewDocument() {
    m_log.ShowStatus(QStringLiteral("Before insert..."));
    // The number is drawn in here and is used up even if the document is later abandoned.
    std::optional<TStockHeader> h = m_docs.CreateHeader(m_wording.Code);
    if (!h) {
        m_log.ShowStatus(QStringLiteral("Request No [Fail] ! "));
        return std::nullopt;
    }
    // Saved at once, as every header save: with its moment.
    m_docs.SaveHeader(*h);
    m_log.ShowStatus(Caps() + QStringLiteral("# ") + h->RefNo + QStringLiteral(" Created ! "));
    return h;
}

bool TStockOrders::SaveHeader(TStockHeader &h) {
    // The stored status is trimmed before it is compared, here and in the other checks, so padding
    // cannot hide a mailed document. This looks at the header in memory; the line methods also ask
    // the database through StillHeld.
    if (h.Status.trimmed() == kPosted) {
        ui::ShowError(QStringLiteral("Access Denied !"));
        return false;
    }
    if (!m_docs.SaveHeader(h)) return false;
    m_log.ShowStatus(Caps() + QStringLiteral(" [SAVED] !"));
    return true;
}

bool TStockOrders::CanChooseParty(const TStockHeader &h) {
    // These tests need no database and come first, so the count of lines is run only for a
    // document that could still change.
    if (m_readOnly || h.Id.isEmpty() || h.Status.trimmed() == kPosted) return false;
    try {
        // Lines carry a copy of the other store and were priced at the customer's level. Changing
        // either party under existing lines would leave them with the old store or the old prices.
        return !HasLines(h.Id);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        // If the lines cannot be counted, the answer is no.
        return false;
    }
}

bool TStockOrders::ChooseStore(TStockHeader &h, const QString &store) {
    if (!CanChooseParty(h)) return false;
    // All changes go into a copy, and h takes them over only after the save. A failed lookup or a
    // refused save therefore leaves the caller's header as it was.
    TStockHeader changed = h;
    changed.StoreTo = store.trimmed();
    try {
        const auto rows =
            SelectRows(Work().Sys,
                       QStringLiteral("Select M_DESC, M_ADDR1, M_ADDR2, M_ADDR3, M_POSTCODE, M_TEL, M_FAX, "
                                      "M_PTC From MAS_STORE Where M_CODE = ?"),
                       {changed.StoreTo});
        // A store code missing from the master is still taken as the other store; the shipping
        // fields then keep their former values.
        if (!rows.empty()) {
            // Cut to the header's columns: a long store name must not keep
            // the document from being saved.
            const QVariantList &r = rows.front();
            // The positions follow the column order of the Select above, so both must be changed
            // together. A name of 45 characters keeps its first 40.
            changed.ShipDesc = Fitted(r.at(0), 40);
            changed.Ship1 = Fitted(r.at(1), 40);
            changed.Ship2 = Fitted(r.at(2), 40);
            changed.Ship3 = Fitted(r.at(3), 40);
            changed.ShipPost = Fitted(r.at(4), 10);
            changed.ShipTel = Fitted(r.at(5), 20);
            changed.ShipFax = Fitted(r.at(6), 20);
            changed.ShipPtc = Fitted(r.at(7), 20);
        }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    if (!SaveHeader(changed)) return false;
    h = changed;
    return true;
}

bool TStockOrders::ChooseCustomer(TStockHeader &h, const QString &customer) {
    if (!CanChooseParty(h)) return false;
    // Works on a copy for the same reason as ChooseStore.
    TStockHeader changed = h;
    changed.Customer = customer.trimmed();
    if (!SaveHeader(changed)) return false;
    h = changed;
    // Comes after the save, so a refused customer does not change the level that later lines are
    // priced at.
    ApplyPriceLevel(h.Customer);
    return true;
}

// An empty code passes the same checks as a real one and brings the price level back to the home
// store's default.
bool TStockOrders::ClearCustomer(TStockHeader &h) { return ChooseCustomer(h, QString()); }

// ---------------------------------------------------------------- the lines

bool TStockOrders::CanAddLine(const TStockHeader &h) const {
    // The other store is required because NewLine and SaveLine copy it into the line.
    return !m_readOnly && !h.Id.isEmpty() && !h.StoreTo.trimmed().isEmpty() && h.Status.trimmed() != kPosted;
}

// Prepares a line in memory with the next sequence number and the header's data. It has no item
// yet; EnterCode fills that in and SaveLine writes the row.
std::optional<TStockLine> TStockOrders::NewLine(const TStockHeader &h) {
    if (!CanAddLine(h)) return std::nullopt;
    TStockLine l;
    try {
        l.SeqNo = NextStockLineNo(Work().Stock, h.Id);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return std::nullopt;
    }
    l.Id = h.Id;
    l.Store = h.StoreFrom;
    l.StoreTo = h.StoreTo;
    l.Date = h.Date;
    l.RefNo = h.RefNo;
    l.Document = h.Document;
    l.Status = kOnHold;
    return l;
}

// Finds the item in two steps: the typed code is turned into a link id, then the active item with
// that id is read. For example, a bar code may lead to link id L7, and from there on L7 is what is
// checked, priced and logged.
bool TStockOrders::EnterCode(const TStockHeader &h, TStockLine &line, const QString &typed) {
    const QString code = typed.trimmed().toUpper().left(40);
    // Set before any lookup, so the line keeps what was typed even when the code is refused.
    line.Reason = code;
    try {
        // Stands when no PLU, bar or ALU code matches, so that a link id can be typed directly.
        QString linkId = code;
        // This lookup does not ask for M_ACTIVE; the next one does. An inactive item is thus found
        // here and then refused as not found, with its link id in the log. If several items share
        // the code, one row is taken.
        const auto found = SelectRows(
            Work().App,
            QStringLiteral(
                "Select first 1 M_PLULINKID From MAS_STOCK Where M_PLUCODE = ? or M_BARCODE = ? or M_ALU = ?"),
            {code, code, code});
        if (!found.empty()) linkId = found.front().at(0).toString();
        const auto items =
            SelectRows(Work().App,
                       QStringLiteral("Select M_PLULINKID, M_PLUCODE, M_LINKCODE From MAS_STOCK Where M_PLULINKID = ? "
                                      "and M_ACTIVE = 'T'"),
                       {linkId});
        if (items.empty()) {
            Log(&h, QStringLiteral("PluCode Not Found - ") + linkId);
            return false;
        }
        // Counts the document's stored lines by link id, so the same item is recognised even when
        // it is typed once by bar code and once by PLU code.
        const int onDocument =
            Work()
                .Stock
                .SelectValue(QStringLiteral("Select count(*) From STK_SLEDGER Where S_ID = ? and S_PLULINKID = ?"),
                             {h.Id, linkId})
                .toInt();
        if (onDocument > 0) {
            Log(&h, QStringLiteral("PluCode Duplicated - ") + linkId);
            return false;
        }
        const QVariantList &item = items.front();
        // An item can have several prices at one level; the order picks the row with the lowest
        // M_OFQTY, then the lowest M_QTY.
        const auto price =
            SelectRows(Work().App,
                       QStringLiteral("Select first 1 M_PRICE From MAS_STOCK_PRICE Where M_PLULINKID = ? "
                                      "and M_LEVEL = ? Order by M_OFQTY, M_QTY"),
                       {linkId, m_priceLevel});
        // The line is filled only after every query has succeeded, so an error on the way cannot
        // leave it half changed. The total is not set here; SaveLine works it out.
        line.PluLinkId = item.at(0).toString();
        line.PluCode = item.at(1).toString();
        line.LinkCode = item.at(2).toString();
        line.Qty = 1;
        // An item without a price at this level is accepted with price 0.
        line.Price = OrderRound2(price.empty() ? 0.0 : price.front().at(0).toDouble());
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    return true;
}

bool TStockOrders::CanEditLine(const TStockHeader &h) {
    // Does not look at the read-only flag, unlike adding and deleting: on the read-only screen the
    // lines already there can still be edited and saved.
    return !h.RefNo.trimmed().isEmpty() && h.Status.trimmed() != kPosted;
}

bool TStockOrders::CanDeleteLine(const TStockHeader &h) const {
    return !m_readOnly && !h.Id.isEmpty() && h.Status.trimmed() != kPosted;
}

bool TStockOrders::SaveLine(TStockHeader &h, TStockLine &line) {
    // Silent, as the screen may try to save a line that has no item yet.
    if (!CanEditLine(h) || line.LinkCode.trimmed().isEmpty()) return false;
    // Checks the typed values before the line is touched; an empty text means that nothing is
    // wrong.
    if (const QString problem = TypedLineProblem(line.SeqNo, line.Qty, line.SentQty, line.Price); !problem.isEmpty()) {
        ui::ShowError(problem);
        return false;
    }
    // Copied again although NewLine did so, because the line must match the header as it is now,
    // not as it was when the line was begun.
    line.Id = h.Id;
    line.Store = h.StoreFrom;
    line.StoreTo = h.StoreTo;
    line.Date = h.Date;
    line.RefNo = h.RefNo;
    line.Document = h.Document;
    line.Status = kOnHold;
    line.LabelQty = line.Qty;
    // A missing quantity or price counts as 0. Example: 3 at 1.25 gives 3.75.
    line.Total = OrderRound2(line.Qty.value_or(0) * line.Price.value_or(0));
    try {
        // The hold check and the write share one transaction, and the commit comes last, so a
        // refusal or an error does not reach it.
        TTransaction tx(Work().Stock);
        // Only a document still on hold takes a line: another counter may
        // have mailed it meanwhile.
        if (!m_docs.StillHeld(h)) return false;
        // Matching on document and sequence number makes one statement serve both cases: a new
        // number inserts a row, a known one overwrites it. The values are bound by position and
        // must stay in the order of the column list. The discount is stored as 0.
        Work().Stock.ExecSQL(
            QStringLiteral("Update or insert into STK_SLEDGER (S_ID, S_SEQNO, S_STORE, S_STORE_TO, S_DATE, S_REFNO, "
                           "S_DOCUMENT, S_STATUS, S_REASON, S_PLUCODE, S_LINKCODE, S_PLULINKID, S_QTY, S_PRICE, "
                           "S_DISCOUNT, S_TOTAL, S_LABELQTY, S_SENTQTY) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) matching (S_ID, S_SEQNO)"),
            {line.Id, line.SeqNo, line.Store, line.StoreTo, OrderWhen(line.Date), line.RefNo, line.Document,
             line.Status, line.Reason, line.PluCode, line.LinkCode, line.PluLinkId, OrderNum(line.Qty),
             OrderNum(line.Price), 0.0, OrderNum(line.Total), OrderNum(line.LabelQty), OrderNum(line.SentQty)});
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // Runs after the commit, so the sums include this line. It reports its own errors; the true
    // below speaks for the line alone.
    RecalcTotals(h);
    return true;
}

// Follows the steps of SaveLine: check in memory, check again in the transaction, write, commit,
// then new totals. A sequence number that is not stored deletes nothing and still gives true.
bool TStockOrders::DeleteLine(TStockHeader &h, int seqNo) {
    if (!CanDeleteLine(h)) return false;
    try {
        TTransaction tx(Work().Stock);
        if (!m_docs.StillHeld(h)) return false;
        Work().Stock.ExecSQL(QStringLiteral("Delete From STK_SLEDGER Where S_ID = ? and S_SEQNO = ?"), {h.Id, seqNo});
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    RecalcTotals(h);
    return true;
}

// Sums the stored rows rather than adjusting the old totals, so lines from another counter are
// counted too. Example: lines of 3 at 1.25 and 2 at 0.50 give quantity 5 and total 4.75.
void TStockOrders::RecalcTotals(TStockHeader &h) {
    try {
        const auto rows = SelectRows(
            Work().Stock, QStringLiteral("Select sum(S_QTY), sum(S_TOTAL) From STK_SLEDGER Where S_ID = ?"), {h.Id});
        const QVariantList sums = rows.empty() ? QVariantList{QVariant(), QVariant()} : rows.front();
        // sum() over no rows is null, so a document whose last line was deleted gets empty totals,
        // not 0.
        auto rounded = [](const QVariant &v) {
            return v.isNull() ? std::optional<double>() : std::optional<double>(OrderRound2(v.toDouble()));
        };
        h.Qty = rounded(sums.at(0));
        h.Total = rounded(sums.at(1));
        // Lines are stored with discount 0, so net and gross are the same.
        h.NetTotal = h.Total;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        // Leaves before the save, so totals that could not be read do not overwrite the stored
        // ones.
        return;
    }
    // Goes to the document store directly: the class's own SaveHeader would replace the status
    // line with its "[SAVED]" message after every line.
    m_docs.SaveHeader(h);
}

// Gives exactly one entry per line, an empty one for an unknown item, because the slip matches
// them by index. Runs one query per line and leaves errors to the caller.
QStringList TStockOrders::Descriptions(const std::vector<TStockLine> &lines) {
    QStringList out;
    for (const TStockLine &l : lines)
        out << Work()
                   .App.SelectValue(QStringLiteral("Select M_DESC From MAS_STOCK Where M_PLULINKID = ?"), {l.PluLinkId})
                   .toString();
    return out;
}

// ---------------------------------------------------------------- finding

std::optional<TStockHeader> TStockOrders::FindByNumber(const QString &typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Numbers are stored as ten digits, so "12" is looked up as "0000000012". A longer text is not
    // cut and simply has to match as typed.
    const QString number = text.rightJustified(10, QLatin1Char('0'));
    std::optional<TStockHeader> found;
    try {
        // A number is unique only per store and document type, so all three values are needed.
        const auto rows = SelectRows(Work().Stock,
                                     QStringLiteral("Select S_ID From STK_MLEDGER Where S_DOCUMENT = ? and S_REFNO = ? "
                                                    "and S_STORE_KEY = ?"),
                                     {m_wording.Code, number, Work().Store});
        if (!rows.empty()) found = m_docs.ReadHeader(rows.front().at(0).toString());
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // Reached after an error as well, which then reads the same on the status line as a number not
    // found.
    m_log.ShowStatus(Caps() + QStringLiteral("# ") + number +
                     (found ? QStringLiteral(" [Loaded] ! ") : QStringLiteral(" [ErrorEnd] ! ")));
    return found;
}

std::vector<TStockHeader> TStockOrders::FindByDate(const QDate &from, const QDate &to) {
    std::vector<TStockHeader> list;
    try {
        // The end is the start of the day after "to" and is itself excluded, so every time on the
        // last day counts. Example: 1 to 3 March asks for dates from 1 March 00:00 to before 4
        // March 00:00.
        const auto rows =
            SelectRows(Work().Stock,
                       QStringLiteral("Select S_ID From STK_MLEDGER Where S_DOCUMENT = ? and S_STORE_KEY = ? and "
                                      "S_DATE >= ? and S_DATE < ? Order by S_REFNO"),
                       {m_wording.Code, Work().Store, from.startOfDay(), to.addDays(1).startOfDay()});
        // A header that cannot be read back is left out. After an error the caller gets those
        // collected so far.
        for (const QVariantList &r : rows)
            if (auto h = m_docs.ReadHeader(r.at(0).toString())) list.push_back(*h);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    return list;
}

// ---------------------------------------------------------------- output

TStockOrderSlipNames TStockOrders::SlipNames(const std::vector<TStockLine> &lines) {
    // Errors are not caught here; PrintSlip calls this inside its try block.
    TStockOrderSlipNames names;
    names.StoreCode = Work().Store;
    names.StoreName =
        Work()
            .Sys.SelectValue(QStringLiteral("Select M_DESC From MAS_STORE Where M_CODE = ?"), {Work().Store})
            .toString();
    names.UserName = m_till.System.UserName;
    names.Descriptions = Descriptions(lines);
    names.PrintedAt = Clock::Now();
    return names;
}

bool TStockOrders::PrintSlip(const TStockHeader &header) {
    const QString file = QDir(m_till.Settings.Paths.AppPath).filePath(QStringLiteral("Log/TmpPrint.txt"));
    try {
        // The lines are read afresh from the database, while the totals come from the header
        // passed in, so the two agree only if that header is up to date.
        const std::vector<TStockLine> lines = m_docs.ReadLines(header.Id);
        const QStringList slip = StockOrderSlipLines(m_wording, header, lines, SlipNames(lines));
        // The slip goes to the log page as it is, without the time and number that Log puts in
        // front.
        for (const QString &line : slip) m_log.AddLog(line);
        // The folder must exist before the file is written into it.
        files::MakeFolder(QFileInfo(file).absolutePath());
        files::WriteTextFile(file, slip);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // By now the slip is in the log and on disk; only the printing is left out, and false then
    // does not mean an error.
    if (m_till.Settings.Receipt.Receipt80Column) return false;
    // As the other stock slips print: no heading, logo or question.
    return devices::PrintTextReceipt(false, file, true, true, false, QString(), true, true, true, true, false, 0);
}

QString TStockOrders::TemplateFile() const { return QDir(m_till.Settings.Paths.AppPath).filePath(m_wording.Template); }

namespace {

// Rebuilds the table with the query's columns followed by the extra ones. It is closed first
// because its structure is replaced, and whatever it held is given up.
void DefineFrom(TMemTable &table, const std::vector<TFieldDef> &defs, const std::vector<TFieldDef> &extra) {
    table.Close();
    table.FieldDefs = defs;
    for (const TFieldDef &d : extra) table.FieldDefs.push_back(d);
    table.CreateDataSet();
}

// The rows of a statement into the table, with the extra fields' values
// given per row.
void CopyRows(TDatabase &db, const QString &sql, const QVariantList &params, TMemTable &table,
              const std::vector<TFieldDef> &extra, const std::function<QVariantList(const TDataSet &)> &extraValues) {
    TQuery q(QStringLiteral("qryStockOrderPipeline"));
    q.SetDatabase(&db);
    q.SetSQL(sql);
    // Parameters are bound by position, not by name; the loop stops at the shorter of the two
    // lists.
    for (int i = 0; i < q.Params.Count() && i < params.size(); ++i) q.Params.Items(i).Value = params.at(i);
    q.Open();
    // Has to follow Open, as the table takes its columns from the opened query.
    DefineFrom(table, q.FieldDefs, extra);
    for (q.First(); !q.Eof(); q.Next()) {
        table.Append();
        // Query columns are copied by name. The extra ones are filled from extraValues in the
        // order of extra; a value missing there is set as an empty one.
        for (const TFieldDef &d : q.FieldDefs) table.FieldByName(d.Name)->SetValue(q.FieldByName(d.Name)->Value());
        const QVariantList more = extraValues(q);
        for (size_t i = 0; i < extra.size(); ++i) table.FieldByName(extra[i].Name)->SetValue(more.value(qsizetype(i)));
        table.Post();
    }
    q.Close();
    // Puts the table back on its first row for whoever reads it next.
    table.First();
}

} // namespace

// Fills the three tables from stored rows, so unsaved changes in the header object do not appear.
// Nothing is caught here; the caller has to handle database errors.
void TStockOrders::FillPipelines(const TStockHeader &header, TMemTable &mledger, TMemTable &sledger, TMemTable &store) {
    // Looked up once beforehand, as the header query yields the document's one row.
    const QString customerName = CustomerOf(header.Customer).Name;
    CopyRows(Work().Stock, QStringLiteral("Select * From STK_MLEDGER Where S_ID = :S_ID"), {header.Id}, mledger,
             {{QStringLiteral("CustomerName"), TFieldType::ftString, 100}},
             [&](const TDataSet &) { return QVariantList{customerName}; });
    // Descriptions come from another database than the lines, so they are fetched row by row
    // instead of by a join.
    TDatabase &app = Work().App;
    CopyRows(Work().Stock, QStringLiteral("Select * From STK_SLEDGER Where S_ID = :S_ID Order by S_SEQNO"), {header.Id},
             sledger, {{QStringLiteral("Description"), TFieldType::ftString, 100}}, [&](const TDataSet &line) {
                 return QVariantList{
                     app.SelectValue(QStringLiteral("Select M_DESC From MAS_STOCK Where M_PLULINKID = ?"),
                                     {line.FieldByName(QStringLiteral("S_PLULINKID"))->Value()})
                         .toString()};
             });
    // The row is the home store's, not the other store's; the latter's details are already in the
    // header.
    CopyRows(Work().Sys,
             QStringLiteral("Select M_CODE, M_DESC, M_SHORTDESC, M_DEFAULTPRICE, M_ODESC, M_ADDR1, M_ADDR2, M_ADDR3, "
                            "M_PTC, M_TEL, M_FAX, M_POSTCODE From MAS_STORE Where M_CODE = :M_CODE"),
             {Work().Store}, store, {}, [](const TDataSet &) { return QVariantList{}; });
}

// ---------------------------------------------------------------- mail

std::optional<TStockMailFiles> TStockOrders::PrepareMail(const TStockHeader &h) {
    // Ends without a message when a store or the number is missing, and below when there are no
    // lines. The caller sees the same empty result as after the user's no.
    if (h.StoreFrom.trimmed().isEmpty() || h.StoreTo.trimmed().isEmpty() || h.RefNo.trimmed().isEmpty()) return {};
    try {
        if (!HasLines(h.Id)) return {};
        if (ui::MessageBox(QStringLiteral("Are You Sure Confirm Send [Email] #") + h.RefNo + QStringLiteral(" ?"),
                           ui::MsgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mbYes)
            return {};
        // Reached only after the user's yes, so a refusal writes no files. The document's status
        // is not touched here; AfterMail changes it once the mail is out.
        const TStockMailInput in = ReadStockMailInput(m_docs, h, m_till.System.UserName, Clock::Now());
        const TStockMail mail = ComposeStockMail(in, TStockMailFlavour::OrderOrRequest);
        const QString home = m_till.Settings.Paths.AppPath;
        // Must come before WriteStockMail, so that the folder for the attachments exists.
        files::MakeFolder(QDir(home).filePath(m_wording.MailFolder));
        return WriteStockMail(home, mail, Work().User);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return {};
    }
}

bool TStockOrders::AfterMail(TStockHeader &h) {
    try {
        // Without a sent mail the document stays on hold and can be edited and mailed again.
        if (!StockMailSent(m_till.Settings.Paths.AppPath)) return false;
        if (h.Status.trimmed() != kOnHold) return false;
        // False means the stored document was not changed, for instance because another counter
        // was quicker. The header is then read again so that the screen shows the real state.
        if (!MarkStockOrderMailed(Work().Stock, h, Work().User, Clock::Now())) {
            if (auto stored = m_docs.ReadHeader(h.Id)) h = *stored;
            return false;
        }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // Brings the stored status into the caller's header, so that the checks above refuse further
    // changes at once.
    if (auto stored = m_docs.ReadHeader(h.Id)) h = *stored;
    return true;
}
