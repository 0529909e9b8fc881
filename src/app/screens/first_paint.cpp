#include "screens/first_paint.h"

#include <QEvent>
#include <QWidget>

namespace hollowmere {

void FirstPaint::after(QWidget* widget, std::function<void()> run) {
    new FirstPaint(widget, std::move(run));
}

FirstPaint::FirstPaint(QWidget* widget, std::function<void()> run)
    : QObject(widget)
    , run_(std::move(run)) {
    widget->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !queued_) {
        queued_ = true;
        watched->removeEventFilter(this);
        // The paint event is delivered before the widget draws and the window is flushed after
        // it: queued, the call comes when the frame is on the screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                run_();
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace hollowmere
