#pragma once

#include "support/temp_dir.h"

#include <sys/types.h>

#include <string>

namespace hollowmere::test {

// The real polkit daemon on a private system bus of the test's own, judging by the actions
// installed on this system and by one rules file of the test, which answers yes to
// `administrator` for `action` (as if that user had typed the password) and leaves every
// other question to the action's defaults (with no agent to ask, a password is never typed).
// The rules file lives in /etc/polkit-1/rules.d while the object does. Needs root.
class SystemPolkit {
public:
    SystemPolkit(const std::string& action, const std::string& administrator);
    ~SystemPolkit();
    SystemPolkit(const SystemPolkit&) = delete;
    SystemPolkit& operator=(const SystemPolkit&) = delete;

    // The bus address, for DBUS_SYSTEM_BUS_ADDRESS.
    const std::string& address() const { return address_; }
    // What the daemons wrote so far.
    std::string log() const;

private:
    TempDir dir_;
    std::string address_;
    std::string rules_;
    pid_t bus_ = -1;
    pid_t polkitd_ = -1;
};

} // namespace hollowmere::test
