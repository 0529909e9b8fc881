#pragma once

#include "model/desktop_services.h"

#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

namespace hollowmere::test {

// Desktop services that only record what they were asked.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return !refuses;
    }
    std::vector<QUrl> opened;
    // As a desktop without a browser or a mail program.
    bool refuses = false;
};

class RecordingNotifications : public Notifications {
public:
    void post(const QString& title, const QString& body) override { posted.emplace_back(title, body); }
    std::vector<std::pair<QString, QString>> posted;
};

class RecordingFileManager : public FileManager {
public:
    void reveal(const QStringList& paths) override { revealed.push_back(paths); }
    std::vector<QStringList> revealed;
};

class RecordingTerminal : public TerminalOpener {
public:
    bool open(const QString& folder) override {
        opened.push_back(folder);
        return true;
    }
    std::vector<QString> opened;
};

class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// An eject that always succeeds.
class NoEjector : public Ejector {
public:
    QCoro::Task<std::optional<QString>> eject(QString) override { co_return std::nullopt; }
};

} // namespace hollowmere::test
