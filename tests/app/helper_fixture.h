#pragma once

#include "fake_helper.h"

#include "model/helper_client.h"
#include "model/helper_registration.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace hollowmere::test {

// A registration that is always enabled.
class EnabledRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::enabled; }
    QCoro::Task<std::optional<QString>> enable() override { co_return std::nullopt; }
};

// An installation of the app with its helper beside it in a temporary folder (root's when the
// tests run as root, so a client may use the helper), and a settings file of its own.
class HelperFixture {
public:
    HelperFixture() {
        ::chmod(dir_.path().c_str(), 0755);
        dir_.mkdir("bin");
        dir_.mkdir("libexec");
        place("bin/hollowmere");
        place("libexec/hollowmere-helper");
    }

    // An enabled client whose connections go to `helper`.
    std::unique_ptr<HelperClient> client(FakeHelper& helper) {
        HelperClient::Options options;
        options.appExecutable = dir_ / "bin/hollowmere";
        options.socketPath = dir_ / "no-helper-here.socket";
        options.connect = [&helper] { return helper.connect(); };
        options.restartPause = std::chrono::milliseconds(1);
        return std::make_unique<HelperClient>(std::make_unique<EnabledRegistration>(), settings, options);
    }

    TempDir settingsDir;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};

private:
    void place(const char* relative) const {
        const std::string path = dir_ / relative;
        std::ofstream(path) << relative;
        ::chmod(path.c_str(), 0755);
    }

    TempDir dir_;
};

inline FakeHelper::Action reply(uint32_t id, HelperReply answer) {
    return {{{id, std::move(answer)}}, false};
}

} // namespace hollowmere::test
