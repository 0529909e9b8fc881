#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace hollowmere {

// The focused folder's ancestors over the map, as a row of buttons on a capsule: each opens
// its folder; the last, the focus itself, is shown in semibold and disabled. A deep focus shows
// the root, an ellipsis and its three nearest levels. Long names are shortened in the middle
// (the whole name is the button's tooltip and accessible name); a row still wider than the
// bar's maximum width scrolls sideways, kept at its end, where the focus is.
class PathBar : public QWidget {
    Q_OBJECT

public:
    struct Crumb {
        int32_t node;
        QString name;
        friend bool operator==(const Crumb&, const Crumb&) = default;
    };

    // The most ancestors shown in full; deeper paths are shortened.
    static constexpr size_t maxFull = 5;
    // The widest a name is shown, in pixels, before it is shortened in the middle.
    static constexpr int maxNameWidth = 220;
    // What is shown of `count` ancestors: their positions, with -1 for the ellipsis.
    static std::vector<int> shownPositions(size_t count);

    explicit PathBar(QWidget* parent = nullptr);

    // The ancestors of the focus from the root down to the focus itself.
    void setCrumbs(std::vector<Crumb> crumbs);
    const std::vector<Crumb>& crumbs() const { return crumbs_; }
    QSize sizeHint() const override;
    // Shows the end of the row, where the focus is.
    void scrollToEnd();

    // The crumb buttons, in the order shown (the ellipsis is not a button).
    std::vector<QToolButton*> buttons() const;

Q_SIGNALS:
    void opened(int32_t node);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QToolButton* crumbButton(const Crumb& crumb, bool isFocus);
    void addToRow(QWidget* widget);

    std::vector<Crumb> crumbs_;
    QScrollArea* scroll_;
    QWidget* content_;
    QHBoxLayout* row_;
};

} // namespace hollowmere
