/*
 * Builds addresses of pages on the project's site from its base address, picks the Italian or the
 * English path by the running language, and opens the result through a UrlOpener.
 */
#include "product_site.h"

#include "model/desktop_services.h"

namespace hollowmere {

QUrl ProductSite::pageUrl(const QString& italianPath, const QString& englishPath,
                          const std::optional<QString>& runningLanguage) {
    static const QString base = QString::fromLatin1(baseUrl);
    // Only the exact code "it" picks Italian; an absent language, or a code such as "it_IT", falls
    // back to the English path.
    const bool italian = runningLanguage && *runningLanguage == QLatin1String("it");
    return QUrl(base + (italian ? italianPath : englishPath));
}

void ProductSite::openWebPage(UrlOpener& opener, const QString& italianPath, const QString& englishPath,
                              const std::optional<QString>& runningLanguage) {
    opener.open(pageUrl(italianPath, englishPath, runningLanguage));
}

} // namespace hollowmere
