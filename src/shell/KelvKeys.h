#pragma once
// Every key of Kelv.ini that the setup owns, with its kind and the default
// that applies when the key is absent, and the typed reads and writes of
// each kind. Readers and the setup take defaults from this one table, so a
// key absent from the file means the same thing to all of them.
//
// How each kind reads:
// - flag: an integer ("0x" hexadecimal too), non-zero is true; anything
//   else ("T" and "F" included) gives the default; written "1" or "0".
// - T/F flag: true only for exactly "T"; written "T" or "F".
// - integer, index, colour, milliseconds, count text: decimal with an
//   optional "-", or hexadecimal after "0x"/"0X"; anything else gives the
//   default (a count text with an empty default gives 0).
// - text and multi-line text equal to a default with blanks at an end
//   ("INVOICE#: "): written as the key's absence, since the file keeps no
//   blanks around a value.
// - multi-line text: stored on one line with each line break as "\n",
//   read back whole, line breaks as CR LF. A text longer than 4,096
//   characters once encoded is refused with "String to large to save in
//   INI file", so every value the write accepts comes back whole.
// - control codes: stored as typed ("#$1B#$70…"), turned into bytes by the
//   shared code-text routine.
// - time of day: "hh:mm:ss", 24-hour.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <span>

class TIniFile;

enum class TKelvKind {
    Flag,
    TFFlag,
    Integer,
    CountText,
    Index,
    Text,
    TrimmedText,
    MultiLine,
    ControlCodes,
    Colour,
    TimeOfDay,
    Milliseconds,
    Port,
    SerialSetting,
};

struct TKelvKey {
    const char *Section;
    const char *Key;
    TKelvKind Kind;
    // As written to the file: "1"/"0" for flags, "T"/"F" for T/F flags.
    const char *Default;
    // The default is a path under the program folder.
    bool UnderHome = false;
};

// The whole table, in the file's section order.
std::span<const TKelvKey> KelvKeys();
// The key of that section and name (both ignoring case), or nullptr.
const TKelvKey *FindKelvKey(const QString &section, const QString &key);

// Typed access to one Kelv.ini through the table. Naming a key the table
// does not hold, or reading it as another kind, is a programming error and
// raises EPosError naming the key.
class TKelvSettings {
public:
    // home: the program folder, for the defaults that lie under it.
    TKelvSettings(TIniFile &ini, const QString &home);

    // The default as text, paths under the program folder made whole.
    QString DefaultText(const QString &section, const QString &key) const;

    bool ReadFlag(const QString &section, const QString &key) const;
    void WriteFlag(const QString &section, const QString &key, bool value);

    int ReadInteger(const QString &section, const QString &key) const;
    void WriteInteger(const QString &section, const QString &key, int value);

    // Texts, trimmed texts, ports, serial settings, count texts and control
    // codes as stored. A trimmed text is written without outer blanks.
    QString ReadText(const QString &section, const QString &key) const;
    void WriteText(const QString &section, const QString &key, const QString &value);

    // Lines joined with CR LF.
    QString ReadLines(const QString &section, const QString &key) const;
    void WriteLines(const QString &section, const QString &key, const QString &lines);

    // The bytes a device is sent; none when the text is not all "#$hh".
    QByteArray ReadControlBytes(const QString &section, const QString &key) const;

    QTime ReadTime(const QString &section, const QString &key) const;
    void WriteTime(const QString &section, const QString &key, const QTime &value);

    // Milliseconds keys as the setup shows them: whole seconds (the rest
    // dropped), written back as seconds times 1000.
    int ReadSeconds(const QString &section, const QString &key) const;
    void WriteSeconds(const QString &section, const QString &key, int seconds);

private:
    const TKelvKey &Key(const QString &section, const QString &key, std::initializer_list<TKelvKind> kinds) const;
    // A text equal to a default with blanks at an end is written as the
    // key's absence; true when it was.
    bool KeptByAbsence(const QString &section, const QString &key, const QString &value);

    TIniFile &m_ini;
    QString m_home;
};

// The integer a Kelv.ini value holds: decimal with an optional "-", or
// hexadecimal after "0x"/"0X"; false when it holds anything else.
bool ParseKelvInteger(const QString &text, int &value);

// Reads of one Kelv.ini key for the screens and runs that use it. For a key
// of the table, its kind says how the stored value reads and its default
// applies, whatever the caller would have taken: a flag is an integer (so
// "T" gives the default), a T/F flag is true only for "T", a multi-line
// text comes back whole and decoded, a default under the program folder is
// made whole with home. The fallback serves only keys the table does not
// hold, which are read as TIniFile reads them, and a count text whose
// default is empty (it has no number of its own). kelv may be null (no
// file open yet): every key then gives its default.
bool ReadKelvBool(const TIniFile *kelv, const QString &section, const QString &key, bool fallback = false);
int ReadKelvInt(const TIniFile *kelv, const QString &section, const QString &key, int fallback = 0);
QString ReadKelvString(const TIniFile *kelv, const QString &section, const QString &key,
                       const QString &fallback = QString(), const QString &home = QString());
// Whether the till takes what it sells off the stock database's balances
// as it sells ([STOCK] USE ONLINE STOCK); on the office's backup location
// only when [STOCK] NO UPDATE STOCK ON BACKUP MODE is off.
bool OnlineStockInUse(const TIniFile *kelv, bool usingBackupLocation);
// A time of day as "HH:mm:ss"; an unreadable value gives the default.
QTime ReadKelvTime(const TIniFile *kelv, const QString &section, const QString &key, const QTime &fallback = QTime());

// ---- function keys
//
// The sales screen keeps its shortcuts in [P.O.S FUNCTION KEY], the payment
// screen in [TENDER FUNCTION KEY], each under its function's caption as an
// integer: the key's virtual-key code, plus 8192 for Shift, 16384 for Ctrl
// and 32768 for Alt (0: no shortcut).
inline const QString kSalesFunctionKeySection = QStringLiteral("P.O.S FUNCTION KEY");
inline const QString kTenderFunctionKeySection = QStringLiteral("TENDER FUNCTION KEY");

struct TKelvFunctionKey {
    const char *Section;
    const char *Caption;
    int Default;
};

// The functions that have a key of their own until the shop gives them
// another: on the sales screen the everyday functions on F1 to F12, on the
// payment screen Deposit F5, Suspend F6, Complete Deposit F7, Premium F8,
// Subtotal Discount (%) F11 and the receipt view Ctrl+Alt+V. Every other
// function has none.
std::span<const TKelvFunctionKey> KelvFunctionKeys();
// The default of a caption of that section (names ignoring case); 0 for none.
int DefaultFunctionKey(const QString &section, const QString &caption);

// The shortcut of each caption as the screens and the setup take it. A key
// the file holds stays as written (0, empty or not a number: no shortcut);
// an absent key takes its default, unless a key of the section that is
// written gives that shortcut to another function.
QList<int> ReadFunctionKeys(const TIniFile &kelv, const QString &section, const QStringList &captions);
int ReadFunctionKey(const TIniFile &kelv, const QString &section, const QString &caption);
// A first start's section: every caption written with its default, in
// order; returns the values written.
QList<int> WriteDefaultFunctionKeys(TIniFile &kelv, const QString &section, const QStringList &captions);
