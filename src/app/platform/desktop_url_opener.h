#pragma once

#include "model/desktop_services.h"

namespace hollowmere {

// Web pages and mail drafts through the desktop's default browser and mail program
// (QDesktopServices). Any other kind of URL is refused: this is not a way to run things.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace hollowmere
