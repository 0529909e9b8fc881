#pragma once

#include "sunburstkit/sunburst_geometry.h"
#include "sunburstkit/sunburst_hit.h"
#include "sunburstkit/sunburst_layout.h"
#include "sunburstkit/sunburst_segment.h"

#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace hollowmere {

// The on-screen map. Draws a SunburstLayout in one painting pass, writes names on the two inner
// rings where they fit, emphasises one arc, shows the caller's widget in the hole, and reports
// the pointer as SunburstHits. It knows nothing of files: every reaction to hovering and
// clicking belongs to the caller. Light or dark follows the palette; the app sets the
// increased contrast.
//
// The rings (fills, separators and labels) are drawn once per layout, size, appearance and
// pixel density into an image at device resolution; a repaint copies it and draws only the
// highlight over it, so hovering costs a few small blits however many arcs the map has.
// While the map is presented scaled or faded (a transition), new rings are drawn on a worker
// thread: first a sketch (half a pixel per point, no labels, no drawn separators), then the
// whole drawing. The frames show the leaving map, with the newest of the two over it once there
// is one: no frame waits for a drawing.
class SunburstView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast)
    // The map drawn scaled about its centre and faded, for a transition from one map to the
    // next. Both 1 at rest.
    Q_PROPERTY(double presentationScale READ presentationScale WRITE setPresentationScale)
    Q_PROPERTY(double presentationOpacity READ presentationOpacity WRITE setPresentationOpacity)

public:
    // The name to write on a node's arc.
    using LabelFunction = std::function<QString(int32_t node)>;
    // What assistive tools read for an arc of ring 1 or 2, such as its name and size.
    using DescribeFunction = std::function<QString(const SunburstSegment& segment)>;

    // Space kept free around the outermost ring, in points.
    static constexpr double margin = 6;

    explicit SunburstView(QWidget* parent = nullptr);

    ~SunburstView() override;

    const SunburstLayout& sunburstLayout() const { return *layout_; }
    // Shows `layout`. `label` is asked here, once per item arc of the two inner rings, and not
    // kept, so it may read a tree that the caller edits afterwards (and then lays out again).
    // `describe`, likewise asked once per arc of those rings, gives the arcs' accessible names;
    // without it an arc is known by its label.
    void setSunburstLayout(SunburstLayout layout, const LabelFunction& label, const DescribeFunction& describe = {});
    // Bumped by each setSunburstLayout, so that holders of an arc's position can tell it is gone.
    uint64_t layoutGeneration() const { return layoutGeneration_; }
    // The accessible name of the arc at `index` of ring `ring` (1 or 2); empty when there is none.
    QString arcDescription(int ring, int index) const;
    // Reports a click on the arc at `index` of ring `ring`, as assistive tools press it.
    void pressArc(int ring, int index);

    // The arc of ring 1 or 2 the keyboard is on, while the view has the focus: the arrow keys
    // move it (Left and Right along its ring, Down out to the first arc inside it, Up back to
    // the arc it lies in), Return or Enter press it.
    struct KeyArc {
        int ring = 1;
        int index = 0;
        bool operator==(const KeyArc&) const = default;
    };
    std::optional<KeyArc> keyArc() const { return keyArc_; }
    // The accessible child index of the keyboard's arc (ring 1 first), -1 without one.
    int keyArcChildIndex() const;

    const std::optional<SunburstSegment::Content>& highlight() const { return highlight_; }
    void setHighlight(const std::optional<SunburstSegment::Content>& content);

    // The widget shown in the hole, sized to a square of 1.6 hole radii. The view owns it and
    // makes it transparent for the pointer, so that clicks on it reach the map. Setting another
    // one deletes the previous one.
    QWidget* centerWidget() const { return center_; }
    void setCenterWidget(QWidget* widget);

    bool increasedContrast() const { return increasedContrast_; }
    void setIncreasedContrast(bool on);

    double presentationScale() const { return presentationScale_; }
    void setPresentationScale(double scale);
    double presentationOpacity() const { return presentationOpacity_; }
    void setPresentationOpacity(double opacity);
    // While the map is presented apart, the rings shown before the last new layout are drawn
    // under it, leaving: scaled by `scale` about the centre and faded to `opacity`. Opacity 0
    // (the default) leaves them out; at rest they are forgotten.
    void setLeaving(double scale, double opacity);

    // How many times the rings were drawn at full density: once per layout, size, appearance
    // or pixel density that was shown, never for a hover.
    int ringRenderCount() const { return ringRenderCount_; }
    // Whether rings drawn on the worker thread for a transition are still awaited.
    bool ringsPending() const { return job_.isValid() && !job_.isFinished(); }

    // Whether the palette is a dark one: window text lighter than the window.
    bool isDark() const;

    // The geometry of the current size, shared by drawing, the centre widget and hit tests.
    SunburstGeometry mapGeometry() const;
    // The arc or the centre under a view-local point; none over a gap or outside the rings.
    std::optional<SunburstHit> hitAt(QPointF point) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // What lies under the pointer while it moves over the view; none when it leaves.
    void hovered(const std::optional<hollowmere::SunburstHit>& hit);
    // A click on an arc or on the centre. A click that hits nothing is not reported, nor is a
    // press that moves the drag distance before its release (the caller may start a drag).
    void clicked(const hollowmere::SunburstHit& hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What drawing the rings reads besides the view's size and appearance; shared with the
    // worker thread and never changed once made.
    using Labels = std::array<std::vector<QString>, 2>;
    // Which drawing of the rings fits the view as it is.
    struct RingsKey {
        uint64_t generation = 0;
        QSize size;
        qreal pixelRatio = 0;
        bool dark = false;
        bool operator==(const RingsKey&) const = default;
    };

    void placeCenterWidget();
    // Puts the keyboard on `arc`: highlights it as hovering would and tells assistive tools.
    void moveKeyArc(KeyArc arc);
    // The arc the arrow `key` leads to from the keyboard's arc; none where it leads nowhere.
    std::optional<KeyArc> arcTowards(int key) const;
    const SunburstSegment* keyedSegment() const;
    // Schedules a repaint of the area of the arc showing `content`.
    void updateArc(const std::optional<SunburstSegment::Content>& content);
    // Forgets the drawn rings; the next paint draws them again.
    void invalidateRings();
    bool isPresentedApart() const { return presentationScale_ != 1 || presentationOpacity_ != 1; }
    // The rings to show for `key`: the full drawing, or during a transition the worker's sketch
    // while it draws the full one (null until the sketch is there).
    const QImage& ringsFor(const RingsKey& key);
    QImage drawRings(const RingsKey& key, qreal pixelRatio) const;
    void paintHighlight(QPainter& painter, const SunburstGeometry& geometry, bool dark) const;

    std::shared_ptr<const SunburstLayout> layout_;
    // The names of the arcs of rings 1 and 2, by position in the ring; empty for none.
    std::shared_ptr<const Labels> labels_;
    // The accessible names of the arcs of rings 1 and 2, by position in the ring.
    std::array<std::vector<QString>, 2> descriptions_;
    uint64_t layoutGeneration_ = 0;
    // Bumped whenever what the rings show changes.
    uint64_t ringsGeneration_ = 0;
    // The rings as last drawn, at device resolution, and what they were drawn for.
    QImage rings_;
    RingsKey ringsKey_;
    // The rings shown before the last new layout, while a transition may show them leaving.
    QImage leaving_;
    double leavingScale_ = 1;
    double leavingOpacity_ = 0;
    // The sketch shown while the worker draws rings_ for a transition.
    QImage preview_;
    RingsKey previewKey_;
    QFuture<QImage> job_;
    RingsKey jobKey_;
    QThreadPool* pool_ = nullptr;
    int ringRenderCount_ = 0;
    double presentationScale_ = 1;
    double presentationOpacity_ = 1;
    std::optional<SunburstSegment::Content> highlight_;
    QPointer<QWidget> center_;
    bool increasedContrast_ = false;
    // Where the left button went down, while it is down.
    std::optional<QPointF> pressedAt_;
    std::optional<KeyArc> keyArc_;
};

} // namespace hollowmere
