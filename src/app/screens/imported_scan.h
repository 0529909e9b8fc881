#pragma once

#include "model/report_model.h"

#include <QAction>
#include <QWidget>

namespace hollowmere::ImportedScan {

// Turns a command off, or on, for a scan opened from a file, and says why where the desktop
// looks for it: the status bar, the tool tip and What's This.
inline void enable(QAction* action, bool on, bool imported) {
    const QString why = imported ? ReportModel::importedReason() : QString();
    action->setEnabled(on && !imported);
    action->setStatusTip(why);
    action->setWhatsThis(why);
    if (imported) action->setToolTip(why);
}

// The same for a widget; screen readers read the sentence as its description.
inline void disable(QWidget* widget) {
    const QString why = ReportModel::importedReason();
    widget->setEnabled(false);
    widget->setToolTip(why);
    widget->setStatusTip(why);
    widget->setAccessibleDescription(why);
}

} // namespace hollowmere::ImportedScan
