#pragma once

#include <string>
#include <sys/types.h>

namespace hollowmere {

// How many threads a scan reads with. A scan of a disk whose metadata is not cached waits on
// the device, not on the processors, and a solid-state or networked device answers many
// requests at once: more workers than cores keep it busy. A spinning disk serves one seek at a
// time, so a crowd of workers only makes its head travel.
struct ScanWorkers {
    enum class Storage { solidState, rotational, unknown };

    // The worker count for a device of this kind on a machine with `cores` usable cores (at
    // least 1 whatever `cores` says).
    static int count(Storage storage, int cores);

    // The kind of block device that holds `path`. Unknown for file systems without one of
    // their own (tmpfs, network and FUSE file systems, btrfs, overlays), for virtio disks (they
    // call themselves rotational whatever backs them), and when the path cannot be read.
    static Storage storageOf(const std::string& path);
    // The kind of the block device `device`, read from a sysfs tree at `sysRoot`.
    static Storage storageOfDevice(dev_t device, const std::string& sysRoot = "/sys");

    // The cores this process may run on.
    static int usableCores();

    // count(storageOf(path), usableCores()): what the app, the helper and hollowmere-scan pass.
    static int forPath(const std::string& path);
};

} // namespace hollowmere
