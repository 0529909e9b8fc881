/*
 * Shows one local item at a time on a stacked page: the picture, the read-only text view or the
 * info page, as load chooses from what the file's descriptor yields. showItems sets the list and
 * index, and page moves the index and emits currentChanged. closeEvent emits closed, and
 * WindowPreviewer owns one window and forwards those two signals as the Previewer's. The decoded
 * image stays in image_, so each resize rescales from the full picture and not from the shown
 * pixmap.
 */
#include "screens/preview_window.h"

#include "model/display_text.h"
#include "model/local_path.h"
#include "model/size_format.h"
#include "scankit/base/unique_fd.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/typography.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace hollowmere {

namespace {

constexpr int infoSymbolSide = 96;

constexpr QSize initialSize{720, 560};
// The picture is scaled to the label, which may shrink to anything but nothing.
constexpr QSize anySize{1, 1};

} // namespace

PreviewWindow::PreviewWindow(SizeText sizeText, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , sizeText_(sizeText ? std::move(sizeText) : hollowmere::sizeText(SizeFormat{})) {
    setObjectName(QStringLiteral("previewWindow"));
    resize(initialSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Metrics::around(Metrics::panelPadding));
    column->setSpacing(Metrics::relatedGap);
    pages_ = new QStackedWidget;
    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("previewImage"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(anySize);
    pages_->addWidget(picture_);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("previewText"));
    text_->setReadOnly(true);
    // The window keeps the keys: arrows page, Space closes.
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pages_->addWidget(text_);
    pages_->addWidget(buildInfoPage());
    column->addWidget(pages_, 1);
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("previewPosition"));
    position_->setAlignment(Qt::AlignCenter);
    position_->setFont(Typography::font(Typography::Style::caption, font()));
    position_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(position_);
    setFocusPolicy(Qt::StrongFocus);
}

// For an item without a picture or a text: its icon, name and facts.
QWidget* PreviewWindow::buildInfoPage() {
    auto* info = new QWidget;
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->addStretch(1);
    icon_ = new QLabel;
    icon_->setAlignment(Qt::AlignCenter);
    infoColumn->addWidget(icon_);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("previewName"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setFont(Typography::font(Typography::Style::title3, font()));
    name_->setTextFormat(Qt::PlainText);
    infoColumn->addWidget(name_);
    facts_ = new QLabel;
    facts_->setObjectName(QStringLiteral("previewFacts"));
    facts_->setAlignment(Qt::AlignCenter);
    facts_->setForegroundRole(QPalette::PlaceholderText);
    infoColumn->addWidget(facts_);
    infoColumn->addStretch(1);
    return info;
}

void PreviewWindow::showItems(const QList<QUrl>& items, const QUrl& current) {
    items_ = items;
    // indexOf gives -1 for a URL not in the list, and the max turns that into the first item. An
    // empty list leaves index 0, and current() then yields an empty URL.
    index_ = std::max<qsizetype>(0, items_.indexOf(current));
    load();
    show();
    raise();
    activateWindow();
}

QUrl PreviewWindow::current() const {
    return index_ < items_.size() ? items_.at(index_) : QUrl();
}

QString PreviewWindow::shownText() const {
    return content_ == Content::text ? text_->toPlainText() : name_->text();
}

void PreviewWindow::page(int step) {
    if (items_.size() < 2) return;
    const qsizetype next = index_ + step;
    // Paging stops at either end and does not wrap: Left on the first item or Right on the last
    // does nothing and emits nothing.
    if (next < 0 || next >= items_.size()) return;
    index_ = next;
    load();
    Q_EMIT currentChanged(current());
}

void PreviewWindow::load() {
    // Opened by the path's bytes: QFile and QImageReader work on the descriptor, so a name
    // that is not UTF-8 previews like any other.
    const std::string path = LocalPath::fromUrl(current());
    const QString name = DisplayText::name(LocalPath::fileName(path));
    setWindowTitle(name);
    name_->setText(name);
    // Counted from one, so the third of five items shows as 3 of 5. With a single item the line is
    // empty and hidden.
    position_->setText(items_.size() > 1 ? tr("%1 of %2").arg(index_ + 1).arg(items_.size()) : QString());
    position_->setVisible(items_.size() > 1);
    // Cleared first so the previous item's picture is not kept once this item turns out not to be
    // an image.
    image_ = QImage();
    struct stat status {};
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. A failed open or fstat leaves known false, which the info
    // page reports as gone.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const bool known = fd && ::fstat(fd.get(), &status) == 0;
    const bool folder = known && S_ISDIR(status.st_mode);
    QFile file;
    QByteArray head;
    // Only regular files are read. The peeked head, up to textLimit bytes, stays buffered in the
    // device for the image reader and also feeds the type guess and the text page.
    if (known && S_ISREG(status.st_mode) && file.open(fd.get(), QIODevice::ReadOnly)) {
        head = file.peek(textLimit);
        QImageReader reader(&file);
        if (reader.canRead() && reader.read(&image_)) {
            content_ = Content::image;
            pages_->setCurrentWidget(picture_);
            scaleImage();
            return;
        }
    }
    const QMimeDatabase types;
    const QMimeType type =
        types.mimeTypeForFileNameAndData(QString::fromStdString(std::string(LocalPath::fileName(path))), head);
    if (known && S_ISREG(status.st_mode) && type.inherits(QStringLiteral("text/plain"))) {
        // Decoded as UTF-8 whatever encoding the file uses, and a text file longer than textLimit
        // shows only its first 64 KiB.
        QStringDecoder decoder(QStringDecoder::Utf8);
        text_->setPlainText(decoder.decode(head));
        content_ = Content::text;
        pages_->setCurrentWidget(text_);
        return;
    }
    content_ = Content::info;
    icon_->setPixmap(Symbols::icon(folder ? "folder" : "doc").pixmap(Metrics::square(infoSymbolSide)));
    const QString kind = folder ? tr("Folder") : type.comment();
    // A folder shows only its kind and a missing item says so. A file shows its size, written by
    // sizeText_, then its kind.
    if (folder || !known)
        facts_->setText(known ? kind : tr("Not there any more"));
    else
        facts_->setText(sizeText_(static_cast<int64_t>(status.st_size)) + QStringLiteral(" · ") + kind);
    pages_->setCurrentIndex(2);
}

void PreviewWindow::scaleImage() {
    if (image_.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    // In device pixels: a 400×300 label at ratio 2 targets 800×600.
    QSize target = picture_->size() * ratio;
    // A picture that already fits is shown at its own size and not enlarged. Only a larger one is
    // scaled down, keeping its aspect ratio.
    if (image_.width() <= target.width() && image_.height() <= target.height()) target = image_.size();
    QPixmap pixmap = QPixmap::fromImage(image_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Marks the pixmap as device pixels so it draws at the label's logical size, sharp on
    // high-density screens.
    pixmap.setDevicePixelRatio(ratio);
    picture_->setPixmap(pixmap);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_ == Content::image) scaleImage();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        page(-1);
        break;
    case Qt::Key_Right:
        page(1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // Emitted for each close that reaches here, whether by Space, Escape or the window's close
    // button. The controller clears the report's preview URL on it.
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

WindowPreviewer::WindowPreviewer(SizeText sizeText, QObject* parent)
    : Previewer(parent)
    , window_(std::make_unique<PreviewWindow>(std::move(sizeText))) {
    connect(window_.get(), &PreviewWindow::currentChanged, this, &Previewer::currentChanged);
    connect(window_.get(), &PreviewWindow::closed, this, &Previewer::closed);
}

WindowPreviewer::~WindowPreviewer() {
    // Cut before the owned window is destroyed, so a close during teardown sends no closed or
    // currentChanged through a previewer that is going away.
    window_->disconnect(this);
}

void WindowPreviewer::show(const QList<QUrl>& items, const QUrl& current) {
    window_->showItems(items, current);
}

void WindowPreviewer::close() {
    if (window_->isVisible()) window_->close();
}

} // namespace hollowmere
