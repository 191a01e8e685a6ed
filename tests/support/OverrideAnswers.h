#pragma once
// The supervisor override dialog of the tests: it answers as the test says,
// filling in the supervisor as a supervisor would.
#include "shell/RightsCheck.h"

#include <functional>

using TOverrideAnswer = std::function<bool(const QString &caption, const QString &code, QString &supervisorId)>;

class TestOverrideDialog final : public IOverrideDialog {
public:
    TOverrideAnswer Answer; // none: refused
    bool Ask(const QString &caption, const QString &code, QString &supervisorId) override {
        return Answer && Answer(caption, code, supervisorId);
    }
};

// The one dialog of the tests.
inline TestOverrideDialog &TestOverrides() {
    static TestOverrideDialog dialog;
    return dialog;
}

// Installs the tests' dialog answering so; none installs no dialog at all
// (TNoOverrideDialog), as on a till without windows.
inline void AnswerOverrides(TOverrideAnswer answer) {
    static TNoOverrideDialog none;
    TestOverrides().Answer = std::move(answer);
    InstallOverrideDialog(TestOverrides().Answer ? static_cast<IOverrideDialog &>(TestOverrides())
                                                 : static_cast<IOverrideDialog &>(none));
}
