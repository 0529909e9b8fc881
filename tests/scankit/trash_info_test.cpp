/*
 * Checks how Trash records are written: the percent-encoding of a recorded path, and the full text
 * of a record whose deletion time is printed in the local time zone.
 */
#include "scankit/trash/trash_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace hollowmere;

TEST(TrashInfo, EncodePathKeepsUnreservedCharactersAndSlashes) {
    // Letters, digits, '-', '_', '.', '~' and '/' pass through unchanged.
    EXPECT_EQ(TrashInfo::encodePath("/home/ann/Report-1_final.v2~"), "/home/ann/Report-1_final.v2~");
    EXPECT_EQ(TrashInfo::encodePath("/tmp/My File.txt"), "/tmp/My%20File.txt");
    // Non-ASCII bytes and reserved characters such as %, #, ?, & and newline each become one %XX
    // escape per byte, in uppercase hex.
    EXPECT_EQ(TrashInfo::encodePath("/tmp/\xC3\xBC%#?&+\n"), "/tmp/%C3%BC%25%23%3F%26%2B%0A");
    EXPECT_EQ(TrashInfo::encodePath(std::string("a\xFF", 2)), "a%FF");
}

TEST(TrashInfo, ContentsHoldPathAndLocalDeletionDate) {
    // Pin the local time zone, and restore the caller's afterwards.
    const char* previous = std::getenv("TZ");
    // setenv may invalidate the pointer getenv returned, so the old value is copied before TZ is
    // changed.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::string text = TrashInfo::contents("data/a b", 1709211909); // 2024-02-29 13:05:09 UTC
    if (saved) {
        ::setenv("TZ", saved->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // A relative path is recorded as given, and the time has no zone suffix.
    EXPECT_EQ(text, "[Trash Info]\nPath=data/a%20b\nDeletionDate=2024-02-29T13:05:09\n");
}
