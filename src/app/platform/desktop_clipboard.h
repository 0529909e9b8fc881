#pragma once

#include "model/desktop_services.h"

namespace hollowmere {

// The desktop's clipboard (QClipboard). Needs a QGuiApplication.
class DesktopClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    void setPaths(const QString& text, const QByteArray& uriList) override;
};

} // namespace hollowmere
