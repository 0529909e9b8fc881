#pragma once

#include <QUrl>

class QWidget;

namespace hollowmere {

class Clipboard;
class UrlOpener;

// Opens a web page or a mail through the desktop; when nothing takes it (no browser or mail
// program set up), shows the address in a small alert with a button that copies it, so the
// user can still get there.
namespace LinkAlert {

void open(QWidget* parent, UrlOpener& opener, Clipboard* clipboard, const QUrl& url);

} // namespace LinkAlert

} // namespace hollowmere
