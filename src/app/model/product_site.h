#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace hollowmere {

class UrlOpener;

// The project's addresses on the web, and the pages of its site in the user's language.
namespace ProductSite {

inline constexpr const char* supportAddress = "support@hollowmere.org";
inline constexpr const char* baseUrl = "https://hollowmere.org";
inline constexpr const char* tipPageUrl = "https://ko-fi.com/hollowmere";

// The page at `italianPath` when the app runs in Italian, else the one at `englishPath`.
QUrl pageUrl(const QString& italianPath, const QString& englishPath, const std::optional<QString>& runningLanguage);
// Opens that page in the browser; nothing is reported when no browser takes it.
void openWebPage(UrlOpener& opener, const QString& italianPath, const QString& englishPath,
                 const std::optional<QString>& runningLanguage);

} // namespace ProductSite

} // namespace hollowmere
