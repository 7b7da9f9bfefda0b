#include "platform/do_events_qt.h"

#include "platform/do_events.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace platform {

void bindDoEventsToQtEventLoop() {
    setDoEventsHook([timer = QElapsedTimer()]() mutable {
        if (timer.isValid() && timer.elapsed() < 10) return;
        QCoreApplication::processEvents();
        timer.start();
    });
}

} // namespace platform
