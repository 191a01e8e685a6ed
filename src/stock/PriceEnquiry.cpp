/*
 * Answers a price enquiry with texts and a photo ready to show. The exchange rate is read once,
 * when the enquiry object is made. An enquiry then resolves the code to an item, uses the item's
 * link id to read its single-unit price row, lets the offer windows replace the normal price for
 * the moment passed in, and formats the result in both currencies. The countdown to the idle
 * message is separate and shares no state with the enquiry.
 */
#include "stock/PriceEnquiry.h"

#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "shell/EosDeclarationSettings.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QFileInfo>

namespace {

QString PriceS(const char *s) { return QString::fromLatin1(s); }

// The widest code column (bar, ALU and additional bar codes). Codes travel
// as texts of that width, so that a code longer than a narrower column (the
// PLU code) is compared instead of failing on the column's width, and a
// longer one cannot be any item's.
constexpr int kCodeWidth = 40;

// The order matters: PriceItemOf reads these five columns by position.
const QString kItemColumns = PriceS("M_PLUCODE, M_DESC, M_PHOTO_NAME, M_PHOTO, M_PLULINKID");

// A list of fewer than five values, an empty one included, gives no item, so FindPriceItem can
// pass on a select's row unchecked. A null photo leaves Photo unset.
std::optional<TPriceItem> PriceItemOf(const QVariantList &row) {
    if (row.size() < 5) return std::nullopt;
    TPriceItem item;
    item.PluCode = row[0].toString();
    item.Description = row[1].toString();
    item.PhotoName = row[2].toString();
    if (!row[3].isNull()) item.Photo = row[3].toByteArray();
    item.LinkId = row[4].toString();
    return item;
}

// A null date or time reads as the day the stored dates count from, at
// midnight, as the office program stores an empty one.
QDateTime StoredMoment(const QVariant &v) {
    if (v.isNull()) return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return v.toDateTime();
}

int SecondsOfDay(const QTime &t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

double AmountOf(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace

TPriceEnquirySettings ReadPriceEnquirySettings(const TdmFBackEnd &backEnd, const TSysUtil &system) {
    TPriceEnquirySettings s;
    if (const auto &kelv = system.Settings.Paths.KelvIniFile)
        s.IdleMessage = kelv->ReadString(PriceS("FRONT POS SETTING"), PriceS("DISPLAY MESSAGE"), s.IdleMessage);
    s.AmountPicture = system.Settings.Formats.AmtPicture;
    s.PhotoFolder = backEnd.StockPhotoPath;
    s.ForeignCurrencyCode = ReadEosDeclarationSettings(system.EOSDeclarationIni).Currency1.Code;
    return s;
}

// An entered code over 40 characters skips the additional bar codes but may still fit once
// trimmed: 38 characters and three blanks make 41, so only the second select is tried, with 38.
std::optional<TPriceItem> FindPriceItem(TDatabase &app, const QString &code) {
    const QVariant link = code.size() > kCodeWidth
                              ? QVariant()
                              : app.SelectKept(PriceS("Select first 1 M_PLULINKID From MAS_STOCK_BARCODE "
                                                      "Where M_BARCODE = cast(? as varchar(40)) Order By M_PLULINKID"),
                                               {code});
    if (!link.isNull())
        return PriceItemOf(app.SelectKeptRow(
            PriceS("Select %1 From MAS_STOCK Where M_PLULINKID = ? And M_ACTIVE = 'T'").arg(kItemColumns),
            {link.toString()}));

    const QString trimmed = code.trimmed();
    // Blanks alone are no code: they would find an item whose empty code
    // was stored as an empty text.
    if (trimmed.isEmpty() || trimmed.size() > kCodeWidth) return std::nullopt;
    // The five values fill the five question marks in order, three for the match and two for the
    // ranking. If the code is one item's bar code (rank 1) and another's PLU code (rank 0), the
    // second item is returned; equal ranks go to the lowest link id.
    return PriceItemOf(app.SelectKeptRow(
        PriceS("Select first 1 %1 From MAS_STOCK Where M_ACTIVE = 'T' And (M_PLUCODE = cast(? as varchar(40)) "
               "Or M_BARCODE = cast(? as varchar(40)) Or M_ALU = cast(? as varchar(40))) "
               "Order By case when M_PLUCODE = cast(? as varchar(40)) then 0 "
               "when M_BARCODE = cast(? as varchar(40)) then 1 else 2 end, M_PLULINKID")
            .arg(kItemColumns),
        {trimmed, trimmed, trimmed, trimmed, trimmed}));
}

std::optional<TPriceRow> ReadPriceRow(TDatabase &app, const QString &linkId, const QString &level) {
    const QVariantList r = app.SelectKeptRow(
        PriceS("Select M_PRICE, M_DATEACTIVE, M_DATEFROM, M_DATETO, M_TIMEACTIVE, M_TIMEFROM, M_TIMETO, M_DISCPRICE, "
               "M_DATEACTIVE2, M_DATEFROM2, M_DATETO2, M_TIMEACTIVE2, M_TIMEFROM2, M_TIMETO2, M_DISCPRICE2 "
               "From MAS_STOCK_PRICE Where M_PLULINKID = ? And M_LEVEL = cast(? as varchar(40)) "
               "And M_QTY = 1 And M_OFQTY = 1"),
        {linkId, level});
    // The positions used below follow the select list: price at 0, the first offer's windows at 1
    // and 4 with its price at 7, the second's at 8 and 11 with its price at 14.
    if (r.size() < 15) return std::nullopt;
    auto window = [&r](bool byDate, int at, double price) {
        TOfferWindow w;
        w.ByDate = byDate;
        w.Active = r[at].toString();
        w.From = StoredMoment(r[at + 1]);
        w.To = StoredMoment(r[at + 2]);
        w.Price = price;
        return w;
    };
    TPriceRow row;
    row.Price = AmountOf(r[0]);
    const double first = AmountOf(r[7]), second = AmountOf(r[14]);
    row.Windows = {window(true, 1, first), window(false, 4, first), window(true, 8, second), window(false, 11, second)};
    return row;
}

bool OfferWindowApplies(const TOfferWindow &w, const QDateTime &now) {
    if (w.Active != QLatin1String("T")) return false;
    if (w.ByDate) {
        // Today is taken at midnight, so a window ending on 10 March at 00:00 still applies on 10
        // March at 18:30.
        const QDateTime today(now.date(), QTime(0, 0));
        return w.From <= today && today <= w.To;
    }
    // Only the time of day counts; the stored date is ignored. A window from 08:00 to 10:00 is
    // 28800 to 36000 and still holds at 10:00:00.9, but not at 10:00:01.
    const int at = SecondsOfDay(now.time());
    return SecondsOfDay(w.From.time()) <= at && at <= SecondsOfDay(w.To.time());
}

// Offers replace one another and are not added or compared: with a normal price of 10, a first
// offer of 7 and a second of 8 both in force, the result is 8.
double PriceInForce(const TPriceRow &row, const QDateTime &now) {
    double price = row.Price;
    for (const TOfferWindow &w : row.Windows)
        if (OfferWindowApplies(w, now)) price = w.Price;
    return price;
}

double PriceEnquiryRate(TDatabase &app, const QString &code) {
    if (code.size() > kCodeWidth) return 0.0;
    return AmountOf(
        app.SelectKept(PriceS("Select M_FOREIGN From MAS_EXCHANGE Where M_CODE = cast(? as varchar(40))"), {code}));
}

// Both parts end up with forward slashes, and one is added to the folder if it has none at its
// end, so D:\Pics and a\b.jpg give D:/Pics/a/b.jpg.
QString PriceEnquiryPhotoFile(const QString &folder, const QString &photoName) {
    QString dir = HomePath(folder.trimmed());
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    QString name = photoName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return dir + name;
}

QString PriceEnquiryAmount(const QString &prefix, const QString &picture, double amount) {
    return prefix + QLatin1Char(' ') + FormatFloat(picture, amount);
}

QString PriceEnquiryClock(const QDateTime &at) {
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = at.date();
    const QTime t = at.time();
    // Midnight and noon both show as 12: 00:05 is 12:05 AM, 12:05 is 12:05 PM and 13:05 is 01:05
    // PM.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(d.day()) + QLatin1Char('-') + PriceS(kMonths[d.month() - 1]) + QLatin1Char('-') +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + two(hour12) +
           QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') + two(t.second()) +
           (t.hour() < 12 ? PriceS(" AM") : PriceS(" PM"));
}

TPriceEnquiry::TPriceEnquiry(TDatabase &app, TPriceEnquirySettings settings, TPriceEnquirySale sale)
    : m_app(app), m_settings(std::move(settings)), m_sale(std::move(sale)) {
    m_rate = PriceEnquiryRate(m_app, m_settings.ForeignCurrencyCode);
}

TPriceAnswer TPriceEnquiry::Enquire(const QString &code, const QDateTime &now) const {
    TPriceAnswer a;
    a.Code = code;
    const std::optional<TPriceItem> item = FindPriceItem(m_app, code);
    if (!item) {
        a.Description = NotFoundText();
        return a;
    }
    a.Found = true;
    a.Description = item->Description;
    // The folder setting alone decides the source: with a folder set, a missing file does not fall
    // back to the photo stored with the item.
    if (!m_settings.PhotoFolder.isEmpty()) {
        const QString file = PriceEnquiryPhotoFile(m_settings.PhotoFolder, item->PhotoName);
        if (QFileInfo(file).isFile()) a.PhotoFile = file;
    } else if (item->Photo) {
        a.Photo = *item->Photo;
    }
    // An item without a price row at this level stays found and shows an amount of 0.
    double price = 0;
    if (const std::optional<TPriceRow> row = ReadPriceRow(m_app, item->LinkId, m_sale.PriceLevel))
        price = PriceInForce(*row, now);
    a.Price = PriceEnquiryAmount(m_sale.CurrencySymbol, m_settings.AmountPicture, price);
    a.ForeignPrice = PriceEnquiryAmount(m_sale.BalanceChangeCurrency, m_settings.AmountPicture, price * m_rate);
    return a;
}

void TPriceEnquiryReset::Start() {
    m_running = true;
    m_started = Clock::Ticks();
}

bool TPriceEnquiryReset::Tick() {
    if (!m_running) return false;
    // The timer beats once a second; the nearest whole second keeps a beat
    // that comes a little early or late on the count it stands for.
    const qint64 seconds = (Clock::Ticks() - m_started + 500) / 1000;
    // After 10,499 ms the sum above gives 10 and nothing happens; from 10,500 ms it gives 11 and
    // the message is due.
    if (seconds < 11) return false;
    m_running = false;
    return true;
}
