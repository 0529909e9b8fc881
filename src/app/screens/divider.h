#pragma once

#include <QWidget>

namespace hollowmere {

// A one-point horizontal line in the text colour at low opacity, so it reads the same in light
// and dark (a sunken QFrame draws a bright line on a dark palette).
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hollowmere
