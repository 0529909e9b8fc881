#pragma once

#include <QWidget>

namespace hollowmere {

// "Rescanning…" beside a small spinner on a rounded surface-coloured plate, shown over the
// report's corner while a rescan runs.
class RescanningIndicator : public QWidget {
    Q_OBJECT

public:
    explicit RescanningIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hollowmere
