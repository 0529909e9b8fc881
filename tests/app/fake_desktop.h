#pragma once

#include "model/desktop_services.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <string>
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

// Records the paths; with `fails` set it reports each reveal as failed.
class RecordingFileManager : public FileManager {
public:
    void reveal(const std::vector<std::string>& paths, Failed failed) override {
        revealed.push_back(paths);
        if (fails && failed) failed();
    }
    std::vector<std::vector<std::string>> revealed;
    bool fails = false;
};

class RecordingTerminal : public TerminalOpener {
public:
    bool open(const std::string& folder) override {
        opened.push_back(folder);
        return true;
    }
    std::vector<std::string> opened;
};

class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override { texts.push_back(text); }
    void setPaths(const QString& text, const QByteArray& uriList) override {
        texts.push_back(text);
        uriLists.push_back(uriList);
    }
    std::vector<QString> texts;
    std::vector<QByteArray> uriLists;
};

// An eject that always succeeds.
class NoEjector : public Ejector {
public:
    QCoro::Task<std::optional<QString>> eject(QString) override { co_return std::nullopt; }
};

} // namespace hollowmere::test
