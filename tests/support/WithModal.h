#pragma once
// Acting on the modal window a test's click or key brings up: the test asks
// for it before the window shows (its own event loop then runs the act).
#include <QApplication>
#include <QTimer>

#include <functional>

namespace formtest {

// Waits for a modal window of that kind to show, then does what the test
// says with it.
template <typename Form>
void WithModal(std::function<void(Form &)> act) {
    QTimer::singleShot(10, [act] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (!form) {
            WithModal<Form>(act);
            return;
        }
        act(*form);
    });
}

} // namespace formtest
