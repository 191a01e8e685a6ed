#pragma once
// Shared routines that work on datasets and on amount entry: the
// error-box-and-abort idiom, table checks by alias, variant arrays, local
// work tables built from a field list, fields added to a query at run time,
// the order of sale lines on receipts and the touch-keypad amount entry. The
// number pictures ("#,##0.00") come with it from platform/money.
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/money/NumberPicture.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>

// ---------------------------------------------------------------- errors,
// catalogue

// Beeps, shows the text in an error box (OK) and ends the operation under
// way with the silent abort (EAbort).
[[noreturn]] void ShowErrorAndAbort(const QString &text);

// Whether the table exists in the database of that alias. An alias that no
// open connection carries raises EDatabaseError.
bool TableExists(const QString &databaseAlias, const QString &tableName);

// Variant arrays: high - low + 1 null elements (none when high < low). The
// element of index i is at i - low.
QVariantList MakeVarArray1D(int low, int high);
// A list of (high1 - low1 + 1) lists of (high2 - low2 + 1) nulls.
QVariantList MakeVarArray2D(int low1, int high1, int low2, int high2);

// ---------------------------------------------------------------- work tables

// "STRING", "SMALLINT", "INTEGER", "FLOAT", "CURRENCY", "DATE", "TIME",
// "DATETIME", each also with "FT" before it, "TRUE/FALSE" and "FTBOOLEAN"
// (any case); anything else is ftUnknown.
TFieldType FieldTypeOfName(const QString &typeName);

enum TIndexOption {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
};
using TIndexOptions = int;

// Builds an in-memory table from a field list, one line a field:
// "name^type^size^required" (type by FieldTypeOfName, size a decimal number,
// required when the fourth piece is "TRUE" in any case). The table is created
// empty, saved to fileName and bound to it (TMemTable::FileName), so it is
// saved again when closed. An open table is closed first (saving it to the
// file it was bound to). With an index name the index is added by
// AddClientIndex.
// A size that is no number raises EConvertError; a file that cannot be
// written raises EPosError.
void CreateClientTable(const QStringList &fieldList, const QString &fileName, TMemTable &dataSet,
                       const QString &indexName = QString(), const QString &indexFields = QString(),
                       TIndexOptions indexOptions = 0);
// Opens the table and makes the index on indexFields ("A;B") its current
// order. An in-memory table keeps one current order, not a set of named
// indexes, so the name is not kept. The order is ascending and compares texts
// with their case: ixDescending and ixCaseInsensitive raise EPosError rather
// than give a wrong order; ixUnique and ixPrimary do not check for duplicates.
// A field that is not in the table raises EDatabaseError and leaves the
// order as it was.
void AddClientIndex(TMemTable &dataSet, const QString &indexName, const QString &indexFields,
                    TIndexOptions indexOptions = 0);

// ---------------------------------------------------------------- run-time
// fields

// Adds a field to a query at run time. The query is closed first. Field types
// string, smallint, integer, word, boolean, float, currency, date, time and
// date-time are taken; any other adds nothing. Nothing is added when this
// routine already added a field of that name to the query, or when the query
// has a calculated or lookup field of that name.
// - fkCalculated and fkInternalCalc give a calculated field after the query's
//   other fields (filled by the query's OnCalcFields); fkLookup gives a lookup
//   field without a lookup link (null until linked through AddLookupField).
// - fkData names a column of the query's result: its display settings are
//   applied whenever the query opens.
// The display label is the given one or, when empty, the field name; the
// display width applies to all but boolean fields, the size to strings only.
// The query is reopened when asked. Returns the field, or null when nothing
// was added or a data field is not there yet (query closed).
TField *AddRuntimeField(TDataSet &query, TFieldType fieldType, TFieldKind fieldKind, bool visible,
                        const QString &displayLabel, bool reopen, int displayWidth, int size, const QString &fieldName);
// Closes the query and removes every field AddRuntimeField added to it (a
// data field gets its default display settings back); reopens it when asked.
void RemoveRuntimeFields(TDataSet &query, bool reopen);

// ---------------------------------------------------------------- receipt
// order

// Orders sale lines by the receipt code sequence ([RECEIPT SETTING] RECEIPT
// CODE SEQUENCE): 1 by PLU number, 2 by bar code, 3 by ALU code.
// - A TTable is closed, gets the index field list for 1, 2 or 3 (any other
//   value keeps its order) and is reopened.
// - A TQuery is closed and, for 1, 2 or 3, gets an " Order by ..." line
//   appended to its SQL; the caller opens it.
// - Any other dataset (an in-memory table) is ordered where it stands, since
//   closing would lose its records.
// A table without the order's fields raises EDatabaseError after reopening,
// its order unchanged.
void SetReceiptItemOrder(TDataSet &saleLines, int codeSequence);

// ---------------------------------------------------------------- number
// pictures on fields

// The office settings' amount picture (AMT_PICTURE) as the display format of
// the dataset's fields of those names, so every grid and label over them
// shows amounts alike ("1.40", not "1.4"). Names the dataset lacks are
// passed over.
void ShowAmounts(TDataSet &dataSet, std::initializer_list<const char *> fields);
// The quantity picture (QTY_PICTURE) likewise, for quantities that may be
// weights: their grams show even under a whole-number picture.
void ShowQuantities(TDataSet &dataSet, std::initializer_list<const char *> fields);

// ---------------------------------------------------------------- keypad entry

// The amount text a touch-keypad key makes of an amount edit's text, the way
// a cash register takes digits: with numberWithDecimalPlaces 1 each digit
// enters at the last decimal of the picture and shifts the amount left
// ("#0.00": 1, 2, 5 give 0.01, 0.12, 1.25); with 0 the key is appended as
// typed. Only digits and "." are taken; any other key or setting gives the
// edit's text unchanged. The result is empty when the amount passes the
// limit (above 10,000,000 when shifting, 99,999,999,999 or more when
// appended). A text the key makes unreadable as a number (a "." into an empty
// edit) raises EConvertError. The caller sets the edit's text and puts the
// caret after it.
QString AmountKeyInDBEdit(const QString &editText, QChar key, const QString &picture, int numberWithDecimalPlaces);
// The same for a plain edit, always shifting digits in as a cash register.
QString AmountKeyInEdit(const QString &editText, QChar key, const QString &picture);
