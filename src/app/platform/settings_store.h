#pragma once

#include "model/settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace hollowmere {

// The settings kept between runs in the desktop's per-user configuration
// (~/.config/Hollowmere/Hollowmere.conf), or in a file of the caller's choosing.
class SettingsStore final : public Settings {
public:
    SettingsStore();
    explicit SettingsStore(const QString& file);

    std::optional<bool> boolean(const QString& key) const override;
    void setBoolean(const QString& key, std::optional<bool> value) override;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void sync() override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace hollowmere
