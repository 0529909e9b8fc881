#pragma once

#include "model/report_model.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

namespace hollowmere::test {

// How a test report's tree was scanned; by default a user's scan named "scan", without a
// helper.
struct ReportScan {
    QString name = QStringLiteral("scan");
    HelperClient* helper = nullptr;
    bool asAdministrator = false;
    std::optional<Volume> volume = std::nullopt;
};

// A report over a tree, with a settings file of its own.
struct ReportFixture {
    TempDir settingsDir;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};

    std::unique_ptr<ReportModel> report(FileTree tree, ReportScan scan = {}) {
        ScanTarget target{QUrl::fromLocalFile(QString::fromStdString(tree.rootPath())), std::move(scan.name),
                          std::nullopt};
        return std::make_unique<ReportModel>(std::move(tree), std::move(target), std::move(scan.volume), scan.helper,
                                             scan.asAdministrator, settings);
    }
};

// Runs the event loop until `done` holds; false after `limit`.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

// The node of `tree` at `path` below its root ("a/b"); the root for "".
inline NodeID nodeAt(const FileTree& tree, std::string_view path) {
    NodeID node = FileTree::root();
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        bool found = false;
        for (const NodeID child : tree.children(node)) {
            if (tree.nameBytes(child) == name) {
                node = child;
                found = true;
                break;
            }
        }
        if (!found) throw std::runtime_error("no such node: " + std::string(name));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

} // namespace hollowmere::test
