/*
 * Decides whether a user may log in at the till and records who did. A swiped card is first turned
 * into a user code and password, and a shift description into a shift code; CheckLogin then tests
 * them step by step and writes to SysUtil and the session settings after the last test has passed.
 * The tables opened in the constructor stay open, and their current row is shared state:
 * CheckLogin reads the user and shift from the rows its Locate calls found, so a helper called in
 * between must not move tblUser or tblShift. The automatic shift therefore works on tblShift2, a
 * second view of the same table.
 */
#include "shell/dm_SystemLogin.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QTime>

TdmSystemLogin *dmSystemLogin = nullptr;

namespace {

const QString kApp = QStringLiteral("dbGavApp");

QString UpperTrim(const QString &s) { return s.trimmed().toUpper(); }

// Width of MAS_USER.M_CARDID.
constexpr int kCardIdWidth = 40;

bool AutoShiftRunning() {
    // The pointer is tested first, so without an ini file shifts do not run automatically and
    // KelvBool is not called.
    return SysSettings().Paths.KelvIniFile &&
           KelvBool(QStringLiteral("CLOSING REPORT"), QStringLiteral("AUTO_SHIFT_RUNNING"), false);
}

QString ClosedShift() {
    return SysSettings().Paths.KelvIniFile ? SysSettings().Paths.KelvIniFile->ReadString(
                                                 QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED"), QString())
                                           : QString();
}

// Seconds since midnight of a login-hours value; false when it is no time.
bool SecondsOfDay(const QVariant &value, int &seconds) {
    // A missing value is accepted as second 0, which is midnight, and not reported as a conversion
    // error.
    if (!value.isValid() || value.isNull()) {
        seconds = 0;
        return true;
    }
    QTime t;
    if (value.metaType().id() == QMetaType::QTime) {
        t = value.toTime();
    } else if (value.metaType().id() == QMetaType::QDateTime) {
        t = value.toDateTime().time();
    } else if (value.metaType().id() == QMetaType::QDate) {
        t = QTime(0, 0);
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            seconds = 0;
            return true;
        }
        // Text is tried as a date with time first and its date is dropped; a bare "08:30:00" is no
        // date-time, so it falls through to the time parser.
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        t = dt.isValid() ? dt.time() : QTime::fromString(text, Qt::ISODate);
    }
    if (!t.isValid()) return false;
    // 08:30:15 gives 28800 + 1800 + 15 = 30615. Milliseconds are dropped, so 17:00:00.900 still
    // lies within an end of 17:00:00.
    seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
    return true;
}

} // namespace

bool StoredPasswordIsScrambled(const QString &stored) {
    QString plain;
    try {
        // Text that cannot be unscrambled raises EConvertError, which here simply means that the
        // row is stored plainly.
        plain = DecodePassword(stored, kUserPasswordKey);
    } catch (const EConvertError &) {
        return false;
    }
    if (plain.isEmpty() || plain != UpperTrim(plain)) return false;
    for (const QChar c : plain)
        if (c.unicode() < 32 || c.unicode() > 126) return false;
    // The round trip settles it: a plain text may happen to unscramble to something printable, but
    // it counts as scrambled only if scrambling that result gives exactly the same text again.
    return EncodePassword(plain, kUserPasswordKey) == stored;
}

bool PasswordMatches(const QString &typed, const QString &stored) {
    // The typed password is upper-cased (the login fields are upper case),
    // but its scrambled form is compared letter for letter: the scramble
    // is case-sensitive, so folding its case would let other passwords in.
    const QString storedText = stored.trimmed();
    if (EncodePassword(UpperTrim(typed), kUserPasswordKey) == storedText) return true;
    // Both sides are folded here, so typed " abc1 " matches a plainly stored "Abc1".
    return !StoredPasswordIsScrambled(storedText) && UpperTrim(typed) == UpperTrim(storedText);
}

TCardLogin LookupCardLogin(const QString &card) {
    TCardLogin result;
    const QString text = card.trimmed();
    if (text.isEmpty()) return result;
    TQuery q(QStringLiteral("qryCard"));
    q.DatabaseName = kApp;
    // A card stored scrambled is compared letter for letter, as passwords are.
    q.SetSQL(QStringLiteral("SELECT * FROM MAS_USER WHERE M_CARDID = :card or M_CARDID = :scrambled"));
    // A swipe longer than the card column cannot be stored there; it is bound
    // as null (which matches nothing) rather than cut to another card's number.
    const auto bindCard = [&q](const QString &name, const QString &value) {
        // The two forms are measured separately: if only the scrambled form is over 40 characters,
        // that parameter becomes null and the plain card number is still looked up.
        if (value.size() <= kCardIdWidth)
            q.ParamByName(name)->SetAsString(value);
        else
            q.ParamByName(name)->Clear();
    };
    bindCard(QStringLiteral("card"), text);
    bindCard(QStringLiteral("scrambled"), EncodePassword(text, kUserPasswordKey));
    q.Open();
    if (q.IsEmpty()) {
        ui::ShowError(QStringLiteral("Card No. not found !") + QStringLiteral("\n\r") + card);
        return result;
    }
    result.Found = true;
    result.UserID = q.FieldByName(QStringLiteral("M_CODE"))->AsString();
    // An unscrambled password is already trimmed and upper case, as StoredPasswordIsScrambled
    // demands, so scrambling it again in PasswordMatches gives the stored text back.
    const QString stored = q.FieldByName(QStringLiteral("M_PASSWORD"))->AsString();
    // The stored form decides, so a row whose form differs from the office
    // setting still logs in and a plain one is never unscrambled.
    result.Password = StoredPasswordIsScrambled(stored) ? DecodePassword(stored, kUserPasswordKey) : stored;
    return result;
}

QString BuildUserStatusFilter(const QString &rightsText) {
    const bool notMem = rightsText.contains(QStringLiteral("NOTMEM"));
    const bool notDeb = rightsText.contains(QStringLiteral("NOTDEB"));
    // Both marks together must be tested first, or one of the single-mark filters below would be
    // returned instead. NOTDEB alone keeps statuses beginning with 1 or 3, NOTMEM alone those
    // beginning with 2 or 3.
    if (notMem && notDeb) return QStringLiteral(" Where m_Status like '-1%'");
    if (notDeb) return QStringLiteral(" Where (m_Status like '1%' or m_Status like '3%' ) ");
    if (notMem) return QStringLiteral(" Where (m_Status like '2%' or m_Status like '3%' ) ");
    return QString();
}

bool WithinLoginHours(const QVariant &from, const QVariant &to, const QDateTime &moment) {
    int start = 0, end = 0, now = 0;
    // The evaluation stops at the first value that cannot be converted, so one call shows at most
    // one error message.
    if (!SecondsOfDay(from, start) || !SecondsOfDay(to, end) || !SecondsOfDay(QVariant(moment), now)) {
        ui::ShowError(QStringLiteral("Time Conversion Error !"));
        return false;
    }
    return now >= start && now <= end;
}

TdmSystemLogin::TdmSystemLogin(QObject *owner) : QObject(owner) {
    tblUser.DatabaseName = kApp;
    tblUser.TableName = QStringLiteral("MAS_USER");
    tblShift.DatabaseName = kApp;
    tblShift.TableName = QStringLiteral("MAS_SHIFT");
    tblShift2.DatabaseName = kApp;
    tblShift2.TableName = QStringLiteral("MAS_SHIFT");
    // NextAutoShift steps to the following row, so the rows must stand in M_CODE order for that
    // row to be the next shift.
    tblShift2.SetIndexFieldNames(QStringLiteral("M_CODE"));
    qryCounter.DatabaseName = QStringLiteral("DBData");
    qryCounter.SetSQL(QStringList{QStringLiteral("Select * from Pos_Counter "),
                                  QStringLiteral("Where Ctr_Store = :cStore "),
                                  QStringLiteral("and Ctr_Code = :cCode ")});
    qryRight.DatabaseName = QStringLiteral("dbGavSys");
    qryRight.SetSQL(QStringLiteral("Select m_Code, m_Access from mas_UserGroupAccess Where m_Code = :UserGroup"));
    qryTmp.DatabaseName = kApp;

    // The counter query has the parameters :cStore and :cCode, so the back-end module is handed it
    // before it is opened.
    if (dmFBackEnd) dmFBackEnd->SetCtrParam(qryCounter);
    qryCounter.Open();
    tblShift.Open();
    tblShift2.Open();
    tblUser.Open();
    // Set last: if opening a table throws, the destructor does not run, and the global must not be
    // left pointing at an object that was never completed.
    dmSystemLogin = this;
}

TdmSystemLogin::~TdmSystemLogin() {
    // Cleared only when it still points here, as a module created later will have put itself in
    // its place.
    if (dmSystemLogin == this) dmSystemLogin = nullptr;
    qryCounter.Close();
    tblShift.Close();
    tblShift2.Close();
    tblUser.Close();
}

bool TdmSystemLogin::StoreAllowed(const QString &userId) {
    qryTmp.Close();
    qryTmp.SetSQL(QStringLiteral("Select * From Mas_User_Store Where M_USERCODE = :UserCode"));
    qryTmp.ParamByName(QStringLiteral("UserCode"))->SetAsString(userId);
    qryTmp.Open();
    // A user without rows in Mas_User_Store may log in at every store; once there are rows, one of
    // them must name this store. The loop ends at the first match.
    bool allowed = qryTmp.IsEmpty();
    const QString store = SysUtil ? SysUtil->StoreCode : QString();
    for (qryTmp.First(); !allowed && !qryTmp.Eof(); qryTmp.Next())
        allowed = qryTmp.FieldByName(QStringLiteral("M_STORE"))->AsString() == store;
    qryTmp.Close();
    return allowed;
}

QStringList TdmSystemLogin::GroupRights(const QString &group) {
    // Closed before the parameter changes, so that Open runs the query for the new group.
    qryRight.Close();
    qryRight.ParamByName(QStringLiteral("UserGroup"))->SetAsString(group);
    qryRight.Open();
    QStringList codes;
    for (qryRight.First(); !qryRight.Eof(); qryRight.Next())
        codes << qryRight.FieldByName(QStringLiteral("M_ACCESS"))->AsString();
    qryRight.Close();
    return codes;
}

QString TdmSystemLogin::NextAutoShift() {
    // The table stays open for the module's lifetime, so the rows are read again before the next
    // shift is chosen.
    tblShift2.Refresh();
    tblShift2.First();
    if (tblShift2.IsEmpty()) return QString();
    // With shifts 1, 2 and 3: closed shift 1 gives 2, closed shift 3 gives 3 again, and a code not
    // in the table gives 1.
    if (tblShift2.Locate(QStringLiteral("M_CODE"), ClosedShift())) {
        tblShift2.Next(); // stays on the last row when that was the closed shift
    } else {
        tblShift2.First();
    }
    return tblShift2.FieldByName(QStringLiteral("M_CODE"))->AsString();
}

QString TdmSystemLogin::ProposeShift() {
    if (AutoShiftRunning()) {
        // The call is also made for its side effect: it leaves tblShift2 on the chosen row, from
        // which the description is then read.
        if (NextAutoShift().isEmpty()) return QString();
        return tblShift2.FieldByName(QStringLiteral("M_DESC"))->AsString();
    }
    QString proposed;
    // Read once, so that the shifts are all compared with the same moment. Where hours overlap,
    // the first row in table order wins.
    const QDateTime now = Clock::Now();
    for (tblShift.First(); !tblShift.Eof(); tblShift.Next()) {
        if (::WithinLoginHours(tblShift.FieldByName(QStringLiteral("M_STARTTIME"))->Value(),
                               tblShift.FieldByName(QStringLiteral("M_ENDTIME"))->Value(), now)) {
            proposed = tblShift.FieldByName(QStringLiteral("M_DESC"))->AsString();
            break;
        }
    }
    // The cursor does not stay on the proposed shift; CheckLogin finds its shift row again by
    // code.
    tblShift.First();
    return proposed;
}

QString TdmSystemLogin::ShiftCodeOfDesc(const QString &desc) {
    // Moves tblShift when the description is found. CheckLogin locates the row again from the code
    // returned here.
    if (!tblShift.Locate(QStringLiteral("M_DESC"), desc)) return QString();
    return tblShift.FieldByName(QStringLiteral("M_CODE"))->AsString();
}

bool TdmSystemLogin::CheckLogin(const QString &UserID, const QString &Password, bool CheckGroup, int &FailCount,
                                const QString &Shift) {
    // The order matters: the password is read from the row the first Locate found. An unknown
    // user, an unknown shift and a wrong password all end here alike, counted and without a
    // message.
    if (!tblUser.Locate(QStringLiteral("M_CODE"), UserID) ||
        !tblShift.Locate(QStringLiteral("M_CODE"), Shift.trimmed()) ||
        !PasswordMatches(Password, tblUser.FieldByName(QStringLiteral("M_PASSWORD"))->AsString())) {
        ++FailCount;
        return false;
    }

    const QString active = tblUser.FieldByName(QStringLiteral("M_ACTIVE"))->AsString().trimmed();
    // "T" alone lets the user in. "F" is reported and counted; another value, an empty one
    // included, is refused without message or count.
    if (active != QLatin1String("T")) {
        if (active == QLatin1String("F")) {
            ++FailCount;
            ui::ShowWarning(QStringLiteral("Inactive User !"));
        }
        return false;
    }

    // From here on a refusal leaves FailCount as it is. A wrong store is refused without a
    // message.
    if (!StoreAllowed(UserID)) return false;

    if (!::WithinLoginHours(tblUser.FieldByName(QStringLiteral("M_DATEFROM"))->Value(),
                            tblUser.FieldByName(QStringLiteral("M_DATETO"))->Value(), Clock::Now())) {
        ui::ShowInfo(QStringLiteral("User not allow to login at this time !"));
        return false;
    }

    const QString group = tblUser.FieldByName(QStringLiteral("M_USERGROUP"))->AsString().trimmed();
    // Fetched even when CheckGroup is off, because the session's rights list is filled from it
    // below.
    const QStringList rights = GroupRights(group);
    // The codes are joined with a line break so that POSLGI cannot be found across the end of one
    // code and the start of the next.
    if (CheckGroup && !rights.join(QStringLiteral("\r\n")).contains(QStringLiteral("POSLGI"))) {
        ui::ShowWarning(QStringLiteral("Group Access Denied !"));
        return false;
    }

    // While shifts run automatically the shift passed in must still exist, but its code is
    // replaced by the one NextAutoShift gives.
    const QString shiftCode =
        AutoShiftRunning() ? NextAutoShift() : tblShift.FieldByName(QStringLiteral("M_CODE"))->AsString();

    // Nothing of the session is changed before this point, so a refused login leaves the previous
    // user's identity and rights in place.
    if (SysUtil) {
        SysUtil->ShiftCode = shiftCode;
        SysUtil->CounterCode =
            qryCounter.IsEmpty() ? QString() : qryCounter.FieldByName(QStringLiteral("CTR_CODE"))->AsString();
        SysUtil->UserID = UserID.trimmed();
        SysUtil->UserName = tblUser.FieldByName(QStringLiteral("M_DESC"))->AsString();
        // This is the value as the table holds it, which may be the scrambled form, and not the
        // text that was typed.
        SysUtil->UserPassword = tblUser.FieldByName(QStringLiteral("M_PASSWORD"))->AsString();
        SysUtil->UserDrawer = tblUser.FieldByName(QStringLiteral("M_DRAWER"))->AsString().trimmed();
        SysUtil->UserGroup = group;
    }

    // Emptied first, or the rights of the previous user would stay in the list and also shape the
    // status filter built from it.
    SysSettings().Session.UserRights.clear();
    for (const QString &code : rights) SysSettings().Session.UserRights << code + QStringLiteral("\r\n");
    SysSettings().Session.UserStatusFilter =
        BuildUserStatusFilter(SysSettings().Session.UserRights.join(QLatin1Char('\n')));

    // Runs last, when the new user's identity and rights are already set.
    if (dmFBackEnd) dmFBackEnd->LoadUserLinks();
    return true;
}
