#pragma once
// The search-and-pick window's rules that need no widget: its column list,
// the rewriting of a query's SQL with a search condition and ordering, and
// the turning of typed text into a value to locate.
//
// Typed text never enters SQL text: the condition names the bound parameter
// LookupSearchParam, whose value is LookupPattern(text, partial).
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TfrmLookupDlg;
using TLookupDialogEvent = std::function<void(TfrmLookupDlg *)>;

// What a lookup run is given besides the dataset.
struct TLookupSettings {
    QStringList Selected; // "FIELD\tWIDTH\tTITLE" entries; empty: every visible field
    QString Caption;
    QString UserButton1Caption, UserButton2Caption;
    bool PartialSearch = true;
    QString DefaultMatch = QStringLiteral("P");
    TLookupDialogEvent OnUserButton1Click, OnUserButton2Click, OnInitDialog, OnCloseDialog;
};

// A lookup a data module keeps for its users: the dataset and how the
// window shows it. Forms run it (RunLookupSpec); the picked record is then
// the dataset's current one.
struct TLookupSpec {
    TDataSet *LookupTable = nullptr;
    TLookupSettings Settings;
};

// One grid column: field name, display width (characters) and title.
struct TLookupColumn {
    QString FieldName;
    int Width = 0;
    QString Title;
};

// A column entry as written to Selected ("M_CODE#9 10 #9CODE" or with real
// tabs) becomes "M_CODE\t10\tCODE": "#9" and tabs act as commas, the entry is
// read as a comma text (blanks separate too, double quotes group) and the
// trimmed pieces are joined with tabs.
QString NormaliseSelectedEntry(const QString &entry);
QStringList NormaliseSelected(const QStringList &entries);
// "FIELD\tWIDTH\tTITLE" read back; a missing title is the field name.
TLookupColumn ParseLookupColumn(const QString &entry);

// Upper-cases a letter at the start or after one of " ,.;:-!?/{([<", lower-
// cases every other letter.
QString ProperCase(const QString &text);
// Characters a field shows: its DisplayWidth, else a width by type.
int FieldDisplayWidth(const TField *field);
// One column per visible field: name, min(40, display width + 2), display
// label with "_" as blanks, proper-cased.
QStringList DefaultLookupColumns(const TDataSet &dataSet);

// The SQL rewriting. Keywords are found case-blind, as whole words, outside
// quoted literals, comments and brackets, so a sub-select's clauses are not
// taken for the outer statement's; the statement keeps its own case.
QString AddSearchCondition(const QString &sql, const QString &condition);
QString AddOrderBy(const QString &sql, const QString &field);
QString ApplySearchCondition(const QString &sql, const QString &condition, const QString &orderField);

// Name of the parameter the search condition binds.
inline constexpr const char *LookupSearchParam = "LOOKUP_SEARCH_TEXT";
// Characters of the widest pattern the search condition takes.
inline constexpr int LookupSearchWidth = 1024;
// "upper(FIELD) LIKE  upper(CAST(:LOOKUP_SEARCH_TEXT AS VARCHAR(n))) ESCAPE '\'".
QString LookupSearchCondition(const QString &field);
// "%" and "_" and the escape character of the text escaped, then "text%"
// (begin match) or "%text%" (partial match).
QString LookupPattern(const QString &text, bool partial);

// The search the window runs for typed text: the condition on the field and
// the pattern it binds; none for an empty text. A text whose pattern is wider
// than the condition takes (LookupSearchWidth) matches no value: its
// condition lets no row through, as for any text that matches nothing.
struct TLookupSearch {
    QString Condition;
    QString Pattern;
};
TLookupSearch LookupSearch(const QString &field, const QString &text, bool partial);
// Opens the query on its base SQL with the search's condition, ordered by
// orderField first, the pattern bound.
void OpenLookupSearch(TQuery &query, const QString &baseSql, const TLookupSearch &search, const QString &orderField);

// Typed text as a value of the field type: texts as they are; integers
// (blank is 0); Boolean true for a first letter T/t/Y/y; numbers (blank is 0);
// dates and times as dd/MM/yyyy [HH:mm[:ss]] or ISO. Other types: no value.
// Unreadable numbers or dates raise EConvertError.
QVariant TextToFieldValue(const QString &text, TFieldType type);

// Locates on the named fields (";" or "," separated) with the non-null values
// whose field exists and is a plain data field other than a memo. False when
// no value is usable.
bool LocateSelected(TDataSet &dataSet, const QString &fieldNames, const QVariantList &values, TLocateOptions options);

// Search of a dataset that is not a query: begin match locates the text as a
// value of the field's type (case-blind, partial key); partial match finds
// the first record whose field text contains the text, case-blind. The
// dataset stays where it was when nothing is found.
bool LocateLookupText(TDataSet &dataSet, const QString &fieldName, const QString &text, bool partial);
