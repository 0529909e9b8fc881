/*
 * Decides from a name alone whether a folder is a package. matches takes the bytes after the last
 * dot, lower-cases them into a fixed buffer and binary-searches a sorted list of extensions.
 * pathHasPackageComponent applies that test to each slash-separated component of a path.
 */
#include "scankit/tree/package_rule.h"

#include "scankit/base/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace hollowmere::PackageRule {

namespace {

constexpr size_t maxExtensionBytes = 14;

// Sorted, so that lookups are a binary search over constant data.
constexpr std::array<std::string_view, 28> extensions = [] {
    std::array<std::string_view, 28> list{
        "app",         "appex",      "bundle",        "framework",    "plugin",     "kext",         "xpc",
        "qlgenerator", "mdimporter", "photoslibrary", "musiclibrary", "tvlibrary",  "photolibrary", "imovielibrary",
        "fcpbundle",   "xcarchive",  "xcodeproj",     "xcworkspace",  "playground", "pages",        "numbers",
        "key",         "rtfd",       "sparsebundle",  "logicx",       "band",       "lrdata",       "lrlibrary"};
    // The sort runs at compile time, so the literal can be listed in any order; binary_search in
    // matches relies on it.
    std::sort(list.begin(), list.end());
    return list;
}();

} // namespace

bool matches(std::string_view name) {
    const size_t dot = name.rfind('.');
    // A name whose only dot is its first byte, such as ".app", is not a package.
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot + 1);
    // Longer extensions cannot be in the list and would not fit the buffer below; "photoslibrary",
    // at 13 bytes, fits.
    if (ext.empty() || ext.size() > maxExtensionBytes) return false;
    std::array<char, maxExtensionBytes> lowered{};
    const std::optional<size_t> length = lowerToAscii(ext, lowered);
    // Without a length from lowerToAscii the name does not match; otherwise the lowered bytes are
    // looked up in the sorted list.
    return length &&
           std::binary_search(extensions.begin(), extensions.end(), std::string_view(lowered.data(), *length));
}

bool pathHasPackageComponent(std::string_view path) {
    size_t start = 0;
    // Each component between slashes is tested. Empty ones from a leading, trailing or doubled
    // slash are skipped, so "/a/Foo.APP/b" is true at "Foo.APP".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start && matches(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

} // namespace hollowmere::PackageRule
