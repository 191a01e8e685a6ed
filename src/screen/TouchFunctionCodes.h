#pragma once
// The four-digit function codes of the touch layout's function keys: each
// names one action of the sales screen by its caption. The key map keeps the
// code as the key's hint; pressing the key runs the action the code names,
// as its menu item would (its right, its enabled state and the screen's
// blocks all apply).
#include <QList>
#include <QString>

namespace screen {

struct TTouchFunction {
    QString Code;    // "0101" … "0703"
    QString Caption; // the action's caption
};

// Every code in its order, each once.
const QList<TTouchFunction> &TouchFunctionCodes();

// The caption of the action a key's code names, the code trimmed first;
// empty for an empty or unknown code.
QString TouchFunctionCaption(const QString &code);

} // namespace screen
