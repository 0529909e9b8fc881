#pragma once

#include "peer_process.h"

#include <optional>
#include <string>

namespace hollowmere {

// The installation the helper belongs to and the one program it serves: the app installed
// beside it (<prefix>/bin/hollowmere for <prefix>/libexec/hollowmere-helper). Both files
// must pass InstallLayout::unsafeFile.
class Installation {
public:
    explicit Installation(std::string helperExecutable);

    const std::string& helper() const { return helper_; }
    const std::string& app() const { return app_; }

    // Why the helper's own file cannot be trusted, or nothing when it can.
    std::optional<std::string> helperProblem() const;

    // Why the process at the other end of a connection is not this installation's app, or
    // nothing when it is. The running image is compared by device and inode with the app
    // file; the peer's pidfd makes sure the process looked at is still the one that connected.
    //
    // This keeps strangers and stale copies out; it is not a security boundary. Any process of
    // the same uid can act as the app (LD_PRELOAD, ptrace, a socket handed on, exec after
    // connecting), so every privileged request is authorised by polkit for the peer process
    // itself (PolkitAuthority).
    std::optional<std::string> refusal(const PeerProcess& peer) const;

private:
    std::string helper_;
    std::string app_;
};

} // namespace hollowmere
