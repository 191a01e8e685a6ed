#pragma once
// The login data module: one check of user, password, activity, store,
// login hours, group login right and shift for the keyboard and touch login
// forms and the command-line start. The forms only lay out fields; every
// decision they take is a function here.
#include "platform/data/DBDataSet.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

// --- passwords ---------------------------------------------------------------
// A password is stored in M_PASSWORD plainly or scrambled with
// kUserPasswordKey, and both forms are accepted. The plain comparison exists
// for rows stored plainly; it is not made against a row that holds a
// scrambled password, otherwise the scrambled text read from the table
// would itself open the account.

// Whether a stored value is a scrambled password: it unscrambles to a
// non-empty upper-case printable text with no surrounding blanks (what the
// login scrambles) and scrambling that text gives the stored value back.
bool StoredPasswordIsScrambled(const QString &stored);
// The typed password against the stored value. The typed text is taken in
// upper case; its scrambled form must equal the stored value exactly (the
// scramble is case-sensitive), or, for a plainly stored value only, the typed
// text matches it with case ignored.
bool PasswordMatches(const QString &typed, const QString &stored);

// --- card swipe ----------------------------------------------------------------
struct TCardLogin {
    bool Found = false;
    QString UserID;   // M_CODE
    QString Password; // what to check as the typed password
};
// Looks the card up in MAS_USER of the application database: M_CARDID equal
// to the trimmed card, or upper-cased M_CARDID equal to the upper-cased
// scrambled card. The password to check is M_PASSWORD unscrambled when it
// is stored scrambled, else as stored. An empty card finds nothing and
// shows nothing; an unknown one shows "Card No. not found !" + LF CR + card.
TCardLogin LookupCardLogin(const QString &card);

// --- rights list -----------------------------------------------------------------
// The condition on the customers' m_Status for the rights list's text
// (NOTMEM and NOTDEB), empty when the user may see every customer.
QString BuildUserStatusFilter(const QString &rightsText);

// The time of day of moment, in whole seconds, lies within that of from and
// to, both ends included; dates are ignored, null values count as midnight.
// A value that is no date or time shows "Time Conversion Error !" and gives
// false.
bool WithinLoginHours(const QVariant &from, const QVariant &to, const QDateTime &moment);

class TdmSystemLogin : public QObject {
public:
    explicit TdmSystemLogin(QObject *owner = nullptr);
    ~TdmSystemLogin() override;

    TTable tblUser{QStringLiteral("tblUser")};     // MAS_USER
    TTable tblShift{QStringLiteral("tblShift")};   // MAS_SHIFT
    TTable tblShift2{QStringLiteral("tblShift2")}; // MAS_SHIFT by M_CODE
    TQuery qryCounter{QStringLiteral("qryCounter")};
    TQuery qryRight{QStringLiteral("qryRight")};
    TQuery qryTmp{QStringLiteral("qryTmp")};

    // True when the login is accepted; then the identity of SysUtil, the
    // rights list, the user status filter and the user's stock links are
    // set. FailCount grows for an unknown user or shift, a wrong password
    // and an inactive ("F") user. Messages are shown inside.
    bool CheckLogin(const QString &UserID, const QString &Password, bool CheckGroup, int &FailCount,
                    const QString &Shift);

    static bool WithinLoginHours(const QVariant &from, const QVariant &to, const QDateTime &moment) {
        return ::WithinLoginHours(from, to, moment);
    }

    // The shift the login forms offer at creation, as its M_DESC (empty
    // when none): the shift after the last closed one while shifts run
    // automatically, else the first shift whose hours hold now.
    QString ProposeShift();
    // The shift code a login gets while shifts run automatically: the one
    // after [EOS] EOS_SHIFT_CLOSED, the last again when that was the last,
    // the first when it names no shift. Leaves tblShift2 on that row.
    QString NextAutoShift();
    // M_CODE of the shift whose M_DESC is the text, empty when none.
    QString ShiftCodeOfDesc(const QString &desc);

private:
    // Whether the user's store list (Mas_User_Store) allows the store.
    bool StoreAllowed(const QString &userId);
    // The group's m_Access values in query order.
    QStringList GroupRights(const QString &group);
};

extern TdmSystemLogin *dmSystemLogin;
