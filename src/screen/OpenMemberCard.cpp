/*
 * Turns the text of a member card into a code, a name and a verdict, by rules kept in an ini file.
 * OpenMemberFormatName finds the section to use and LoadOpenMemberFormat reads it.
 * ReadOpenMemberCard then splits the text at the separator, cuts each value out of its piece and
 * checks either the number or the expiry date. OpenMemberOkProblem applies the same number check
 * to a code on its own, and TTrackCounter counts the lines of a card with several tracks.
 */
#include "screen/OpenMemberCard.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"

namespace screen {

namespace {

const QString kOpenMemberSection = QStringLiteral("Open_Member");

int NumberOr(const QString &text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The piece of the card text a Param_ key names; empty when the key is
// absent, empty or not a piece number.
QString Piece(const QString &text, const QString &separator, const QString &param) {
    bool ok = false;
    const int index = param.trimmed().toInt(&ok);
    return ok ? GetToken(text, separator, index) : QString();
}

} // namespace

// "3,10" gives start 3 and length 10. A part that is missing or no number becomes -1, so "3" alone
// has length -1 and CutCardValue then returns nothing.
TCardPosition ParseCardPosition(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(','));
    TCardPosition position;
    position.Start = NumberOr(parts.value(0), -1);
    position.Length = NumberOr(parts.value(1), -1);
    return position;
}

// Start counts from 1, and anything lower is taken as 1. From "ABC12345", start 4 and length 5
// give mid(3, 5), which is "12345". Length 0 takes the rest from the start position, and a
// negative length takes nothing.
QString CutCardValue(const QString &piece, TCardPosition position) {
    if (position.Length < 0) return QString();
    const int start = qMax(1, position.Start);
    if (position.Length == 0) return StrFrom(piece, start);
    return piece.mid(start - 1, position.Length);
}

bool TOpenMemberFormat::Mod10() const { return Validate.compare(QLatin1String("MOD10"), Qt::CaseInsensitive) == 0; }

// A lookup in two steps: with Default set to "X", the name is the value of the key "X_Format" in
// the same section.
QString OpenMemberFormatName(const TIniFile &ini) {
    const QString kind = ini.ReadString(kOpenMemberSection, QStringLiteral("Default"), QString());
    return ini.ReadString(kOpenMemberSection, kind + QStringLiteral("_Format"), QString());
}

TOpenMemberFormat LoadOpenMemberFormat(const TIniFile &ini, const QString &section) {
    TOpenMemberFormat f;
    f.Section = section;
    // An empty section returns before any key is read; ReadOpenMemberCard tests for the same
    // condition.
    if (section.isEmpty()) return f;
    const auto read = [&](const char *key, const QString &fallback) {
        return ini.ReadString(section, QString::fromLatin1(key), fallback);
    };
    const QString noPosition = QStringLiteral("-1,-1");
    f.TrackCount = ini.ReadInteger(section, QStringLiteral("NO_TRACK"), 1);
    f.DateFormat = read("Date_Format", QString());
    f.Separator = read("Separator_Symbol", QString());
    f.Validate = read("Validate", QString());
    f.ParamId = read("Param_ID", QString());
    f.ParamName = read("Param_Name", QString());
    f.ParamExpire = read("Param_Expire", QString());
    f.PositionId = ParseCardPosition(read("Position_ID", noPosition));
    f.PositionName = ParseCardPosition(read("Position_Name", noPosition));
    f.PositionExpire = ParseCardPosition(read("Position_Expire", noPosition));
    return f;
}

// Under the Luhn rule "18" passes: the 1 is doubled to 2, and with the 8 the sum is 10.
bool OpenMemberNumberValid(const QString &code) { return AllDigits(code) && IsLuhnValid(code); }

QString InvalidCardNoMessage(const QString &code) { return QStringLiteral("Invalid Card No. !\n\r") + code; }

TOpenMemberCard ReadOpenMemberCard(const TOpenMemberFormat &format, const QString &text, const QDate &today) {
    TOpenMemberCard card;
    // Without a format the start of the text is the code, accepted with no number or date check.
    if (format.Section.isEmpty()) {
        card.Code = text.left(kOpenMemberCodeLength).toUpper();
        card.Accepted = true;
        return card;
    }
    const QString number = CutCardValue(Piece(text, format.Separator, format.ParamId), format.PositionId).toUpper();
    const QString name = CutCardValue(Piece(text, format.Separator, format.ParamName), format.PositionName).toUpper();
    const QString expiry = CutCardValue(Piece(text, format.Separator, format.ParamExpire), format.PositionExpire);
    // Cut first and trimmed after, so leading blanks use up part of the permitted length.
    card.Code = number.left(kOpenMemberCodeLength).trimmed();
    card.Name = name.left(kOpenMemberNameLength).trimmed();

    // With MOD10 the number alone decides; the expiry date is looked at only for the other
    // formats.
    if (format.Mod10()) {
        card.Accepted = OpenMemberNumberValid(card.Code);
        if (!card.Accepted) card.Error = InvalidCardNoMessage(card.Code);
        return card;
    }
    // A card that yields no expiry text is accepted without a date check.
    if (!expiry.isEmpty()) {
        QDate until;
        try {
            until = StrToDateByPicture(expiry, format.DateFormat);
        } catch (const EConvertError &) {
            // A date the picture cannot read is refused like an expired card
            // rather than let through unchecked.
            card.Error = QStringLiteral("Invalid Expiry Date !\n\r") + expiry;
            return card;
        }
        // The expiry day itself still counts as valid: a card until 31/12 is refused from 1
        // January.
        if (today > until) {
            card.Error = QStringLiteral("Card Expired !\n\r") + until.toString(QStringLiteral("dd/MM/yyyy"));
            return card;
        }
    }
    card.Accepted = true;
    return card;
}

QString OpenMemberOkProblem(const TOpenMemberFormat &format, const QString &code) {
    // An empty result means there is no objection. A blank code gets none, nor does any code under
    // a format without MOD10.
    if (code.isEmpty() || !format.Mod10() || OpenMemberNumberValid(code)) return QString();
    return InvalidCardNoMessage(code);
}

// Runs from 1 to the track count and starts again: with three tracks 1, 2, 3, 1. With one track it
// stays at 1.
void TTrackCounter::FurtherLine() {
    if (m_counter >= m_trackCount)
        m_counter = 1;
    else
        ++m_counter;
}

} // namespace screen
