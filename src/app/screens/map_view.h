#pragma once

#include "model/size_format.h"
#include "screens/item_menu.h"

#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QMenu;
class QVariantAnimation;

namespace hollowmere {

class CenterLabel;
class PathBar;
class ReportModel;
class SunburstView;
struct SunburstHit;

// The report's map: the SunburstView of the focus with the centre label, hover and click
// going to the report, the item menu on right click and drags of cleanable items. Callbacks
// of a map built for a tree that a whole rescan has replaced do nothing.
class MapView : public QWidget {
    Q_OBJECT

public:
    MapView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent = nullptr);
    ~MapView() override;

    SunburstView& sunburst() const { return *sunburst_; }
    CenterLabel& centerLabel() const { return *center_; }
    PathBar& pathBar() const { return *pathBar_; }
    // The generation of the tree the map was built with.
    int64_t builtGeneration() const { return generation_; }

    // The pointer moved over `hit` (none: a gap, outside, or left the view).
    void hover(const std::optional<SunburstHit>& hit);
    void tap(const SunburstHit& hit);
    // The item menu for the pointed item; null when it is no single item. The caller owns it.
    QMenu* contextMenu();
    // What a drag from the map carries: the pointed item when it is cleanable, else null.
    std::unique_ptr<QMimeData> dragData() const;
    // Whether the focus transition is running.
    bool isTransitioning() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLayout();
    void transition();
    void showCrumbs();
    void placePathBar();

    ReportModel& report_;
    SizeFormat size_;
    ItemMenu::Services services_;
    SunburstView* sunburst_ = nullptr;
    CenterLabel* center_ = nullptr;
    PathBar* pathBar_ = nullptr;
    QPointer<QVariantAnimation> animation_;
    int64_t generation_ = 0;
    QPoint pressedAt_;
    bool pressed_ = false;
};

} // namespace hollowmere
