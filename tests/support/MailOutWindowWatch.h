#pragma once
// Follows the mail-out windows the program opens while the watch lives:
// the lines of each window as they come, whether it was shown, and its
// title. The window paints its lines as the run goes, which lets the watch
// look between them.
#include "closing/forms/dlg_SendEmail.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace mailouttest {

struct SeenWindow {
    QString title;
    bool shown = false, modal = false;
    QStringList lines;
};

class MailOutWindowWatch {
public:
    MailOutWindowWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Look(); });
        m_timer.start(0);
    }
    // The windows seen, in the order they opened.
    std::vector<SeenWindow> windows;
    // None of them is left open.
    bool AllClosed() const {
        for (const QPointer<TdlgSendEmail> &w : m_seen)
            if (w && w->isVisible()) return false;
        return true;
    }

private:
    void Look() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<TdlgSendEmail *>(top);
            if (!window || m_seen.contains(window)) continue;
            m_seen << window;
            const size_t at = windows.size();
            windows.push_back({window->windowTitle(), window->isVisible(), window->isModal(), {}});
            for (int row = 0; row < window->lbStatus->count(); ++row)
                windows[at].lines << window->lbStatus->item(row)->text();
            QObject::connect(window->lbStatus->model(), &QAbstractItemModel::rowsInserted, &m_timer,
                             [this, at, list = window->lbStatus](const QModelIndex &, int first, int last) {
                                 for (int row = first; row <= last; ++row) windows[at].lines << list->item(row)->text();
                             });
        }
    }

    QTimer m_timer;
    QList<QPointer<TdlgSendEmail>> m_seen;
};

} // namespace mailouttest
