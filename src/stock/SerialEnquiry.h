#pragma once
// The serial-number enquiry the sales screen opens: where the serial
// numbers of one item stand, in the store's serial-number stock
// ("Movement"), in the sales of the counter's front POS database ("Daily
// Sales") or in the closed sales the stock database keeps ("Periodic
// Sales"). Every value reaches the database as a bound parameter.
#include "platform/data/DBDataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <optional>

struct TTillContext;

enum TSerialEnquiryType { seMovement = 0, seDailySales = 1, sePeriodicSales = 2 };
// "Movement", "Daily Sales", "Periodic Sales".
QStringList SerialEnquiryTypes();

// The STATUS word of a movement row: the stored code compared exactly.
QString MovementStatusWord(const QString &code);
// The STATUS word of a sales row: the code compared whatever its case; a
// normal sale with a negative quantity is a refund.
QString SalesStatusWord(const QString &code, double qty);

// A column of an answer: field as the database names it, title, width in
// characters, shown or kept hidden.
struct TSerialColumn {
    QString Field;
    QString Title;
    int Width = 0;
    bool Shown = true;
};
QList<TSerialColumn> SerialAnswerColumns(int type);

// What the cashier asked.
struct TSerialRequest {
    int Type = seMovement;
    QString Code;   // PLU, bar or ALU code, as typed
    QString Serial; // optional
    QString StoreFrom, StoreTo;
    QString Customer; // optional, sales answers only
    QDate DateFrom, DateTo;
    bool UseDates = true; // periodic answer only
};

// A blank store bound or item code: "Invalid Entry !".
bool SerialRequestComplete(const TSerialRequest &request);

// The item the code names: the link id of the item whose PLU code is the
// code as typed, else whose bar code is, else whose ALU code is; among
// several of one kind the lowest link id. None when no item has it.
std::optional<QString> FindSerialItem(TDatabase &app, const QString &code);

// A statement with named parameters (":Name") and their values.
struct TSerialStatement {
    QString Sql;
    QList<std::pair<QString, QVariant>> Params;
};
// The answer's statement for the item's link id.
TSerialStatement SerialAnswerStatement(const TSerialRequest &request, const QString &linkId);

// The enquiry's answer set and its run.
class TSerialEnquiry {
public:
    explicit TSerialEnquiry(const TTillContext &till);
    TSerialEnquiry(const TSerialEnquiry &) = delete;
    TSerialEnquiry &operator=(const TSerialEnquiry &) = delete;

    // The answer: the fields of the statement and the calculated STATUS.
    TQuery qryEnqSN{QStringLiteral("qryEnqSN")};
    // The type of the answer in qryEnqSN (its columns).
    int AnswerType() const { return m_answerType; }

    // Runs the enquiry. A blank store bound or code ("Invalid Entry !")
    // leaves the previous answer; an unknown item ("Item Not Found !") or
    // a database failure closes it. Refusals and failures are told; true
    // when the answer is open.
    bool Run(const TSerialRequest &request);
    // The answer closed, its calculated field removed.
    void Clear();

private:
    const TTillContext &m_till;
    int m_answerType = seMovement;
};
