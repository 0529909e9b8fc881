#pragma once

#include <QLabel>

namespace hollowmere {

// A one-line label that shortens its text in the middle to the width it is given; text()
// keeps the whole text, and the whole text is also its tooltip when shortened.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hollowmere
