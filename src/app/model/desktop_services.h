#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hollowmere {

// The desktop services the models call. platform/ implements them for a Linux desktop; tests
// hand fakes. None of them ever reports a missing service to the user as an error: where the
// desktop has nothing to offer, they do the documented fallback or nothing.

// Posts a notification (org.freedesktop.Notifications).
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void post(const QString& title, const QString& body) = 0;
};

// Shows items (paths as bytes) in the desktop's file manager, selected where it can
// (FileManager1.ShowItems), else opens their enclosing folder; calls `failed`, maybe later,
// when neither could be done.
class FileManager {
public:
    using Failed = std::function<void()>;
    virtual ~FileManager() = default;
    virtual void reveal(const std::vector<std::string>& paths, Failed failed) = 0;
};

// Opens the desktop's terminal in a folder (its path as bytes); false when no terminal could be
// started.
class TerminalOpener {
public:
    virtual ~TerminalOpener() = default;
    virtual bool open(const std::string& folder) = 0;
};

// Unmounts and ejects the device of a mount point (UDisks2); the reason when it did not happen.
class Ejector {
public:
    virtual ~Ejector() = default;
    virtual QCoro::Task<std::optional<QString>> eject(QString mountPoint) = 0;
};

// Opens web pages and mail drafts (http, https and mailto URLs); false when nothing took it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // Paths: `text` for text/plain, and `uriList` (file:// URLs of the bytes) for text/uri-list.
    virtual void setPaths(const QString& text, const QByteArray& uriList) = 0;
};

// Shows items in a preview window: the desktop's previewer where one answers, else our own.
// It tells when the user pages to another item or closes the preview.
class Previewer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Shows `current`, one of `items`; the others are the pages around it.
    virtual void show(const QList<QUrl>& items, const QUrl& current) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void currentChanged(const QUrl& current);
    void closed();
};

// Tells when file systems are mounted, unmounted or renamed, at most once per burst.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void mountsChanged();
};

} // namespace hollowmere
