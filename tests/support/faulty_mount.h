#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace hollowmere::test {

// The small FUSE file system of faulty_fs.cpp mounted at a folder for the life of the object:
// healthy/ (24,576 allocated bytes in three files), broken/ (its listing fails with EIO),
// hang/ (its listing never answers), stuck/ (the status of its one entry never answers) and
// sealed/ (never answers when opened).
// The requests that do not answer are let go at teardown (or when this process dies), the file
// system is unmounted and its server reaped, even when the test failed. Needs root, /dev/fuse
// and the server program; unavailable() says what is missing (the test then skips).
class FaultyMount {
public:
    static constexpr uint64_t healthyBytes = 4096 + 8192 + 12288;

    explicit FaultyMount(std::string at);
    ~FaultyMount();
    FaultyMount(const FaultyMount&) = delete;
    FaultyMount& operator=(const FaultyMount&) = delete;

    const std::string& unavailable() const { return unavailable_; }
    const std::string& path() const { return at_; }
    std::string operator/(const std::string& relative) const { return at_ + "/" + relative; }

    // Lets the held requests fail now, unmounts and reaps the server; idempotent.
    void release();

private:
    std::string at_;
    std::string unavailable_;
    pid_t server_ = -1;
    int control_ = -1; // the server's standard input: closing it lets everything go
};

} // namespace hollowmere::test

// Skips the test, saying why, when the faulty file system cannot be mounted.
#define REQUIRE_FAULTY_MOUNT(mount)                                                                                    \
    if (!(mount).unavailable().empty()) GTEST_SKIP() << "needs the FUSE test file system: " << (mount).unavailable()
