/*
 * Resolves the theme's named colours against a palette's light or dark appearance and derives text
 * colours from the palette. It keeps the desktop's accessibility settings in one process-wide
 * cache. settings() fills the cache on first use through readDesktop, which checks the
 * environment, KDE's kdeglobals file or GNOME's gsettings. refresh and setSettings overwrite the
 * cache, and followDesktop installs an application-wide event filter that calls refresh whenever
 * the palette or theme changes.
 */
#include "screens/theme.h"

#include "corekit/qt_color.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

namespace hollowmere {

namespace {

// A function-local static, built on first call. It stays empty until settings(), refresh() or
// setSettings() fills it.
std::optional<Theme::Settings>& stored() {
    static std::optional<Theme::Settings> settings;
    return settings;
}

// One GNOME setting through gsettings; absent where gsettings or the key is missing.
std::optional<bool> gnomeFlag(const QString& schema, const QString& key) {
    // Returns without starting a process when gsettings is not on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    // Waits up to 1000 ms. A timeout, a crash or a nonzero exit code all count as unknown.
    if (!process.waitForFinished(1000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // Trimming removes the trailing newline. Any output other than exactly true or false is
    // treated as unknown.
    const QByteArray out = process.readAllStandardOutput().trimmed();
    if (out == "true") return true;
    if (out == "false") return false;
    return std::nullopt;
}

Theme::Settings readDesktop() {
    Theme::Settings settings;
    if (qgetenv("QT_ANIMATIONS") == "0") settings.reduceMotion = true;
    const QString desktop = QString::fromUtf8(qgetenv("XDG_CURRENT_DESKTOP")).toLower();
    // The desktop name is lowercased before the check, so a value of KDE matches kde.
    if (desktop.contains(QLatin1String("kde"))) {
        const QSettings kde(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                .filePath(QStringLiteral("kdeglobals")),
                            QSettings::IniFormat);
        // The default of 1.0 means a missing key or file leaves motion on; only an explicit 0
        // turns it off.
        if (kde.value(QStringLiteral("KDE/AnimationDurationFactor"), 1.0).toDouble() == 0) settings.reduceMotion = true;
    } else if (!desktop.isEmpty()) {
        // An empty optional compares unequal to both false and true, so an unknown answer leaves
        // the default.
        if (gnomeFlag(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")) == false)
            settings.reduceMotion = true;
        if (gnomeFlag(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast")) == true)
            settings.increasedContrast = true;
    }
    return settings;
}

// Sees every event of the application before its receiver, and reads the desktop again on the
// first of a burst that says the desktop changed (a theme change reaches every window).
class DesktopFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // reading_ makes only the first event of a burst refresh the settings. The zero-delay
        // timer clears it once control returns to the event loop, so the next burst triggers a new
        // read.
        if ((event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange) && !reading_) {
            Theme::refresh();
            reading_ = true;
            QTimer::singleShot(0, this, [this] { reading_ = false; });
        }
        // Returns false so every event still reaches its receiver.
        return false;
    }

private:
    bool reading_ = false;
};

} // namespace

bool Theme::isDark(const QPalette& palette) {
    // QColor lightness runs from 0 to 255, so a window colour below the midpoint of 128 counts as
    // dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor Theme::color(const ThemeColor& color, const QPalette& palette) {
    return toQColor(color, isDark(palette));
}

QColor Theme::primary(const QPalette& palette, double opacity) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor Theme::secondaryText(const QPalette& palette) {
    return primary(palette, 0.62);
}

QColor Theme::tertiaryText(const QPalette& palette) {
    return primary(palette, 0.38);
}

// Blends each channel as top × a + bottom × (1 − a) and ignores behind's alpha, so the result is
// opaque. For example, a = 0.38, top 1.0 and bottom 0.0 gives 0.38.
QColor Theme::over(const QColor& color, const QColor& behind) {
    const double a = color.alphaF();
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(color.redF(), behind.redF())),
                            static_cast<float>(mix(color.greenF(), behind.greenF())),
                            static_cast<float>(mix(color.blueF(), behind.blueF())));
}

Theme::Settings Theme::settings() {
    // Reads the desktop only while the cache is empty; later calls return the cached copy.
    if (!stored()) stored() = readDesktop();
    return *stored();
}

void Theme::refresh() {
    stored() = readDesktop();
}

void Theme::followDesktop() {
    // The QPointer becomes null if the follower is destroyed with its application, so a later
    // application gets a new follower. While one exists, repeated calls do nothing.
    static QPointer<DesktopFollower> follower;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || follower) return;
    // Parented to the application, which owns it and destroys it.
    follower = new DesktopFollower(app);
    app->installEventFilter(follower);
}

void Theme::setSettings(Settings settings) {
    stored() = settings;
}

// Copies base and replaces only Window and Base, each resolved for the base palette's appearance.
QPalette Theme::canvasPalette(const QPalette& base) {
    QPalette palette = base;
    const bool dark = isDark(base);
    palette.setColor(QPalette::Window, toQColor(VellicorTheme::canvas, dark));
    palette.setColor(QPalette::Base, toQColor(VellicorTheme::surface, dark));
    return palette;
}

} // namespace hollowmere
