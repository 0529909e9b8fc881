#pragma once

#include <QPalette>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace hollowmere {

// A thin bar that splits a capacity into coloured parts side by side, clipped to a capsule.
// The legend beside it carries the figures, so the bar is silent for assistive tools.
class CapacityBar : public QWidget {
    Q_OBJECT

public:
    struct Part {
        enum class Role { files, trashed, unscanned, purgeable, reserved, free };
        Role role;
        int64_t bytes;
        friend bool operator==(const Part&, const Part&) = default;
    };

    // Space between two visible parts, and the narrowest a visible part gets, in points.
    static constexpr double gap = 2;
    static constexpr double minPartWidth = 2;

    explicit CapacityBar(QWidget* parent = nullptr);

    const std::vector<Part>& parts() const { return parts_; }
    void setParts(std::vector<Part> parts);

    int barHeight() const { return barHeight_; }
    void setBarHeight(int height);

    // The rectangles of the parts with bytes above 0, in order, for a bar of `width` x `height`.
    // Each is at least minPartWidth wide, however small its share.
    static std::vector<QRectF> partRects(const std::vector<Part>& parts, double width, double height);

    // The colour of a role in the palette's appearance.
    static QColor roleColor(Part::Role role, const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Part> parts_;
    int barHeight_ = 8;
};

} // namespace hollowmere
