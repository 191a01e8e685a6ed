#pragma once
// Open member cards: cards of holders who are not in the customer master.
// The card's text is cut into number, name and expiry date by a card format
// of OpenMemb.ini and checked by a Luhn check of the number (MOD10) or by
// the expiry date. Only the sale header keeps what was read.
//
// OpenMemb.ini:
//   [Open_Member] Default=<kind>, <kind>_Format=<format section>
//   [<format section>] NO_TRACK, Date_Format, Separator_Symbol, Validate,
//     Param_ID / Param_Name / Param_Expire  (piece number, from 0),
//     Position_ID / Position_Name / Position_Expire  ("start,length").
#include <QDate>
#include <QString>

class TIniFile;

namespace screen {

// Longest number and name the sale header takes.
inline constexpr int kOpenMemberCodeLength = 30;
inline constexpr int kOpenMemberNameLength = 40;

// Where a value lies inside its piece: start from 1 (below 1 counts as 1);
// length 0 up to the end of the piece; a negative length means the value is
// not on the card.
struct TCardPosition {
    int Start = -1;
    int Length = -1;
};
// "start,length"; a missing or unreadable part counts as -1.
TCardPosition ParseCardPosition(const QString &text);
QString CutCardValue(const QString &piece, TCardPosition position);

struct TOpenMemberFormat {
    QString Section; // the format section; empty: the card text is the number
    int TrackCount = 1;
    QString DateFormat, Separator, Validate;
    QString ParamId, ParamName, ParamExpire; // piece numbers as written; empty when absent
    TCardPosition PositionId, PositionName, PositionExpire;

    // The number is checked by the Luhn check instead of the expiry date.
    bool Mod10() const;
};

// The format section of the default card kind; empty when the file names none.
QString OpenMemberFormatName(const TIniFile &ini);
// The format as the section describes it (section names ignore case).
TOpenMemberFormat LoadOpenMemberFormat(const TIniFile &ini, const QString &section);

struct TOpenMemberCard {
    bool Accepted = false;
    QString Code; // upper case, at most 30 characters, trimmed
    QString Name; // upper case, at most 40 characters, trimmed
    // Why the card was refused, as the error box shows it.
    QString Error;
};

// Reads one card text by the format. Without a format section the first 30
// characters are the number. The expiry check compares with today.
TOpenMemberCard ReadOpenMemberCard(const TOpenMemberFormat &format, const QString &text, const QDate &today);

// A MOD10 number: digits only and a good Luhn check digit.
bool OpenMemberNumberValid(const QString &code);
QString InvalidCardNoMessage(const QString &code);
// What keeps the form from closing with OK: a number that fails the check
// of a MOD10 format. Empty when it may close.
QString OpenMemberOkProblem(const TOpenMemberFormat &format, const QString &code);

// The track lines of one swipe: the first line of a swipe is read as the
// card, the further lines of the same swipe are passed over. A format
// sends trackCount lines a swipe.
class TTrackCounter {
public:
    explicit TTrackCounter(int trackCount) : m_trackCount(trackCount) {}

    // The next line starts a new card.
    bool StartsCard() const { return m_counter == 1; }
    // The card of the first line was accepted; a single-track card has no
    // further line, so the next line is the next card.
    void CardAccepted() {
        if (m_trackCount > 1) ++m_counter;
    }
    // A further line of the swipe arrived; it is passed over and the card
    // edit emptied. Each further line moves the counter on, so a swipe of
    // any number of tracks ends with the counter back at 1 and the next
    // swipe is read again.
    void FurtherLine();
    int Counter() const { return m_counter; }

private:
    int m_trackCount = 1;
    int m_counter = 1;
};

} // namespace screen
