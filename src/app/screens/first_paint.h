#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace hollowmere {

// Runs a function once, right after a widget has been painted for the first time: queued
// behind the paint, so the frame has reached the window before it runs.
class FirstPaint : public QObject {
    Q_OBJECT

public:
    // Watches `widget`; the watcher belongs to it and goes after the call, or with it.
    static void after(QWidget* widget, std::function<void()> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstPaint(QWidget* widget, std::function<void()> run);

    std::function<void()> run_;
    bool queued_ = false;
};

} // namespace hollowmere
