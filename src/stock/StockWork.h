#pragma once
// What the stock documents work with: the office stock, application and
// system databases, the store the counter belongs to (owner of the
// documents it creates) and the user logged in.
#include <QString>

class TDatabase;
struct TTillContext;

struct TStockWork {
    TDatabase &Stock; // dbGavStk: documents, numbers, balances
    TDatabase &App;   // dbGavApp: items and their prices
    TDatabase &Sys;   // dbGavSys: stores
    QString Store;
    QString User;

    // The till's back-end databases, its store and its user.
    static TStockWork Of(const TTillContext &till);
};
