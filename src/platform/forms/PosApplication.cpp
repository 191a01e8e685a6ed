#include "platform/forms/PosApplication.h"

#include <QEvent>
#include <QThread>
#include <QVariant>
#include <QWidget>

namespace {

// Only the GUI thread's deliveries count: the database engine's and the
// workers' threads deliver their own events beside it.
thread_local int t_depth = 0;
bool g_counting = false;

// Where a window was last shown: the loop level and delivery depth of the
// code that showed it. Its exec (or modal run) then waits one loop level
// deeper and delivers its events at the depth the show was delivered at.
const char *const kShownLoop = "posShownLoopLevel";
const char *const kShownDepth = "posShownDeliveryDepth";

struct TDepthScope {
    TDepthScope() { ++t_depth; }
    ~TDepthScope() { --t_depth; }
    TDepthScope(const TDepthScope &) = delete;
    TDepthScope &operator=(const TDepthScope &) = delete;
};

} // namespace

TPosApplication::TPosApplication(int &argc, char **argv) : QApplication(argc, argv) { g_counting = true; }

bool TPosApplication::notify(QObject *receiver, QEvent *event) {
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    TDepthScope scope;
    if (event->type() == QEvent::Show && receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isWindow()) {
        receiver->setProperty(kShownLoop, QThread::currentThread()->loopLevel());
        receiver->setProperty(kShownDepth, t_depth);
    }
    return QApplication::notify(receiver, event);
}

int EventDeliveryDepth() { return g_counting ? t_depth : -1; }

bool DeliveredByItsOwnLoop(const QWidget *window) {
    const QVariant level = window->property(kShownLoop);
    if (!level.isValid()) return true;
    if (QThread::currentThread()->loopLevel() != level.toInt() + 1) return false;
    const int depth = EventDeliveryDepth();
    return depth < 0 || depth == window->property(kShownDepth).toInt();
}
