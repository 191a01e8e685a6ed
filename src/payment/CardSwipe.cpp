#include "payment/CardSwipe.h"

#include "platform/Errors.h"
#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"

#include <QtGlobal>

namespace payment {

namespace {

// Card numbers run from 12 to 19 digits; anything shorter is a misread.
constexpr int kMinNumberLength = 12;
constexpr int kMaxNumberLength = 19;
constexpr int kShownLead = 6;
constexpr int kShownTail = 4;
constexpr int kMinHidden = 6;

bool AllDigits(const QString &text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

TCardSwipeSettings TCardSwipeSettings::Read() {
    const QString hw = QStringLiteral("HARDWARE SETTING");
    TCardSwipeSettings s;
    s.CheckCardType = KelvBool(hw, QStringLiteral("Check CreditCard Type"), false);
    s.CheckCardDate = KelvBool(hw, QStringLiteral("Check CreditCard Date"), false);
    s.TrackCount = KelvInt(hw, QStringLiteral("Credit Card Track No"), 1);
    s.PrefixCount = KelvInt(hw, QStringLiteral("CREDIT CARD PREFIX NO."), 1);
    return s;
}

QString MaskedCardNumber(const QString &number) {
    const int n = int(number.size());
    const int hiddenAtLeast = n > kMinHidden ? kMinHidden : (n + 1) / 2;
    const int tail = qMin(kShownTail, n - hiddenAtLeast);
    const int lead = qMax(0, qMin(kShownLead, n - hiddenAtLeast - tail));
    return number.left(lead) + QString(n - lead - tail, QLatin1Char('*')) + number.right(tail);
}

QString TCardSwipe::SwipePrompt() { return QStringLiteral("Swipe In Your Credit Card"); }
QString TCardSwipe::InvalidCardText() { return QStringLiteral("InValid Card"); }
QString TCardSwipe::ExpiredCardText() { return QStringLiteral("Card Expired"); }

TCardSwipe::TCardSwipe(const TCardSwipeSettings &settings) : m_settings(settings) {
    // A count below one would never check a swipe at all.
    m_settings.TrackCount = qMax(1, m_settings.TrackCount);
    m_settings.PrefixCount = qMax(0, m_settings.PrefixCount);
    Start();
}

void TCardSwipe::ClearCard() {
    m_card = TCardRead();
    m_expiry.clear();
    m_hasCard = false;
}

void TCardSwipe::Start() {
    m_tracks.clear();
    m_message = SwipePrompt();
    ClearCard();
}

TCardSwipe::TStep TCardSwipe::Enter(const QString &track) {
    if (m_hasCard) return TStep::Accepted; // the swipe is over; further keys change nothing
    m_tracks << track;
    if (m_tracks.size() < m_settings.TrackCount) return TStep::Waiting;
    const TStep step = Check(m_tracks.first());
    // Whatever the outcome, the tracks (and with them the whole number) go.
    m_tracks.clear();
    return step;
}

TCardSwipe::TStep TCardSwipe::Check(const QString &track) {
    const QStringList fields = track.split(QLatin1Char('^'));
    const QString number = fields.first().mid(m_settings.PrefixCount);
    // A track without its name and expiry fields, or with anything but digits
    // in the number, is a misread: the screen goes back to its start.
    if (fields.size() < 3 || number.isEmpty() || !AllDigits(number)) {
        Start();
        return TStep::Refused;
    }
    if (number.size() < kMinNumberLength || number.size() > kMaxNumberLength ||
        (m_settings.CheckCardType && !CardLuhnValid(track, m_settings.PrefixCount))) {
        ClearCard();
        m_message = InvalidCardText();
        return TStep::Refused;
    }
    if (m_settings.CheckCardDate) {
        bool notExpired = false;
        try {
            notExpired = CardNotExpired(track);
        } catch (const EConvertError &) {
            Start();
            return TStep::Refused;
        }
        if (!notExpired) {
            ClearCard();
            m_message = ExpiredCardText();
            return TStep::Refused;
        }
    }
    m_expiry = CardExpiryText(track);
    m_message = CardTypeName(track, m_settings.PrefixCount);
    // The number shown starts after the first character of the field (the
    // format code), whatever the prefix count says.
    m_card.Number = MaskedCardNumber(fields.first().mid(1));
    m_card.Holder = fields.at(1).trimmed();
    m_card.TypeLabel = m_message;
    m_hasCard = true;
    return TStep::Accepted;
}

} // namespace payment
