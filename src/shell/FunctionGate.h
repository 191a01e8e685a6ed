#pragma once
// The entry every function of the sales screen goes through when it is
// started by its action (menu item, short-cut or touch key): the
// function-use entry "Login To " + the action's caption in the TOV log and
// the audit roll, then, for a guarded function, its six-letter right with the
// supervisor override. A handler called by another routine, not through its
// action, skips both.
#include <QString>

struct TFunctionGate {
    // The action's caption as the cashier sees it.
    QString Caption;
    // The right that guards the function; empty for an unguarded one.
    QString RightCode;
};

// Runs the entry of a function. Returns the user who authorised it: the
// cashier when he holds the right (or none is needed), the supervisor after
// an override. A refusal shows "Invalid User Level On Module Access !" and
// aborts the caller silently (EAbort); nothing of the function has run yet.
// With fromAction false nothing is logged or checked and the cashier is
// returned.
QString EnterScreenFunction(const TFunctionGate &gate, bool fromAction);
