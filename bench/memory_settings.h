/*
 * Every override reads or writes one QVariantMap, so a key set through setValue is also seen by
 * boolean, and the map lives only as long as the object.
 */
#pragma once

#include "model/settings.h"

#include <QVariantMap>

#include <optional>

namespace hollowmere {

// Settings kept in memory, so that a benchmark neither reads nor writes the user's.
class MemorySettings : public Settings {
public:
    std::optional<bool> boolean(const QString& key) const override {
        const QVariant v = values_.value(key);
        // An absent key gives nullopt; any stored value is turned into a bool by QVariant::toBool.
        return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
    }
    void setBoolean(const QString& key, std::optional<bool> value) override {
        // Setting nullopt removes the key, so a later boolean read gives nullopt again.
        if (value)
            values_.insert(key, *value);
        else
            values_.remove(key);
    }
    QVariant value(const QString& key) const override { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }
    // Nothing to flush, since the map is the only store.
    void sync() override {}

private:
    QVariantMap values_;
};

} // namespace hollowmere
