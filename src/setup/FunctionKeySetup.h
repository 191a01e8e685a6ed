#pragma once
// The shortcuts of the sales and tender screens as the POS setup edits them:
// one field per function, named by the function's caption, which is its key
// in Kelv.ini. The sales screen's functions are kept in [P.O.S FUNCTION KEY],
// the tender screen's in [TENDER FUNCTION KEY]; the tax exemptions, which
// both screens run, go to both. Values are stored as ScreenFunctionKeys.h
// encodes them (0: no shortcut).
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

class TIniFile;

// Which screen a field's function runs on. A value may serve one function
// of each screen, never two of one.
enum class TFunctionKeyGroup { Sales, Tender };

// Where a field stands besides its page: the panels that the setup's
// options show and hide, and the multi-currency page of the POS group.
enum class TFunctionKeyPanel { Page, Bir, StockOrder, MultiCurrency };

struct TFunctionKeyField {
    const char *Identifier;
    TFunctionKeyGroup Group;
    // 0 to 2: the pages of FunctionKeyPageCaptions(); -1 for the
    // multi-currency fields, which stand on a page of the POS group.
    int Page;
    TFunctionKeyPanel Panel = TFunctionKeyPanel::Page;
};

// Every field in the form's order, which is also the order of writing and
// of the printed list: the four multi-currency picks first, then the three
// pages.
std::span<const TFunctionKeyField> FunctionKeyFields();

// "Page 1 Setup", "Page 2 Setup", "Page 3 Setup : Tender".
const QStringList &FunctionKeyPageCaptions();

// The captions the ten function buttons of the sales screen may take, in the
// order the choice lists offer them.
const QStringList &FunctionButtonCaptions();

// The nine tax exemptions, kept in both sections.
const QStringList &TaxExemptIdentifiers();

// The function whose field takes any shortcut, also one in use.
inline const QString kFunctionKeyCheckExempt = QStringLiteral("Redemption Screen");
inline const QString kDuplicateKeyMessage = QStringLiteral("Duplicate Key Detected !");

// The fields' values as the form holds them until they are applied.
class TFunctionKeySetup {
public:
    TFunctionKeySetup();

    int Value(int field) const { return m_values.value(field); }
    void SetValue(int field, int value);
    const QList<int> &Values() const { return m_values; }
    // The field of the group with that identifier; -1 when there is none.
    static int IndexOf(const QString &identifier, TFunctionKeyGroup group);

    // Each field from its section as its screen reads it: as written (0 for
    // a value that is no number), or its default when absent.
    void LoadFunctionKeys(const TIniFile &kelv);
    // Every field under its identifier, 0 for none; the tax exemptions in
    // both sections.
    void Apply(TIniFile &kelv) const;
    // Every field becomes 0; nothing is written.
    void Reset();

    // The check made on leaving a field: its value is held by two fields of
    // the sales screen, or by two of the tender screen. A field without a
    // shortcut and the exempt field are never refused.
    bool IsDuplicate(int field) const;

    // The shortcut list as printed: each screen's title, underlined, then
    // each of its fields' shortcut text in 17 characters, a blank, and its
    // identifier in 22.
    QStringList ShortcutList() const;

private:
    QList<int> m_values;
};

// "Apply All": the fields written into that Kelv.ini, the file replaced
// whole at once. Raises EPosError "Unable to write to <file>" when it cannot
// be written, the file then left as it was.
void ApplyFunctionKeysToFile(const TFunctionKeySetup &keys, const QString &kelvFile);

// Where the printed list is kept: Log/TempTxt.txt of the program's home.
QString FunctionKeyListFile(const QString &home);

// "Print": the list kept in its file and printed on the receipt printer as
// the stock slips are. False when it was not printed; whatever failed has
// been told.
bool PrintFunctionKeyList(const TFunctionKeySetup &keys, const QString &home);
