#include "scankit/scan/scan_workers.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace hollowmere {

namespace {

// Measured on a cold tree of a million entries: the reads gain up to about 16 requests in
// flight, whatever the number of cores; a warm scan does not lose by the extra threads.
constexpr int workersInFlight = 16;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

int ScanWorkers::count(Storage storage, int cores) {
    const int usable = std::max(cores, 1);
    if (storage == Storage::rotational) return usable;
    return std::max(usable, workersInFlight);
}

ScanWorkers::Storage ScanWorkers::storageOfDevice(dev_t device, const std::string& sysRoot) {
    // File systems without a block device of their own have major number 0.
    if (::major(device) == 0) return Storage::unknown;
    const std::string link =
        sysRoot + "/dev/block/" + std::to_string(::major(device)) + ":" + std::to_string(::minor(device));
    char* resolved = ::realpath(link.c_str(), nullptr);
    if (!resolved) return Storage::unknown;
    std::string disk = resolved;
    std::free(resolved);
    // A partition's queue is its disk's, one folder up.
    if (exists(disk + "/partition")) disk.resize(disk.rfind('/'));
    if (disk.find("/virtio") != std::string::npos) return Storage::unknown;

    std::ifstream rotational(disk + "/queue/rotational");
    int flag = -1;
    if (!(rotational >> flag)) return Storage::unknown;
    if (flag == 0) return Storage::solidState;
    if (flag == 1) return Storage::rotational;
    return Storage::unknown;
}

ScanWorkers::Storage ScanWorkers::storageOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Storage::unknown;
    return storageOfDevice(st.st_dev);
}

int ScanWorkers::usableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int ScanWorkers::forPath(const std::string& path) {
    return count(storageOf(path), usableCores());
}

} // namespace hollowmere
