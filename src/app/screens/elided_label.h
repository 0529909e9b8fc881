#pragma once

#include <QLabel>

namespace hollowmere {

// A one-line label that keeps its whole text and shows as much of it as fits, with an ellipsis
// where the text is cut (in the middle for names, at the end for reasons). Its size hint is the
// whole text, up to the maximum width.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // What is shown at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode mode_;
    QString full_;
};

} // namespace hollowmere
