/*
 * Maps each symbol name the screens use to an icon-theme name and a bundled SVG, and renders it
 * either as a QIcon or as a tinted pixmap. find runs a binary search over the table, so icon and
 * tinted both depend on the table staying sorted by name. icon prefers the desktop theme's icon;
 * otherwise it wraps the symbol in SymbolEngine, which calls tinted at each paint with the
 * palette's current text colour. tinted draws either the theme icon or the SVG into an image at
 * the device pixel ratio, then recolours each pixel according to how dark it is.
 */
#include "screens/symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <algorithm>
#include <array>

namespace hollowmere {

namespace {

// Sorted by name, for find().
constexpr std::array<Symbols::Symbol, 38> symbols = {{
    {"HollowmereMark", "", "hollowmere-mark"},
    {"apple.terminal", "utilities-terminal", "terminal"},
    {"arrow.clockwise", "view-refresh", "arrow-clockwise"},
    {"arrow.down.right.circle", "go-jump", "arrow-down-right-circle"},
    {"arrow.up", "go-up", "arrow-up"},
    {"arrow.up.right.square", "document-open", "arrow-up-right-square"},
    {"arrow.uturn.backward", "edit-undo", "arrow-uturn-backward"},
    {"arrow.uturn.backward.circle.fill", "edit-undo", "arrow-uturn-backward-circle-fill"},
    {"chart.pie", "x-office-spreadsheet", "chart-pie"},
    {"checkmark.circle.fill", "emblem-default", "checkmark-circle-fill"},
    {"chevron.left", "go-previous", "chevron-left"},
    {"chevron.right", "go-next", "chevron-right"},
    {"clock", "appointment-soon", "clock"},
    {"clock.badge.exclamationmark", "appointment-missed", "clock-badge-exclamationmark"},
    {"cup.and.heat.waves", "emblem-favorite", "cup-and-heat-waves"},
    {"doc", "text-x-generic", "doc"},
    {"doc.on.doc", "edit-copy", "doc-on-doc"},
    {"eject", "media-eject", "eject"},
    {"exclamationmark.triangle", "dialog-warning", "exclamationmark-triangle"},
    {"exclamationmark.triangle.fill", "dialog-warning", "exclamationmark-triangle-fill"},
    {"externaldrive", "drive-removable-media", "externaldrive"},
    {"eye", "document-print-preview", "eye"},
    {"finder", "system-file-manager", "finder"},
    {"folder", "folder", "folder"},
    {"gearshape", "preferences-system", "gearshape"},
    {"icloud", "network-server", "icloud"},
    {"info.circle", "dialog-information", "info-circle"},
    {"internaldrive", "drive-harddisk", "internaldrive"},
    {"lock", "changes-prevent", "lock"},
    {"lock.open", "changes-allow", "lock-open"},
    {"lock.shield", "security-high", "lock-shield"},
    {"questionmark.square.dashed", "image-missing", "questionmark-square-dashed"},
    {"shippingbox", "package-x-generic", "shippingbox"},
    {"square.and.arrow.up", "document-save-as", "square-and-arrow-up"},
    {"square.grid.3x3", "view-grid", "square-grid-3x3"},
    {"trash", "user-trash", "trash"},
    {"trash.fill", "user-trash-full", "trash-fill"},
    {"xmark.circle.fill", "process-stop", "xmark-circle-fill"},
}};

// Our drawing in the application palette's text colour, looked up when painted, so that the
// symbol follows a switch between light and dark; dimmed when disabled.
class SymbolEngine final : public QIconEngine {
public:
    // Only a view of the name is kept; icon passes the name from the static table, so the view
    // outlives the engine and its clones.
    explicit SymbolEngine(std::string_view name)
        : name_(name) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Paints at the target device's pixel ratio, or at 1 when there is no device, so the
        // pixmap is sharp on high-density screens.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, Symbols::tinted(name_, rect.size(), tint(mode), ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // This call has no device to take a ratio from, so it renders at 1.
        return Symbols::tinted(name_, size, tint(mode), 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // Here `size` is in device pixels; dividing by `scale` gives points, so tinted's size
        // times ratio comes back to the same pixel size. For example, 64x64 at scale 2 renders a
        // 32-point symbol into a 64x64 image.
        return Symbols::tinted(name_, size / scale, tint(mode), scale);
    }
    QIconEngine* clone() const override { return new SymbolEngine(name_); }
    QString key() const override { return QStringLiteral("hollowmere.symbol"); }

private:
    static QColor tint(QIcon::Mode mode) {
        // Read from the application palette on every call, which is how the icon follows a light
        // or dark switch.
        QColor c = QGuiApplication::palette().color(QPalette::WindowText);
        // Disabled icons keep their colour at 38% opacity.
        if (mode == QIcon::Disabled) c.setAlphaF(0.38f);
        return c;
    }

    std::string_view name_;
};

} // namespace

std::span<const Symbols::Symbol> Symbols::all() {
    return symbols;
}

const Symbols::Symbol* Symbols::find(std::string_view name) {
    const auto it = std::lower_bound(symbols.begin(), symbols.end(), name,
                                     [](const Symbol& s, std::string_view n) { return s.name < n; });
    // lower_bound gives the first entry not less than `name`; only an exact match counts, so an
    // unknown name gives null rather than a neighbouring symbol.
    return it != symbols.end() && it->name == name ? &*it : nullptr;
}

QString Symbols::fallbackPath(const Symbol& symbol) {
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(symbol.fallback.data(), symbol.fallback.size()));
}

QIcon Symbols::icon(std::string_view name) {
    const Symbol* symbol = find(name);
    if (!symbol) return {};
    const QString themeName = QString::fromLatin1(symbol->themeName.data(), symbol->themeName.size());
    // A symbol with an empty theme name, such as HollowmereMark, never comes from the theme.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol->name));
}

QPixmap Symbols::tinted(std::string_view name, QSize size, const QColor& tint, qreal pixelRatio) {
    const Symbol* symbol = find(name);
    // An unknown name or an empty size gives a null pixmap.
    if (!symbol || size.isEmpty()) return {};
    // The image is in device pixels: a 22x22 size at ratio 2 gives a 44x44 image.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString themeName = QString::fromLatin1(symbol->themeName.data(), symbol->themeName.size());
        // Same preference as icon: the theme's icon when there is one, else the bundled drawing.
        if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) {
            QIcon::fromTheme(themeName).paint(&painter, image.rect());
        } else {
            QSvgRenderer renderer(fallbackPath(*symbol));
            renderer.render(&painter, QRectF(image.rect()));
        }
    }
    // Dark marks take the tint and light ones stay white, keeping each pixel's coverage.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Fully transparent pixels are left as they are.
            const int alpha = qAlpha(line[x]);
            if (alpha == 0) continue;
            // ink is 0 for white and 1 for black, taken from the grey of the unpremultiplied
            // colour.
            const double ink = 1.0 - qGray(qUnpremultiply(line[x])) / 255.0;
            // mix moves each channel from white towards the tint by ink, so black becomes the tint
            // and white stays 255. For example, a red channel of 200 at ink 0.5 gives 255 - 0.5 ×
            // 55 + 0.5, which truncates to 228.
            const auto mix = [&](int c) { return static_cast<int>(255 - ink * (255 - c) + 0.5); };
            // The new alpha keeps the pixel's coverage scaled by the tint's alpha, so a
            // half-transparent tint halves every pixel's opacity.
            const double a = alpha / 255.0 * tint.alphaF();
            // Stored premultiplied to match the image's format.
            line[x] = qPremultiply(
                qRgba(mix(tint.red()), mix(tint.green()), mix(tint.blue()), static_cast<int>(a * 255 + 0.5)));
        }
    }
    // Setting the ratio makes the pixmap draw at `size` points rather than at its pixel size.
    image.setDevicePixelRatio(pixelRatio);
    return QPixmap::fromImage(std::move(image));
}

} // namespace hollowmere
