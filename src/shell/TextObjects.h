#pragma once
// An object holding one string, attached to the entries of lists (the
// payment windows' string lists; as TStrObject, the field name behind each
// entry of the lookup window's search-by list).
#include <QString>
#include <utility>

class TString {
public:
    explicit TString(QString s = QString()) : Str(std::move(s)) {}
    QString Str;
};

using TStrObject = TString;
