// The report's folder list over a folder of 200,000 children (400 of them listed one by one,
// the rest small): opening the folder in the list (the rows for the new focus), listing the
// small items (5,000 more rows), painting the list's visible rows at the report's size, and
// scrolling a page and painting again. Needs a QApplication, offscreen unless QT_QPA_PLATFORM
// says otherwise. Target: every step well inside a 60 Hz frame (16.7 ms), so a big folder
// opens and scrolls without a stall.
#include "memory_settings.h"
#include "model/report_model.h"
#include "model/settings.h"
#include "screens/item_list_model.h"
#include "screens/item_list_view.h"
#include "screens/item_tree_view.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace hollowmere {
namespace {

constexpr int32_t children = 200'000;

// The root holds one folder ("wide") and one file; the folder holds the 200,000 files.
FileTree wideTree() {
    std::vector<FileTree::Node> nodes;
    std::vector<uint8_t> names;
    const auto add = [&](const std::string& name, uint64_t size, int32_t parent, FileTree::Kind kind) {
        const auto start = static_cast<uint32_t>(names.size());
        names.insert(names.end(), name.begin(), name.end());
        nodes.push_back(
            {size, start, parent, 0, 0, 0, static_cast<uint16_t>(name.size()), static_cast<uint8_t>(kind), 0});
    };
    add("root", 0, -1, FileTree::Kind::folder);
    nodes[0].firstChild = 1;
    nodes[0].childCount = 2;
    add("wide", 0, 0, FileTree::Kind::folder);
    add("file", 4096, 0, FileTree::Kind::file);
    nodes[1].firstChild = 3;
    nodes[1].childCount = children;
    uint64_t state = 7;
    for (int32_t i = 0; i < children; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // 400 items of about 10 GB, each over the 0.2 % that lists an item one by one; the rest
        // from 4 KB to 16 MB.
        const uint64_t size = i < 400 ? (uint64_t{10} << 30) - (state >> 40)
                                      : uint64_t{4096} << ((state >> 33) % 13) >> ((state >> 40) % 4);
        add("item-" + std::to_string(i) + ".bin", size, 1, FileTree::Kind::file);
    }
    FileTree tree("/bench", std::move(nodes), std::move(names));
    tree.finish();
    return tree;
}

struct Fixture {
    MemorySettings settings;
    ReportModel report{wideTree(),   ScanTarget{QUrl::fromLocalFile("/bench"), QStringLiteral("bench"), std::nullopt},
                       std::nullopt, nullptr,
                       false,        settings};
    ItemListView view{report, SizeFormat{}, {}, {}};
    QImage image{380, 700, QImage::Format_ARGB32_Premultiplied};

    Fixture() {
        view.resize(image.size());
        view.show();
    }
    void paint() { view.list().viewport()->render(&image); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_OpenWideFolder(benchmark::State& state) {
    Fixture& f = fixture();
    const NodeID wide{1};
    int rows = 0;
    for (auto _ : state) {
        f.report.open(wide); // with the report's own work: a new map layout
        rows = f.view.model().rowCount();
        f.report.goBack();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenWideFolder)->Unit(benchmark::kMillisecond);

// What the list alone does for a new focus: the rows of the 200,000 children.
void BM_ListRowsOfWideFolder(benchmark::State& state) {
    Fixture& f = fixture();
    f.report.open(NodeID{1});
    for (auto _ : state) {
        ItemListModel model(f.report, SizeFormat{});
        benchmark::DoNotOptimize(model.rowCount());
    }
    f.report.goBack();
}
BENCHMARK(BM_ListRowsOfWideFolder)->Unit(benchmark::kMillisecond);

void BM_ShowSmallItems(benchmark::State& state) {
    Fixture& f = fixture();
    f.report.open(NodeID{1});
    for (auto _ : state) {
        f.report.setShowsSmallItems(true);
        f.report.setShowsSmallItems(false);
    }
    state.counters["rows shown"] = f.view.model().shownCount() + ItemListModel::smallItemsLimit + 1;
    f.report.goBack();
}
BENCHMARK(BM_ShowSmallItems)->Unit(benchmark::kMillisecond);

void BM_PaintList(benchmark::State& state) {
    Fixture& f = fixture();
    f.report.open(NodeID{1});
    f.report.setShowsSmallItems(true);
    for (auto _ : state)
        f.paint();
    f.report.goBack();
}
BENCHMARK(BM_PaintList)->Unit(benchmark::kMillisecond);

void BM_ScrollAPageAndPaint(benchmark::State& state) {
    Fixture& f = fixture();
    f.report.open(NodeID{1});
    f.report.setShowsSmallItems(true);
    QScrollBar* bar = f.view.list().verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        f.paint();
    }
    f.report.goBack();
}
BENCHMARK(BM_ScrollAPageAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace hollowmere

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
