#pragma once

#include "model/settings.h"

#include <QString>
#include <QVariantMap>

namespace hollowmere {

// Every setting the app keeps between runs, under the keys it has always used.
namespace SettingsKeys {

inline constexpr const char* sizeUnits = "sizeUnits";                                     // "decimal" or "binary"
inline constexpr const char* notifyWhenDone = "notifyWhenDone";                           // boolean
inline constexpr const char* termsAcceptedVersion = "termsAcceptedVersion";               // text
inline constexpr const char* termsAcceptedAt = "termsAcceptedAt";                         // date, written only
inline constexpr const char* tipPageOpenedVersion = "tipPageOpenedVersion";               // the app's version text
inline constexpr const char* helperHadFullDiskAccess = "helperHadFullDiskAccess";         // boolean
inline constexpr const char* helperFullDiskAccessSkipped = "helperFullDiskAccessSkipped"; // boolean
inline constexpr const char* movedToTrashBytes = "movedToTrashBytes";                     // signed integer
inline constexpr const char* appleLanguages = "AppleLanguages";                           // list of one language code

inline QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The defaults the app registers at launch, before any window exists.
inline void registerAppDefaults(Settings& settings) {
    settings.registerDefaults({
        {key(sizeUnits), QStringLiteral("decimal")},
        {key(notifyWhenDone), true},
    });
}

} // namespace SettingsKeys

} // namespace hollowmere
