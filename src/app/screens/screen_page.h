#pragma once

#include <QAction>
#include <QList>
#include <QString>
#include <QWidget>

namespace hollowmere {

// One of the main window's screens: what it puts in the window's title, subtitle and toolbar.
class ScreenPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual QString title() const = 0;
    virtual QString subtitle() const { return {}; }
    virtual QList<QAction*> toolbarActions() const { return {}; }

Q_SIGNALS:
    void chromeChanged();
};

} // namespace hollowmere
