#include "platform/do_events_qt.h"

#include "platform/do_events.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace platform {

namespace {

// processEvents about every 10 ms, so that a loop over a million records does not spend its time
// in the event dispatcher.
class QtEventPump final : public EventPump {
public:
    void doEvents() override {
        if (timer_.isValid() && timer_.elapsed() < 10) return;
        QCoreApplication::processEvents();
        timer_.start();
    }

private:
    QElapsedTimer timer_;
};

} // namespace

void bindDoEventsToQtEventLoop() {
    static QtEventPump pump;
    setEventPump(&pump);
}

} // namespace platform
