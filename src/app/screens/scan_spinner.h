#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace hollowmere {

// Seven coloured arcs on three radii, turning at three speeds, while a scan runs. Animated at
// the pace of Qt's animation timer; a still picture at the starting angles when the desktop
// reduces motion.
class ScanSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ScanSpinner(QWidget* parent = nullptr);

    // Draws the arcs at time `seconds` into `area`, in the light or dark colours.
    static void paintArcs(QPainter& painter, const QRectF& area, double seconds, bool dark);

    // Whether the arcs are moving (shown, and motion not reduced).
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startOrStop();

    QVariantAnimation* ticks_;
    QElapsedTimer clock_;
};

} // namespace hollowmere
