#pragma once
// The price checker at the till: a scanned or typed code finds an active
// item by its additional bar codes (exactly as entered) or by its PLU, bar
// or ALU code (trimmed), and shows its description, its price at the
// current sale's price level with the dated or timed offer in force, the
// price in the balance-change currency and its photo. It changes no data.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class TDatabase;
class TdmFBackEnd;
class TSysUtil;

// What the checker takes from the till's settings when it is made.
struct TPriceEnquirySettings {
    // Kelv.ini [FRONT POS SETTING] "DISPLAY MESSAGE".
    QString IdleMessage = QStringLiteral("Welcome to GAVO");
    // Setup.ini [GENERAL] "AMT_PICTURE", for both prices.
    QString AmountPicture = QStringLiteral("#0.00");
    // Register.ini [DATABASE] "STOCK_PHOTO_PATH" as written there (either
    // slash) when "STOCK_PHOTO_LOADSAVE" is "PATH"; empty: the photos are
    // stored in the item master.
    QString PhotoFolder;
    // EOSDeclaration.ini [CURRENCY1] "EOS_CURRENCY_CODE": the exchange row
    // of the foreign price.
    QString ForeignCurrencyCode;
};

// The settings as the till holds them now.
TPriceEnquirySettings ReadPriceEnquirySettings(const TdmFBackEnd &backEnd, const TSysUtil &system);

// What the sales screen hands over: its sale's price level and the
// currency settings of the sale module and the screen.
struct TPriceEnquirySale {
    QString PriceLevel;               // the sale's SALES_PRICELVL
    bool MultiCurrencyChange = false; // "ENABLE_MULTI_CURRENCY_CHANGE"
    QString BalanceChangeCurrency = QStringLiteral("RIEL");
    QString CurrencySymbol; // the screen's "DISPLAY CURRENCY SYMBOL"
};

// The item a code finds, with the columns the checker shows.
struct TPriceItem {
    QString LinkId, PluCode, Description, PhotoName;
    std::optional<QByteArray> Photo; // M_PHOTO; none when null
};

// The active item of the code: first an additional bar code matched exactly
// as entered (its item must be active, or nothing is found); otherwise the
// trimmed code against the PLU, bar and ALU codes, in that order when it
// matches several items. Raises EDatabaseError when the database fails.
std::optional<TPriceItem> FindPriceItem(TDatabase &app, const QString &code);

// One offer window of a price row: a date window (the day at midnight
// within From..To) or a time-of-day window (whole seconds since midnight
// within those of From..To), both ends included, on when Active is "T".
struct TOfferWindow {
    bool ByDate = true;
    QString Active;
    QDateTime From, To; // a null column reads as 30-Dec-1899 00:00
    double Price = 0;
};

// The single-unit price row of an item at a level: its normal price and
// its four windows in the order they are tried.
struct TPriceRow {
    double Price = 0;
    std::array<TOfferWindow, 4> Windows;
};

std::optional<TPriceRow> ReadPriceRow(TDatabase &app, const QString &linkId, const QString &level);

bool OfferWindowApplies(const TOfferWindow &window, const QDateTime &now);

// The normal price, replaced by each window that applies now: the last one
// that applies wins.
double PriceInForce(const TPriceRow &row, const QDateTime &now);

// M_FOREIGN of the code's exchange row; 0 when there is none.
double PriceEnquiryRate(TDatabase &app, const QString &code);

// The photo file of an item in the photo folder, either slash in both; a
// relative folder is taken against the program folder.
QString PriceEnquiryPhotoFile(const QString &folder, const QString &photoName);

// An amount line: the name or symbol, a blank and the amount by the
// picture ("$ 12.50", or " 12.50" without a symbol).
QString PriceEnquiryAmount(const QString &prefix, const QString &picture, double amount);

// The clock at the foot of the checker: "10-Mar-2026 09:05:07 AM", English
// month names whatever the machine's language.
QString PriceEnquiryClock(const QDateTime &at);

// What the screen shows for an enquiry.
struct TPriceAnswer {
    bool Found = false;
    QString Description; // M_DESC, or the not-found text
    QString Code;        // the code as entered
    QString Price;       // empty when not found
    QString ForeignPrice;
    // The photo: a file of the photo folder, or the picture stored with the
    // item; neither when the item has none (or its file is missing).
    QString PhotoFile;
    QByteArray Photo;
    bool HasPhoto() const { return !PhotoFile.isEmpty() || !Photo.isEmpty(); }
};

class TPriceEnquiry {
public:
    // Reads the exchange rate once, as the screen does when it is made.
    TPriceEnquiry(TDatabase &app, TPriceEnquirySettings settings, TPriceEnquirySale sale);

    const TPriceEnquirySettings &Settings() const { return m_settings; }
    const TPriceEnquirySale &Sale() const { return m_sale; }
    double Rate() const { return m_rate; }

    // Looks the code up at the moment given. Raises EDatabaseError when the
    // database fails.
    TPriceAnswer Enquire(const QString &code, const QDateTime &now) const;

    static QString NotFoundText() { return QStringLiteral("Item Code Not Found (or in-active) !"); }

private:
    TDatabase &m_app;
    TPriceEnquirySettings m_settings;
    TPriceEnquirySale m_sale;
    double m_rate = 0;
};

// The return to the idle message: counted in whole seconds of the clock
// service's ticks from the last answer, the idle message is due at the
// timer's tick that finds eleven of them gone (the counter at ten).
class TPriceEnquiryReset {
public:
    void Start();
    // At each tick of the reset timer: true once, when the idle message is
    // due; the count then stops until the next Start.
    bool Tick();
    bool Running() const { return m_running; }

private:
    bool m_running = false;
    qint64 m_started = 0;
};
