#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <cstdint>
#include <vector>

namespace hollowmere {

class SunburstView;

// What assistive tools see of the map: the view, whose children are the arcs of rings 1 and 2
// (ring 1 first, each ring in angle order) followed by the centre widget. An arc is read by its
// description (name and size, as the view's owner wrote it) and can be pressed like a click.
// The arc the keyboard is on is the focused child.
// The arcs' interfaces are made when first asked for and dropped when the layout changes.
class SunburstAccessible : public QAccessibleWidget {
public:
    explicit SunburstAccessible(SunburstView* view);
    ~SunburstAccessible() override;

    // Makes the map's interface the one Qt creates for every SunburstView.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    // The arc the keyboard is on, while the map has the focus.
    QAccessibleInterface* focusChild() const override;

private:
    SunburstView* view() const;
    int arcCount() const;
    // Drops the arcs' interfaces when the view shows another layout since they were made.
    void forgetStaleArcs() const;

    mutable std::vector<QAccessible::Id> arcs_;
    mutable uint64_t generation_ = 0;
};

} // namespace hollowmere
