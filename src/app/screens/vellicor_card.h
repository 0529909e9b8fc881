#pragma once

#include <QWidget>

class QBoxLayout;

namespace hollowmere {

// The card every start-screen card sits on: its content padded by 16 points on a rounded
// surface-coloured rectangle with a faint outline (stronger with increased contrast).
class VellicorCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 16;
    static constexpr double radius = 10;

    // A card around `content` (which it takes), stretched to the card's width.
    explicit VellicorCard(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    // Paints a card's background into `rect`.
    static void paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette, bool increasedContrast);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

} // namespace hollowmere
