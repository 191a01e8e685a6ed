#pragma once
// The card swipe without its widgets: the reader types each track of the
// magnetic stripe and ends it with Enter; after the configured count of
// tracks the first one is checked (check digit and expiry when the settings
// ask for them) and split into the card's number, holder, type and expiry.
//
// The whole card number never leaves this unit: what it hands out is masked
// (at most the first six and the last four characters), and nothing of a
// track is ever written to a log.
#include "payment/PaymentScreen.h"

#include <QString>
#include <QStringList>

namespace payment {

// Settings of the swipe ([HARDWARE SETTING] in Kelv.ini).
struct TCardSwipeSettings {
    bool CheckCardType = false; // the number must pass the check digit test
    bool CheckCardDate = false; // the card must not be expired
    int TrackCount = 1;         // tracks the reader sends per swipe
    int PrefixCount = 1;        // leading characters of the first field before the number

    static TCardSwipeSettings Read();
};

// A card number as it may be shown or stored: at most the first six and the
// last four characters, with at least six (or, for a number of fewer than
// seven characters, at least half) hidden by "*". Never the whole number.
QString MaskedCardNumber(const QString &number);

class TCardSwipe {
public:
    enum class TStep {
        Waiting,  // more tracks of this swipe are to come
        Accepted, // the card was read; Card() and Expiry() hold it
        Refused,  // the swipe was refused; Message() says why, the next one starts afresh
    };

    // The prompt shown while waiting for a swipe.
    static QString SwipePrompt();
    static QString InvalidCardText();
    static QString ExpiredCardText();

    explicit TCardSwipe(const TCardSwipeSettings &settings = {});

    // The starting state: no tracks, no card, the prompt shown.
    void Start();
    // One track, as the reader ended it with Enter.
    TStep Enter(const QString &track);

    // The message line: the prompt, a refusal, or the card's type label.
    const QString &Message() const { return m_message; }
    // The card read; its number is masked.
    const TCardRead &Card() const { return m_card; }
    // "MM/YY".
    const QString &Expiry() const { return m_expiry; }
    bool HasCard() const { return m_hasCard; }
    int TracksRead() const { return int(m_tracks.size()); }
    const TCardSwipeSettings &Settings() const { return m_settings; }

private:
    TStep Check(const QString &track);
    void ClearCard();

    TCardSwipeSettings m_settings;
    QStringList m_tracks;
    QString m_message;
    TCardRead m_card;
    QString m_expiry;
    bool m_hasCard = false;
};

} // namespace payment
