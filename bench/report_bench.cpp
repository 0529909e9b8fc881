// The report model over the synthetic tree: focus changes with their layout, the folder list,
// the largest items, the tree part of a move to the Trash and a subfolder rescan landing.
#include "memory_settings.h"
#include "synthetic_tree.h"

#include "model/report_model.h"
#include "model/settings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <deque>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace hollowmere {
namespace {

constexpr int32_t treeNodes = 1'000'000;

MemorySettings settings;

// The synthetic tree takes folders last in first out, which nests them thousands deep. A
// scanned disk is broad and shallow: the same fan-out, folders taken first in first out, gives
// such a tree (depth about ten). Argument 0 of a benchmark is the deep tree, 1 the broad one.
FileTree broadTree(int32_t nodeCount, uint64_t seed) {
    uint64_t state = seed;
    std::vector<FileTree::Node> nodes;
    std::vector<uint8_t> names;
    nodes.reserve(static_cast<size_t>(nodeCount));
    const auto append = [&](int32_t parent, FileTree::Kind kind, uint64_t size) {
        const std::string name = (kind == FileTree::Kind::folder ? "folder-" : "file-") + std::to_string(nodes.size());
        const auto start = static_cast<uint32_t>(names.size());
        names.insert(names.end(), name.begin(), name.end());
        nodes.push_back(FileTree::Node{size, start, parent, 0, 0, 0, static_cast<uint16_t>(name.size()),
                                       static_cast<uint8_t>(kind), 0});
    };
    append(-1, FileTree::Kind::folder, 0);
    std::deque<int32_t> pending{0};
    while (!pending.empty() && nodes.size() < static_cast<size_t>(nodeCount)) {
        const int32_t folder = pending.front();
        pending.pop_front();
        const uint64_t roll = splitmix(state) % 1000;
        const size_t fanOut = roll < 15    ? 300 + splitmix(state) % 1701
                              : roll < 200 ? 20 + splitmix(state) % 281
                                           : 1 + splitmix(state) % 20;
        const size_t count = std::min(fanOut, static_cast<size_t>(nodeCount) - nodes.size());
        const auto first = static_cast<int32_t>(nodes.size());
        for (size_t i = 0; i < count; ++i) {
            const bool lastChance = pending.empty() && i + 1 == count;
            if (lastChance || splitmix(state) % 8 == 0) {
                pending.push_back(static_cast<int32_t>(nodes.size()));
                append(folder, FileTree::Kind::folder, 0);
            } else {
                append(folder, FileTree::Kind::file, 4096 * (splitmix(state) % 64));
            }
        }
        nodes[static_cast<size_t>(folder)].firstChild = first;
        nodes[static_cast<size_t>(folder)].childCount = static_cast<int32_t>(count);
    }
    return FileTree("/broad", std::move(nodes), std::move(names));
}

FileTree finishedTree(int32_t nodes, uint64_t seed = 1, bool broad = false) {
    FileTree tree = broad ? broadTree(nodes, seed) : makeSyntheticTree(nodes, seed);
    tree.finish();
    return tree;
}

bool broadArgument(const benchmark::State& state) {
    return state.range(0) == 1;
}

// The second argument, when given, is the node count.
int32_t nodeArgument(const benchmark::State& state) {
    return state.range(1) > 0 ? static_cast<int32_t>(state.range(1)) : treeNodes;
}

// The deep and the broad 1M trees, and the broad 10M tree.
void treeSizes(benchmark::internal::Benchmark* b) {
    b->Args({0, treeNodes})->Args({1, treeNodes})->Args({1, 10 * treeNodes});
}

std::unique_ptr<ReportModel> makeReport(FileTree tree) {
    ScanTarget target{QUrl::fromLocalFile(QString::fromStdString(tree.rootPath())), QStringLiteral("bench"),
                      std::nullopt};
    return std::make_unique<ReportModel>(std::move(tree), std::move(target), std::nullopt, nullptr, false, settings);
}

// The largest folder directly in the root: the focus changes go there and back.
NodeID largestFolder(const FileTree& tree) {
    for (const NodeID child : tree.children(FileTree::root()))
        if (tree.isContainer(child) && tree.childCount(child) > 0) return child;
    return FileTree::root();
}

uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

void BM_FocusChange(benchmark::State& state) {
    auto report = makeReport(finishedTree(nodeArgument(state), 1, broadArgument(state)));
    const NodeID folder = largestFolder(report->storage());
    for (auto _ : state) {
        if (report->focus() == FileTree::root())
            report->open(folder);
        else
            report->goBack();
        benchmark::DoNotOptimize(report->layout().rings().size());
    }
    report->open(folder);
    size_t arcs = 0;
    for (const auto& ring : report->layout().rings())
        arcs += ring.size();
    state.counters["arcs"] = static_cast<double>(arcs);
    state.counters["folderItems"] = report->storage().itemCount(folder);
    state.counters["nodes"] = report->storage().count();
}
BENCHMARK(BM_FocusChange)->Unit(benchmark::kMicrosecond)->Apply(treeSizes);

// A folder of 200,000 files of assorted sizes.
FileTree wideFolder(int32_t children) {
    std::vector<FileTree::Node> nodes;
    std::vector<uint8_t> names{'w'};
    nodes.push_back(FileTree::Node{0, 0, -1, 1, children, 0, 1, static_cast<uint8_t>(FileTree::Kind::folder), 0});
    uint64_t state = 7;
    for (int32_t i = 0; i < children; ++i) {
        const std::string name = "f" + std::to_string(i);
        const auto start = static_cast<uint32_t>(names.size());
        names.insert(names.end(), name.begin(), name.end());
        const uint64_t size = (splitmix(state) % 4 == 0) ? 0 : splitmix(state) % (1u << 20);
        nodes.push_back(FileTree::Node{size, start, 0, 0, 0, 0, static_cast<uint16_t>(name.size()),
                                       static_cast<uint8_t>(FileTree::Kind::file), 0});
    }
    FileTree tree("/wide", std::move(nodes), std::move(names));
    tree.finish();
    return tree;
}

void BM_FolderContents200k(benchmark::State& state) {
    auto report = makeReport(wideFolder(200'000));
    for (auto _ : state) {
        const auto contents = report->folderContents();
        benchmark::DoNotOptimize(contents.shown.size() + contents.small.size());
    }
}
BENCHMARK(BM_FolderContents200k)->Unit(benchmark::kMicrosecond);

void BM_LargestListCold(benchmark::State& state) {
    auto report = makeReport(finishedTree(treeNodes, 1, broadArgument(state)));
    for (auto _ : state) {
        state.PauseTiming();
        report->treeDidChange(); // a new revision: the cache is stale
        state.ResumeTiming();
        benchmark::DoNotOptimize(report->largestList().size());
    }
}
BENCHMARK(BM_LargestListCold)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_LargestListCached(benchmark::State& state) {
    auto report = makeReport(finishedTree(treeNodes));
    benchmark::DoNotOptimize(report->largestList().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(report->largestList().size());
}
BENCHMARK(BM_LargestListCached)->Unit(benchmark::kNanosecond);

// Removing 1,000 items and the one repair and layout after them; the file moves are left out.
// Every round takes 1,000 other files, spread over the tree.
void BM_MoveTreePart1000(benchmark::State& state) {
    auto report = makeReport(finishedTree(nodeArgument(state), 1, broadArgument(state)));
    const FileTree& tree = report->storage();
    std::vector<NodeID> files;
    for (int32_t i = 1; i < tree.count(); ++i)
        if (tree.kind(NodeID{i}) == FileTree::Kind::file) files.push_back(NodeID{i});
    size_t next = 0;
    double depth = 0;
    const size_t stride = files.size() / 60'000;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<NodeID> batch;
        for (int k = 0; k < 1000; ++k, ++next)
            batch.push_back(files[(next * stride + next / 60'000) % files.size()]);
        state.ResumeTiming();
        report->removeTrashed(batch);
        state.PauseTiming();
        for (const NodeID node : batch)
            depth += static_cast<double>(tree.ancestors(node).size() - 1);
        state.ResumeTiming();
    }
    state.counters["meanDepth"] = depth / (50.0 * 1000.0);
}
BENCHMARK(BM_MoveTreePart1000)->Unit(benchmark::kMillisecond)->Iterations(50)->Apply(treeSizes);

// A 100,000-node rescan landing in a folder of the 1M tree.
void BM_ApplyRescan100k(benchmark::State& state) {
    auto report = makeReport(finishedTree(nodeArgument(state), 1, broadArgument(state)));
    const FileTree fresh = finishedTree(100'000, 2, broadArgument(state));
    for (auto _ : state) {
        state.PauseTiming();
        const NodeID folder = largestFolder(report->storage());
        FileTree copy = fresh;
        state.ResumeTiming();
        QCoro::Task<> applying = report->applyRescan(folder, std::move(copy), false);
        benchmark::DoNotOptimize(report->revision());
    }
}
BENCHMARK(BM_ApplyRescan100k)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(treeSizes);

// What a report keeps beside its tree: resident growth from handing the finished tree over to
// a report, opening a folder and listing the largest items.
void BM_ReportMemory(benchmark::State& state) {
    for (auto _ : state) {
        FileTree tree = finishedTree(treeNodes, 3, broadArgument(state));
        const uint64_t storage = tree.storageBytes();
        const uint64_t before = residentBytes();
        auto report = makeReport(std::move(tree));
        report->open(largestFolder(report->storage()));
        benchmark::DoNotOptimize(report->largestList().size());
        benchmark::DoNotOptimize(report->folderContents().shown.size());
        const uint64_t after = residentBytes();
        const double extra = after > before ? static_cast<double>(after - before) : 0.0;
        state.counters["storageMB"] = static_cast<double>(storage) / 1e6;
        state.counters["reportExtraMB"] = extra / 1e6;
        state.counters["residentRatio"] = (static_cast<double>(storage) + extra) / static_cast<double>(storage);
    }
}
BENCHMARK(BM_ReportMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

} // namespace
} // namespace hollowmere

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
