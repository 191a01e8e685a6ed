#pragma once
// Readable names for the cases of parameterised tests, so a failure (and the
// test list) says which case it was: the parts joined with "_", a minus sign
// spelled "Minus", an empty part "Empty", and every other character that a
// test name may not hold turned into "_" ("*" is "x", as in "3x9555").
#include <QString>
#include <initializer_list>
#include <string>

inline std::string CaseName(std::initializer_list<QString> parts) {
    std::string name;
    for (const QString &part : parts) {
        std::string piece;
        const QString text = part.isEmpty() ? QStringLiteral("Empty") : part;
        for (const QChar c : text) {
            if (c == QLatin1Char('-'))
                piece += "Minus";
            else if (c == QLatin1Char('*'))
                piece += 'x';
            else if (c.unicode() < 128 && c.isLetterOrNumber())
                piece += char(c.unicode());
            else if (!piece.empty() && piece.back() != '_')
                piece += '_';
        }
        while (!piece.empty() && piece.back() == '_') piece.pop_back();
        if (piece.empty()) piece = "Blank";
        if (!name.empty()) name += '_';
        name += piece;
    }
    return name;
}
