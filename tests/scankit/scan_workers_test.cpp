#include "scankit/scan/scan_workers.h"
#include "support/temp_dir.h"

#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace hollowmere;
using hollowmere::test::TempDir;
using Storage = ScanWorkers::Storage;

TEST(ScanWorkers, CountForTheDeviceAndTheCores) {
    struct Case {
        Storage storage;
        int cores, workers;
    };
    const Case cases[] = {
        // Devices that answer many requests at once get more workers than cores.
        {Storage::solidState, 1, 16},
        {Storage::solidState, 2, 16},
        {Storage::solidState, 16, 16},
        {Storage::solidState, 48, 48},
        {Storage::unknown, 2, 16},
        {Storage::unknown, 64, 64},
        // A spinning disk gets one per core and no more.
        {Storage::rotational, 1, 1},
        {Storage::rotational, 2, 2},
        {Storage::rotational, 8, 8},
        // A count of cores that makes no sense still gives at least one worker.
        {Storage::rotational, 0, 1},
        {Storage::rotational, -4, 1},
        {Storage::solidState, 0, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanWorkers::count(c.storage, c.cores), c.workers)
            << static_cast<int>(c.storage) << " with " << c.cores << " cores";
    }
}

TEST(ScanWorkers, StorageFromTheSysfsQueue) {
    // A small sysfs: /dev/block/MAJOR:MINOR links to the device's folder, whose queue says
    // whether it rotates; a partition's folder lies inside its disk's.
    TempDir sys;
    const auto write = [&](const std::string& relative, const std::string& text) {
        std::ofstream(sys / relative) << text;
    };
    for (const char* folder : {"dev", "dev/block", "devices", "devices/pci", "devices/pci/ata1", "devices/pci/nvme0",
                               "devices/pci/virtio1", "devices/pci/odd"}) {
        sys.mkdir(folder);
    }
    const auto disk = [&](const std::string& folder, const char* rotational) {
        sys.mkdir(folder);
        sys.mkdir(folder + "/queue");
        if (rotational) write(folder + "/queue/rotational", rotational);
    };
    disk("devices/pci/ata1/sda", "1\n");
    sys.mkdir("devices/pci/ata1/sda/sda2");
    write("devices/pci/ata1/sda/sda2/partition", "2\n");
    disk("devices/pci/nvme0/nvme0n1", "0\n");
    sys.mkdir("devices/pci/nvme0/nvme0n1/nvme0n1p1");
    write("devices/pci/nvme0/nvme0n1/nvme0n1p1/partition", "1\n");
    disk("devices/pci/virtio1/vda", "1\n");
    disk("devices/pci/odd/garbled", "yes\n");
    disk("devices/pci/odd/silent", nullptr);
    sys.symlink("../../devices/pci/ata1/sda", "dev/block/8:0");
    sys.symlink("../../devices/pci/ata1/sda/sda2", "dev/block/8:2");
    sys.symlink("../../devices/pci/nvme0/nvme0n1", "dev/block/259:0");
    sys.symlink("../../devices/pci/nvme0/nvme0n1/nvme0n1p1", "dev/block/259:1");
    sys.symlink("../../devices/pci/virtio1/vda", "dev/block/254:0");
    sys.symlink("../../devices/pci/odd/garbled", "dev/block/9:0");
    sys.symlink("../../devices/pci/odd/silent", "dev/block/9:1");

    const std::pair<dev_t, Storage> cases[] = {
        {::makedev(8, 0), Storage::rotational},
        {::makedev(8, 2), Storage::rotational}, // a partition answers for its disk
        {::makedev(259, 0), Storage::solidState},
        {::makedev(259, 1), Storage::solidState},
        {::makedev(254, 0), Storage::unknown}, // virtio: the flag says nothing
        {::makedev(9, 0), Storage::unknown},   // a flag that is neither 0 nor 1
        {::makedev(9, 1), Storage::unknown},   // no flag
        {::makedev(7, 3), Storage::unknown},   // no such device
        {::makedev(0, 42), Storage::unknown},  // tmpfs, network and other device-less file systems
    };
    for (const auto& [device, storage] : cases) {
        EXPECT_EQ(ScanWorkers::storageOfDevice(device, sys.path()), storage)
            << ::major(device) << ":" << ::minor(device);
    }
    EXPECT_EQ(ScanWorkers::storageOf(sys / "missing"), Storage::unknown);
}
