#pragma once

#include "model/desktop_services.h"

#include <QDBusConnection>

#include <memory>

namespace hollowmere {

// Previews items in the desktop's previewer (org.gnome.NautilusPreviewer, the file manager's
// preview of GNOME) when one answers on the bus; otherwise, and when the bus refuses the call,
// in `fallback`. The desktop's previewer shows the current item; paging and closing there are
// its own business.
class DesktopPreviewer final : public Previewer {
    Q_OBJECT

public:
    static constexpr const char* service = "org.gnome.NautilusPreviewer";
    static constexpr const char* path = "/org/gnome/NautilusPreviewer";

    explicit DesktopPreviewer(std::unique_ptr<Previewer> fallback, QDBusConnection bus = QDBusConnection::sessionBus());
    ~DesktopPreviewer() override;

    void show(const QList<QUrl>& items, const QUrl& current) override;
    void close() override;

    // Where the last preview went.
    enum class Shown { nothing, desktop, fallback };
    Shown shown() const { return shown_; }

private:
    std::unique_ptr<Previewer> fallback_;
    QDBusConnection bus_;
    Shown shown_ = Shown::nothing;
    // Counts show and close requests, so that a late answer to an older one changes nothing.
    quint64 request_ = 0;
};

} // namespace hollowmere
