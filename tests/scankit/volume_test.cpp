#include "scankit/volume/space_breakdown.h"
#include "scankit/volume/volume.h"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <unordered_set>

using namespace hollowmere;

namespace {

constexpr int64_t GB = 1'000'000'000;

// Answers from tables keyed by mount point; a mount point it does not know has no capacity.
class FakeProbe : public VolumeProbe {
public:
    std::map<std::string, Capacity> capacities;
    std::map<std::string, Device> devices;
    std::map<std::string, std::string> labels;

    std::optional<Capacity> capacity(const MountEntry& mount) const override {
        const auto found = capacities.find(mount.mountPoint);
        if (found == capacities.end()) return std::nullopt;
        return found->second;
    }
    Device device(const MountEntry& mount) const override {
        const auto found = devices.find(mount.mountPoint);
        return found == devices.end() ? Device{} : found->second;
    }
    std::optional<std::string> label(const MountEntry& mount) const override {
        const auto found = labels.find(mount.mountPoint);
        if (found == labels.end()) return std::nullopt;
        return found->second;
    }
};

constexpr VolumeProbe::Device internal{true, false};
constexpr VolumeProbe::Device usb{false, true};

// A desktop's mounts: kernel interfaces, snaps, container layers, a btrfs system with
// subvolumes, bind mounts, a stacked mount, external disks and a network share.
const char* const desktopMounts =
    "20 1 0:30 /@ / rw,relatime - btrfs /dev/nvme0n1p2 rw,subvol=/@\n"
    "21 20 0:21 / /proc rw - proc proc rw\n"
    "22 20 0:22 / /sys rw - sysfs sysfs rw\n"
    "23 22 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "24 20 0:5 / /dev rw - devtmpfs udev rw\n"
    "25 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "26 20 0:25 / /run rw - tmpfs tmpfs rw\n"
    "27 26 0:26 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "28 27 0:27 / /run/user/1000/doc rw - fuse.portal portal rw\n"
    "29 20 0:28 / /tmp rw - tmpfs tmpfs rw\n"
    "30 20 0:30 /@home /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
    "31 20 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
    "32 20 7:0 / /snap/core22/1122 ro - squashfs /dev/loop0 ro\n"
    "33 20 0:40 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=/x\n"
    "34 26 8:17 / /run/media/me/Stick rw - exfat /dev/sdb1 rw\n"
    "35 20 8:33 / /media/me/Backup\\04010 rw - ext4 /dev/sdc1 rw\n"
    "36 20 8:49 / /media/me/Backup\\0409 ro - ext4 /dev/sdd1 ro\n"
    "37 20 8:33 /photos /srv/photos rw - ext4 /dev/sdc1 rw\n" // bind mount of a subfolder
    "38 20 8:65 / /mnt/data rw - xfs /dev/sde1 rw\n"
    "39 20 8:65 / /home/me/data rw - xfs /dev/sde1 rw\n" // same file system again
    "40 20 0:50 / /net/share rw - nfs4 server:/export rw\n"
    "41 20 8:81 / /mnt/stack rw - ext4 /dev/sdf1 rw\n"
    "42 41 8:97 / /mnt/stack rw - ext4 /dev/sdg1 rw\n"       // covers mount 41
    "43 20 8:113 / /mnt/empty rw - ext4 /dev/sdh1 rw\n"      // total capacity 0
    "44 20 8:129 / /mnt/unreadable rw - ext4 /dev/sdi1 rw\n" // statvfs fails
    "45 20 8:145 / /mnt/alpha rw - ext4 /dev/sdj1 rw\n"
    "46 20 8:161 / /mnt/beta rw - ext4 /dev/sdk1 rw\n";

FakeProbe desktopProbe() {
    FakeProbe probe;
    for (const char* point : {"/",
                              "/home",
                              "/boot/efi",
                              "/run/media/me/Stick",
                              "/media/me/Backup 10",
                              "/media/me/Backup 9",
                              "/srv/photos",
                              "/mnt/data",
                              "/home/me/data",
                              "/net/share",
                              "/mnt/stack",
                              "/mnt/alpha",
                              "/mnt/beta",
                              "/tmp",
                              "/proc",
                              "/sys",
                              "/dev/shm",
                              "/snap/core22/1122",
                              "/var/lib/docker/overlay2/abc/merged",
                              "/run/user/1000",
                              "/run/user/1000/doc"}) {
        probe.capacities[point] = {500 * GB, 120 * GB};
    }
    probe.capacities["/mnt/empty"] = {0, 0};
    for (const char* point : {"/", "/home", "/boot/efi", "/mnt/data", "/home/me/data", "/mnt/stack"}) {
        probe.devices[point] = internal;
    }
    for (const char* point :
         {"/run/media/me/Stick", "/media/me/Backup 10", "/media/me/Backup 9", "/mnt/alpha", "/mnt/beta"}) {
        probe.devices[point] = usb;
    }
    probe.devices["/net/share"] = internal; // must be ignored for a network share
    probe.labels["/"] = "zz System";        // sorts last by name, still comes first
    probe.labels["/mnt/alpha"] = "same";    // a case-sensitive order would put "Same" first
    probe.labels["/mnt/beta"] = "Same";
    return probe;
}

std::vector<std::string> urls(const std::vector<Volume>& volumes) {
    std::vector<std::string> out;
    for (const Volume& volume : volumes)
        out.push_back(volume.url);
    return out;
}

} // namespace

TEST(Volume, ListsEachRealFileSystemOnceInDisplayOrder) {
    const std::vector<Volume> volumes = Volume::list(MountTable::parse(desktopMounts), desktopProbe());
    EXPECT_EQ(urls(volumes), (std::vector<std::string>{
                                 "/",         // startup disk first, "/home" is the same btrfs
                                 "/mnt/data", // internal, by name: "data", "efi", "stack"
                                 "/boot/efi",
                                 "/mnt/stack",          // only the mount on top
                                 "/media/me/Backup 9",  // external, numbers compared by value
                                 "/media/me/Backup 10", // (its bind mount /srv/photos folded in)
                                 "/mnt/alpha",          // "same" and "Same" tie: table order kept
                                 "/mnt/beta",
                                 "/net/share",
                                 "/run/media/me/Stick",
                             }));
}

TEST(Volume, FillsFieldsFromTheMountAndTheProbe) {
    const std::vector<Volume> volumes = Volume::list(MountTable::parse(desktopMounts), desktopProbe());
    ASSERT_FALSE(volumes.empty());

    Volume expected;
    expected.url = "/";
    expected.name = "zz System";
    expected.total = 500 * GB;
    expected.available = 120 * GB;
    expected.availableForImportantUsage = 120 * GB;
    expected.isStartupDisk = true;
    expected.isInternal = true;
    expected.format = "Btrfs";
    EXPECT_EQ(volumes[0], expected);
    EXPECT_EQ(volumes[0].used(), 380 * GB);
    EXPECT_EQ(volumes[0].purgeable(), 0);

    const auto find = [&](std::string_view url) -> const Volume& {
        for (const Volume& volume : volumes) {
            if (volume.url == url) return volume;
        }
        throw std::runtime_error("no volume at " + std::string(url));
    };
    const Volume& backup9 = find("/media/me/Backup 9");
    EXPECT_EQ(backup9.name, "Backup 9");
    EXPECT_TRUE(backup9.isReadOnly);
    EXPECT_TRUE(backup9.isEjectable);
    EXPECT_FALSE(backup9.isInternal);
    EXPECT_TRUE(backup9.isLocal);
    EXPECT_EQ(backup9.format, "ext4");

    const Volume& share = find("/net/share");
    EXPECT_FALSE(share.isLocal);
    EXPECT_FALSE(share.isInternal);
    EXPECT_FALSE(share.isEjectable);
    EXPECT_FALSE(share.isReadOnly);
    EXPECT_EQ(share.format, "NFS");

    EXPECT_EQ(find("/run/media/me/Stick").format, "exFAT");
}

TEST(Volume, ReadsOneMountPoint) {
    const MountTable table = MountTable::parse(desktopMounts);
    const FakeProbe probe = desktopProbe();

    const std::optional<Volume> backup = Volume::read(table, "/media/me/Backup 9/", probe);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->url, "/media/me/Backup 9");
    EXPECT_EQ(Volume::read(table, "/mnt/stack", probe)->isInternal, true);

    // A subvolume mount point is read as itself, unlike in the listing.
    EXPECT_EQ(Volume::read(table, "/home", probe)->url, "/home");
    // Not mount points, not volumes, no capacity.
    for (const char* point : {"/media/me", "/media/me/Backup 9/sub", "/proc", "/tmp", "/run/user/1000/doc",
                              "/snap/core22/1122", "/mnt/empty", "/mnt/unreadable"}) {
        EXPECT_EQ(Volume::read(table, point, probe), std::nullopt) << point;
    }
}

TEST(Volume, RootNameAndContainerRoot) {
    // In a container the whole system is an overlay at "/"; without a label the root gets a name.
    const MountTable table = MountTable::parse("1 0 0:40 / / rw - overlay overlay rw\n");
    FakeProbe probe;
    probe.capacities["/"] = {10 * GB, 4 * GB};
    const std::vector<Volume> volumes = Volume::list(table, probe);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].name, "File System");
    EXPECT_TRUE(volumes[0].isStartupDisk);
}

TEST(Volume, ComparesNamesNaturally) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"Backup 9", "Backup 10", -1},
        {"Disk 2", "Disk 10", -1},
        {"disk", "DISK", 0},
        {"apple", "Banana", -1},
        {"Zebra", "apple", 1},
        {"x01", "x1", 0},
        {"x007b", "x7a", 1},
        {"a2b", "a10a", -1},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"", "", 0},
        {"1", "a", -1},
        {"v1.10", "v1.9", 1},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const Case& c : cases) {
        const int order = Volume::compareNames(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        const int reverse = Volume::compareNames(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(Volume, EqualityAndHashCoverEveryField) {
    Volume base;
    base.url = "/mnt/a";
    base.name = "a";
    base.total = 10;
    std::vector<Volume> variants(9, base);
    variants[1].url = "/mnt/b";
    variants[2].available = 1;
    variants[3].availableForImportantUsage = 2;
    variants[4].isEjectable = true;
    variants[5].isLocal = false;
    variants[6].format = "ext4";
    variants[7].format = "";
    variants[8].reserved = 3;
    const std::unordered_set<Volume> set(variants.begin(), variants.end());
    EXPECT_EQ(set.size(), 9u);
    EXPECT_EQ(set.count(base), 1u);
}

TEST(Volume, DecodesLabelLinkNames) {
    EXPECT_EQ(decodeDeviceLinkName("My\\x20Disk"), "My Disk");
    EXPECT_EQ(decodeDeviceLinkName("a\\x2fb\\x5C"), "a/b\\");
    EXPECT_EQ(decodeDeviceLinkName("odd\\xZZ\\x4"), "odd\\xZZ\\x4");
}

TEST(Volume, MountedListsThisMachinesRootFirst) {
    const std::vector<Volume> volumes = Volume::mounted();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].url, "/");
    EXPECT_TRUE(volumes[0].isStartupDisk);
    EXPECT_GT(volumes[0].total, 0);
    EXPECT_GE(volumes[0].available, 0);
    EXPECT_LE(volumes[0].available, volumes[0].total);
    for (size_t i = 1; i < volumes.size(); ++i)
        EXPECT_FALSE(volumes[i].isStartupDisk) << volumes[i].url;

    const std::optional<Volume> root = Volume::read("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->url, "/");
    EXPECT_EQ(root->total, volumes[0].total);
}

// Figures as statvfs gives them, through the volume reading, into the capacity bar's parts:
// files, trashed, not scanned, purgeable, reserved, available.
TEST(Volume, StatvfsFiguresSplitIntoPartsThatAddUpToTheTotal) {
    constexpr uint64_t KiB4 = 4096;
    constexpr int64_t MB = 1'000'000;
    struct Case {
        const char* name;
        const char* mount; // one line of the mount table
        uint64_t blocks, freeBlocks, availableBlocks;
        uint64_t files;
        std::optional<uint64_t> snapshotBytes;
        int64_t reserved, unscanned, purgeable;
    };
    const Case cases[] = {
        // 5% of 25 million blocks kept for root: 5.12 GB that no folder holds.
        {"ext4 with its reserve", "1 0 8:1 / / rw - ext4 /dev/sda1 rw", 25'000'000, 15'000'000, 13'750'000, 38 * GB,
         std::nullopt, 1'250'000 * KiB4, 40'960'000'000 - 38 * GB, 0},
        {"xfs keeps none", "1 0 8:1 / / rw - xfs /dev/sda1 rw", 25'000'000, 15'000'000, 15'000'000, 40 * GB,
         std::nullopt, 0, 960 * MB, 0},
        // btrfs: the snapshots hold 700 MB that the scan leaves out; known, it is purgeable.
        {"btrfs, snapshot space known", "1 0 0:30 / / rw - btrfs /dev/sda1 rw", 25'000'000, 15'000'000, 15'000'000,
         40 * GB, uint64_t(700 * MB), 0, 260 * MB, 700 * MB},
        {"btrfs, snapshot space unknown", "1 0 0:30 / / rw - btrfs /dev/sda1 rw", 25'000'000, 15'000'000, 15'000'000,
         40 * GB, std::nullopt, 0, 960 * MB, 0},
        // A stale quota figure above the used space is cut to what is left of it.
        {"btrfs, snapshot figure above used", "1 0 0:30 / / rw - btrfs /dev/sda1 rw", 25'000'000, 15'000'000,
         15'000'000, 40 * GB, uint64_t(90 * GB), 0, 0, 960 * MB},
        // A nearly empty ext4: the reserve is far larger than the used space.
        {"reserve above used", "1 0 8:1 / / rw - ext4 /dev/sda1 rw", 25'000'000, 24'900'000, 23'650'000, 400 * MB,
         std::nullopt, 1'250'000 * KiB4, 409'600'000 - 400 * MB, 0},
        // More free blocks available than free: no reserve rather than a negative one.
        {"available above free", "1 0 8:1 / / rw - ext4 /dev/sda1 rw", 25'000'000, 15'000'000, 15'000'100, 40 * GB,
         std::nullopt, 0, 960 * MB - 100 * int64_t(KiB4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProbe probe;
        probe.capacities["/"] = VolumeProbe::Capacity::fromBlocks(c.blocks, c.freeBlocks, c.availableBlocks, KiB4);
        const std::optional<Volume> volume = Volume::read(MountTable::parse(c.mount), "/", probe);
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->reserved, c.reserved);
        EXPECT_EQ(volume->used(), int64_t((c.blocks - std::max(c.freeBlocks, c.availableBlocks)) * KiB4));

        const SpaceBreakdown space(*volume, c.files, 0, c.snapshotBytes);
        EXPECT_EQ(space.reserved, c.reserved);
        EXPECT_EQ(space.unscanned(), c.unscanned);
        EXPECT_EQ(space.purgeableBeyondFiles(), c.purgeable);
        EXPECT_EQ(space.snapshots.has_value(), c.snapshotBytes.has_value());
        EXPECT_EQ(space.files + space.trashed + space.unscanned() + space.purgeableBeyondFiles() + space.reserved +
                      space.available,
                  space.total);
    }
}

// This machine's root file system, read twice by statvfs around the volume reading: the
// reserve is the file system's and the space not scanned is what the files leave of the used
// space, never the reserve.
TEST(Volume, ThisMachinesRootKeepsItsReserveOutOfTheUnscannedSpace) {
    struct statvfs before {
    }, after{};
    ASSERT_EQ(::statvfs("/", &before), 0);
    const std::optional<Volume> root = Volume::read("/");
    ASSERT_EQ(::statvfs("/", &after), 0);
    ASSERT_TRUE(root);
    const auto reserve = [](const struct statvfs& fs) {
        return fs.f_bfree > fs.f_bavail ? int64_t((fs.f_bfree - fs.f_bavail) * fs.f_frsize) : 0;
    };
    const auto used = [](const struct statvfs& fs) { return int64_t((fs.f_blocks - fs.f_bfree) * fs.f_frsize); };
    EXPECT_TRUE(root->reserved == reserve(before) || root->reserved == reserve(after)) << root->reserved;
    EXPECT_GE(root->used(), std::min(used(before), used(after)) - 256 * 1'000'000);
    EXPECT_LE(root->used(), std::max(used(before), used(after)) + 256 * 1'000'000);

    // Half the used space found: the other half is not scanned, the reserve stays its own part.
    const auto files = static_cast<uint64_t>(root->used() / 2);
    const SpaceBreakdown space(*root, files, 0);
    EXPECT_EQ(space.unscanned(), root->used() - int64_t(files));
    EXPECT_EQ(space.reserved, root->reserved);
    EXPECT_EQ(space.files + space.unscanned() + space.reserved + space.available, space.total);
    std::cout << "root: total " << space.total << ", used " << root->used() << ", reserved " << space.reserved
              << ", available " << space.available << '\n';
}
