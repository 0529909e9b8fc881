#pragma once

#include "model/size_format.h"

#include <QWidget>

class QLabel;

namespace hollowmere {

class ReportModel;

// The map's centre: the pointed item (or small items) with its size, or the focus with its
// size and "Click to go up" (below the root) or its item count (at the root).
class CenterLabel : public QWidget {
    Q_OBJECT

public:
    CenterLabel(ReportModel& report, SizeFormat size, QWidget* parent = nullptr);

    // The three lines shown; empty ones are hidden.
    QStringList lines() const;

private:
    void refresh();

    ReportModel& report_;
    SizeFormat size_;
    QLabel* name_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* detail_ = nullptr;
};

} // namespace hollowmere
