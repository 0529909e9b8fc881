#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace hollowmere {

// The user's settings as the models see them: values under the keys the app has always used.
// The desktop's store lives in platform/ (SettingsStore); tests give a file of their own.
class Settings {
public:
    virtual ~Settings() = default;

    // The value under `key`: absent when there is none or it is not a boolean ("true" and
    // "false" count, as the file format keeps them).
    virtual std::optional<bool> boolean(const QString& key) const = 0;
    // Stores the value; absent removes the key.
    virtual void setBoolean(const QString& key, std::optional<bool> value) = 0;

    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Writes what changed to disk now instead of at the next quiet moment.
    virtual void sync() = 0;

    // Values that stand in where nothing is stored: registered at launch, never written.
    void registerDefaults(const QVariantMap& defaults) {
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            defaults_.insert(it.key(), it.value());
    }
    // The stored value, else the registered default, else an invalid QVariant.
    QVariant effectiveValue(const QString& key) const {
        const QVariant stored = value(key);
        return stored.isValid() ? stored : defaults_.value(key);
    }
    // The stored boolean, else the registered default when it is one.
    std::optional<bool> effectiveBoolean(const QString& key) const {
        if (const std::optional<bool> stored = boolean(key)) return stored;
        const QVariant fallback = defaults_.value(key);
        if (fallback.typeId() == QMetaType::Bool) return fallback.toBool();
        return std::nullopt;
    }

private:
    QVariantMap defaults_;
};

} // namespace hollowmere
