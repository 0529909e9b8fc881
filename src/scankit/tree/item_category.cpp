/*
 * Sorts items into categories by the extension after the last dot in their name, adjusted by
 * whether the item is a package. categoryInfo rows give each category's raw name and title, while
 * the extensions table is split on first use into two maps: extensions of up to 8 bytes keyed by
 * the packed integer from ItemCategoryMaps::key, and longer ones keyed by their text. classifyItem
 * finds the extension, looks it up through lookUp and then applies the package rules.
 * FileTree::category also treats a Flatpak application folder as an app, recognised by the names
 * of its two ancestors.
 */
#include "scankit/tree/item_category.h"

#include "scankit/base/utf8.h"
#include "scankit/tree/file_tree.h"

namespace hollowmere {

namespace {

// info() indexes categoryInfo by the enum's value, so the rows must stay in the enum's order, from
// video at 0 to app at 4.
struct CategoryInfo {
    ItemCategory category;
    std::string_view raw;
    std::string_view title;
};

constexpr std::array<CategoryInfo, 5> categoryInfo = {{
    {ItemCategory::video, "video", "Videos"},
    {ItemCategory::archive, "archive", "Archives"},
    {ItemCategory::diskImage, "diskImage", "Disk Images"},
    {ItemCategory::installer, "installer", "Installers"},
    {ItemCategory::app, "app", "Apps"},
}};

struct Extension {
    std::string_view text;
    ItemCategory category;
};

constexpr auto extensions = std::to_array<Extension>({
    {"mp4", ItemCategory::video},
    {"m4v", ItemCategory::video},
    {"mov", ItemCategory::video},
    {"mkv", ItemCategory::video},
    {"avi", ItemCategory::video},
    {"wmv", ItemCategory::video},
    {"flv", ItemCategory::video},
    {"webm", ItemCategory::video},
    {"mpg", ItemCategory::video},
    {"mpeg", ItemCategory::video},
    {"mts", ItemCategory::video},
    {"m2ts", ItemCategory::video},
    {"3gp", ItemCategory::video},
    {"vob", ItemCategory::video},
    {"mxf", ItemCategory::video},
    {"braw", ItemCategory::video},
    {"r3d", ItemCategory::video},

    {"zip", ItemCategory::archive},
    {"rar", ItemCategory::archive},
    {"7z", ItemCategory::archive},
    {"tar", ItemCategory::archive},
    {"gz", ItemCategory::archive},
    {"tgz", ItemCategory::archive},
    {"bz2", ItemCategory::archive},
    {"tbz", ItemCategory::archive},
    {"tbz2", ItemCategory::archive},
    {"xz", ItemCategory::archive},
    {"txz", ItemCategory::archive},
    {"zst", ItemCategory::archive},
    {"lz", ItemCategory::archive},
    {"lz4", ItemCategory::archive},
    {"lzma", ItemCategory::archive},
    {"cpio", ItemCategory::archive},
    {"xar", ItemCategory::archive},
    {"xip", ItemCategory::archive},
    {"sit", ItemCategory::archive},
    {"sitx", ItemCategory::archive},
    {"cab", ItemCategory::archive},

    {"dmg", ItemCategory::diskImage},
    {"iso", ItemCategory::diskImage},
    {"img", ItemCategory::diskImage},
    {"cdr", ItemCategory::diskImage},
    {"toast", ItemCategory::diskImage},
    {"sparseimage", ItemCategory::diskImage},
    {"sparsebundle", ItemCategory::diskImage},
    {"asif", ItemCategory::diskImage},
    {"vmdk", ItemCategory::diskImage},
    {"vdi", ItemCategory::diskImage},
    {"vhd", ItemCategory::diskImage},
    {"vhdx", ItemCategory::diskImage},
    {"qcow2", ItemCategory::diskImage},

    // Virtual machines' disks and appliances, and raw disk dumps.
    {"raw", ItemCategory::diskImage},
    {"qcow", ItemCategory::diskImage},
    {"qed", ItemCategory::diskImage},
    {"hdd", ItemCategory::diskImage},
    {"ova", ItemCategory::diskImage},

    {"pkg", ItemCategory::installer},
    {"mpkg", ItemCategory::installer},
    {"ipsw", ItemCategory::installer},
    // The packages and installers met on Linux, Windows installers among them (for Wine).
    {"deb", ItemCategory::installer},
    {"rpm", ItemCategory::installer},
    {"run", ItemCategory::installer},
    {"snap", ItemCategory::installer},
    {"flatpak", ItemCategory::installer},
    {"flatpakref", ItemCategory::installer},
    {"msi", ItemCategory::installer},
    {"exe", ItemCategory::installer},

    {"app", ItemCategory::app},
    {"appimage", ItemCategory::app},
});
// One term per group: 17 videos, 21 archives, 18 disk images, 11 installers and 2 apps, so adding
// an extension means raising the matching term.
static_assert(extensions.size() == 17 + 21 + 18 + 11 + 2);

// Eight bytes is as much as key() can pack into one uint64_t.
constexpr size_t shortExtensionBytes = 8;
// Matches the longest entry, "sparsebundle" at 12 bytes; classifyItem drops longer extensions
// before lookUp, so the lowered buffer always has room.
constexpr size_t longestExtensionBytes = 12;

const CategoryInfo& info(ItemCategory category) {
    return categoryInfo[static_cast<size_t>(category)];
}

std::optional<ItemCategory> lookUp(std::string_view ext) {
    // The short path allocates nothing, and key() folds capitals, so "MP4" and "mp4" find the same
    // entry.
    if (ext.size() <= shortExtensionBytes) {
        const auto& map = ItemCategoryMaps::shortMap();
        const auto found = map.find(ItemCategoryMaps::key(ext));
        if (found == map.end()) return std::nullopt;
        return found->second;
    }
    // The long map holds ASCII text only, so lower-casing to ASCII decides every match.
    std::array<char, longestExtensionBytes> lowered{};
    const std::optional<size_t> length = lowerToAscii(ext, lowered);
    if (!length) return std::nullopt;
    const auto& map = ItemCategoryMaps::longMap();
    const auto found = map.find(std::string_view(lowered.data(), *length));
    if (found == map.end()) return std::nullopt;
    return found->second;
}

} // namespace

std::string_view rawValue(ItemCategory category) {
    return info(category).raw;
}

std::string_view title(ItemCategory category) {
    return info(category).title;
}

// A linear scan over five rows with an exact, case-sensitive match, so "Video" gives none.
std::optional<ItemCategory> itemCategory(std::string_view raw) {
    for (const CategoryInfo& entry : categoryInfo) {
        if (entry.raw == raw) return entry.category;
    }
    return std::nullopt;
}

namespace ItemCategoryMaps {

// Built once, on the first call, as a function-local static; if a key repeats, emplace keeps the
// first entry.
const std::unordered_map<uint64_t, ItemCategory>& shortMap() {
    static const auto map = [] {
        std::unordered_map<uint64_t, ItemCategory> m;
        for (const Extension& e : extensions) {
            if (e.text.size() <= shortExtensionBytes) m.emplace(key(e.text), e.category);
        }
        return m;
    }();
    return map;
}

// The string_view keys point at the table's string literals, which last for the whole program.
const std::unordered_map<std::string_view, ItemCategory>& longMap() {
    static const auto map = [] {
        std::unordered_map<std::string_view, ItemCategory> m;
        for (const Extension& e : extensions) {
            if (e.text.size() > shortExtensionBytes) m.emplace(e.text, e.category);
        }
        return m;
    }();
    return map;
}

} // namespace ItemCategoryMaps

// For example, "Movie.Final.MKV" gives the extension "MKV", whose folded key matches "mkv", so a
// plain file is a video. ".zip" and "name." give none.
std::optional<ItemCategory> classifyItem(std::string_view name, bool isPackage) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt; // no dot, or a dot file
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > longestExtensionBytes) return std::nullopt;

    const std::optional<ItemCategory> found = lookUp(ext);
    if (!found) return std::nullopt;
    switch (*found) {
    case ItemCategory::app:
        // An AppImage is an app as one file; an .app folder as a package.
        if (ItemCategoryMaps::key(ext) == ItemCategoryMaps::key("appimage")) return isPackage ? std::nullopt : found;
        // A plain file whose name ends in ".app" is not an app.
        if (!isPackage) return std::nullopt;
        // The system's own installers are app packages; only their names tell them apart.
        if (name.starts_with("Install macOS") || name.starts_with("Install OS X")) {
            return ItemCategory::installer;
        }
        return ItemCategory::app;
    case ItemCategory::diskImage:
        // A disk image counts whether or not it is a package.
        return found; // a sparse bundle is a package
    case ItemCategory::video:
    case ItemCategory::archive:
    case ItemCategory::installer:
        break;
    }
    // Videos, archives and installers count only as plain files, so a package with one of their
    // extensions gives none.
    if (isPackage) return std::nullopt;
    return found;
}

std::optional<ItemCategory> FileTree::category(NodeID id) const {
    const Kind k = kind(id);
    // Folders have no extension category; only a Flatpak application folder is classified, and
    // only files and packages go on to be classified by name.
    if (k == Kind::folder && isFlatpakApp(id)) return ItemCategory::app;
    if (k != Kind::file && k != Kind::package) return std::nullopt;
    return classifyItem(nameBytes(id), k == Kind::package);
}

bool FileTree::isFlatpakApp(NodeID id) const {
    // Flatpak installs each application in flatpak/app/ID, for the system and for each user.
    if (kind(id) != Kind::folder) return false;
    // The root's name is a display name: for it, the scanned path tells what folder it is.
    const std::optional<NodeID> apps = parent(id);
    if (!apps) return false;
    // When the parent is the root, its name is a display name, so the path suffix stands in for
    // the name "app".
    if (*apps == root()) return rootPath().ends_with("/flatpak/app");
    if (nameBytes(*apps) != "app") return false;
    const std::optional<NodeID> flatpak = parent(*apps);
    // The same substitution applies one level up, where the root would be the "flatpak" folder.
    if (*flatpak == root()) return rootPath().ends_with("/flatpak");
    return nameBytes(*flatpak) == "flatpak";
}

} // namespace hollowmere
