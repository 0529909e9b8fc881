#pragma once

#include "model/desktop_services.h"
#include "screens/size_text.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace hollowmere {

// Our own preview, for desktops without a previewer on the bus: one item at a time, an image
// scaled to fit, the first 64 KiB of a text file, or else the item's icon, name, size and kind.
// Left and Right page through the items; Space and Escape close it.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    enum class Content { image, text, info };
    static constexpr qint64 textLimit = 64 * 1024;

    // Sizes are written with `sizeText`, in decimal units when not given.
    explicit PreviewWindow(SizeText sizeText = {}, QWidget* parent = nullptr);

    // Shows `current`, or the first item when `current` is not among them.
    void showItems(const QList<QUrl>& items, const QUrl& current);
    const QList<QUrl>& items() const { return items_; }
    QUrl current() const;
    Content content() const { return content_; }
    // The text shown for a text file; the name for the others.
    QString shownText() const;

Q_SIGNALS:
    void currentChanged(const QUrl& current);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildInfoPage();
    void page(int step);
    void load();
    void scaleImage();

    SizeText sizeText_;
    QList<QUrl> items_;
    qsizetype index_ = 0;
    Content content_ = Content::info;
    QImage image_;
    QStackedWidget* pages_ = nullptr;
    QLabel* picture_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* facts_ = nullptr;
    QLabel* position_ = nullptr;
};

// The Previewer that shows our own window.
class WindowPreviewer final : public Previewer {
    Q_OBJECT

public:
    explicit WindowPreviewer(SizeText sizeText = {}, QObject* parent = nullptr);
    ~WindowPreviewer() override;

    void show(const QList<QUrl>& items, const QUrl& current) override;
    void close() override;
    PreviewWindow& window() { return *window_; }

private:
    std::unique_ptr<PreviewWindow> window_;
};

} // namespace hollowmere
