// Painting the map: a layout of about 1,500 arcs drawn by SunburstView into an image of the
// report's map size: the first paint of a new layout (the rings drawn into the view's pixmap),
// a whole repaint from that pixmap, the area of one arc (what a hover change repaints) and the
// frames of the focus transition. Needs a QApplication, offscreen unless QT_QPA_PLATFORM says
// otherwise. Targets: a whole repaint within a 60 Hz frame (16.7 ms) at pixel ratio 1 and a
// 30 Hz one (33 ms) at ratio 2, a hover repaint under 2 ms, the transition at 60 frames per
// second (every frame within 16.7 ms). The machine may be shared.

#include "corekit/ring_palette.h"
#include "sunburstkit/sunburst_layout.h"
#include "sunburstkit/sunburst_source.h"
#include "sunburstkit/sunburst_view.h"
#include "synthetic_tree.h"

#include <QApplication>
#include <QImage>
#include <QPolygonF>
#include <QRegion>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <thread>
#include <vector>

namespace hollowmere {
namespace {

// A deterministic tree shaped for a busy map: 250 folders of similar size around the root, each
// the top of a branch that splits into one to three children per level, the first far larger
// than the rest, down to ring 6: about 250 visible arcs on every ring (a ring holds at most about
// 500). Sizes are split top down, so every folder is the sum of its children.
class BushySource final : public SunburstSource {
public:
    explicit BushySource(uint64_t seed) {
        uint64_t state = seed;
        nodes_.push_back({uint64_t{1} << 40, 0, {}});
        std::deque<int32_t> queue{0};
        while (!queue.empty()) {
            const int32_t parent = queue.front();
            queue.pop_front();
            const int depth = nodes_[static_cast<size_t>(parent)].depth;
            if (depth == SunburstLayout::standardMaxDepth) continue;
            const int count = depth == 0 ? 250 : 1 + static_cast<int>(splitmix(state) % 3);
            std::vector<uint64_t> weights;
            uint64_t total = 0;
            for (int i = 0; i < count; ++i) {
                const uint64_t w = depth == 0 ? 10 + splitmix(state) % 3 : (i == 0 ? 40 : 1 + splitmix(state) % 2);
                weights.push_back(w);
                total += w;
            }
            std::sort(weights.rbegin(), weights.rend());
            const uint64_t size = nodes_[static_cast<size_t>(parent)].size;
            for (const uint64_t w : weights) {
                const auto child = static_cast<int32_t>(nodes_.size());
                nodes_.push_back({size / total * w, depth + 1, {}});
                nodes_[static_cast<size_t>(parent)].children.push_back(child);
                queue.push_back(child);
            }
        }
    }

    uint64_t size(int32_t node) const override { return at(node).size; }
    int32_t childCount(int32_t node) const override { return static_cast<int32_t>(at(node).children.size()); }
    int32_t child(int32_t position, int32_t node) const override {
        return at(node).children[static_cast<size_t>(position)];
    }
    bool isContainer(int32_t node) const override { return !at(node).children.empty(); }

private:
    struct Node {
        uint64_t size;
        int depth;
        std::vector<int32_t> children;
    };
    const Node& at(int32_t node) const { return nodes_[static_cast<size_t>(node)]; }

    std::vector<Node> nodes_;
};

SunburstLayout bushyLayout() {
    const BushySource source(3);
    return SunburstLayout(0, source, SunburstLayout::standardMaxDepth, SunburstLayout::standardMinAngle,
                          RingPalette::slotCount);
}

QString label(int32_t node) {
    return QStringLiteral("Folder %1").arg(node);
}

size_t segmentCount(const SunburstLayout& layout) {
    size_t segments = 0;
    for (const auto& ring : layout.rings())
        segments += ring.size();
    return segments;
}

// A whole repaint; with `fresh`, of a layout just set, so the rings are drawn first.
void paintMap(benchmark::State& state, bool highlighted, bool fresh) {
    const qreal pixelRatio = static_cast<qreal>(state.range(0));
    const SunburstLayout layout = bushyLayout();

    SunburstView view;
    view.resize(1180, 760);
    view.setSunburstLayout(layout, label);
    if (highlighted) view.setHighlight(layout.rings()[0].front().content);
    QImage image(view.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const int rendersBefore = view.ringRenderCount();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            view.setSunburstLayout(layout, label);
            state.ResumeTiming();
        }
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["segments"] = static_cast<double>(segmentCount(layout));
    state.counters["ringRenders"] = view.ringRenderCount() - rendersBefore;
}

// What a hover change repaints: the highlight moves from one ring-1 arc to another, and the
// areas of both are painted again.
void BM_sunburstView_hoverRepaint(benchmark::State& state) {
    const qreal pixelRatio = static_cast<qreal>(state.range(0));
    const SunburstLayout layout = bushyLayout();
    SunburstView view;
    view.resize(1180, 760);
    view.setSunburstLayout(layout, label);
    const SunburstGeometry geometry = view.mapGeometry();
    const auto ring = geometry.ring(1);
    const auto areaOf = [&](const SunburstSegment& arc) {
        const auto outline = geometry.outline(arc, ring.inner, ring.outer);
        QPolygonF polygon;
        for (int i = 0; i < outline.pointCount(); ++i)
            polygon << QPointF(outline.pointAt(i).x, outline.pointAt(i).y);
        // The arc's bounds and the reach of its outline, as the view asks to be repainted.
        return polygon.boundingRect().toAlignedRect().adjusted(-4, -4, 4, 4);
    };
    const SunburstSegment& a = layout.rings()[0][10];
    const SunburstSegment& b = layout.rings()[0][11];
    const QRegion area = QRegion(areaOf(a)) + areaOf(b);
    QImage image(view.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const int rendersBefore = view.ringRenderCount();
    bool onA = false;
    for (auto _ : state) {
        onA = !onA;
        view.setHighlight(onA ? a.content : b.content);
        view.render(&image, area.boundingRect().topLeft(), area, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = area.boundingRect().width() * area.boundingRect().height() * pixelRatio * pixelRatio;
    state.counters["ringRenders"] = view.ringRenderCount() - rendersBefore;
}
BENCHMARK(BM_sunburstView_hoverRepaint)->Arg(1)->Arg(2)->ArgName("pixelRatio")->Unit(benchmark::kMillisecond);

void BM_sunburstView_firstPaint(benchmark::State& state) {
    paintMap(state, false, true);
}
BENCHMARK(BM_sunburstView_firstPaint)->Arg(1)->Arg(2)->ArgName("pixelRatio")->Unit(benchmark::kMillisecond);

void BM_sunburstView_paint(benchmark::State& state) {
    paintMap(state, false, false);
}
BENCHMARK(BM_sunburstView_paint)->Arg(1)->Arg(2)->ArgName("pixelRatio")->Unit(benchmark::kMillisecond);

void BM_sunburstView_paintHighlighted(benchmark::State& state) {
    paintMap(state, true, false);
}
BENCHMARK(BM_sunburstView_paintHighlighted)->Arg(1)->Arg(2)->ArgName("pixelRatio")->Unit(benchmark::kMillisecond);

// The calling thread's CPU time: on a shared machine a frame's wall time also holds the time
// other programs had the processor.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A focus change: a new layout, then the 17 frames of 0.28 s at 60 Hz, each the map scaled up
// from 94% and faded in over the old one leaving, paced as the display asks for them (a frame
// every 16.7 ms). The first frame starts the rings' drawing on the view's worker, which makes
// a sketch first; the frames show it once it is there, and the last one, at rest, the full
// drawing. What counts is the main thread's time
// per frame, the worst one above all: every frame within 16.7 ms is 60 frames per second. The time shown is the frames'
// total, without the pauses between them; the CPU counters are the main thread's own (the worker's drawing runs beside
// it).
void BM_sunburstView_focusTransition(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const qreal pixelRatio = static_cast<qreal>(state.range(0));
    constexpr int frames = 17;
    constexpr auto period = std::chrono::microseconds(16667);
    const SunburstLayout layout = bushyLayout();
    SunburstView view;
    view.resize(1180, 760);
    QImage image(view.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);

    double worst = 0;
    double total = 0;
    double worstCpu = 0;
    double totalCpu = 0;
    int64_t shown = 0;
    for (auto _ : state) {
        view.setSunburstLayout(layout, label);
        double spent = 0;
        Clock::time_point due = Clock::now();
        for (int f = 1; f <= frames; ++f) {
            std::this_thread::sleep_until(due);
            due += period;
            const double t = static_cast<double>(f) / frames;
            const double eased = 1 - (1 - t) * (1 - t) * (1 - t); // out-cubic
            const Clock::time_point start = Clock::now();
            const double cpuStart = threadCpuSeconds();
            view.setPresentationScale(0.94 + 0.06 * eased);
            view.setPresentationOpacity(eased);
            view.setLeaving(1 - 0.06 * eased, 1 - eased);
            image.fill(Qt::transparent);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            benchmark::DoNotOptimize(image.constBits());
            const double frame = std::chrono::duration<double>(Clock::now() - start).count();
            worst = std::max(worst, frame);
            const double cpu = threadCpuSeconds() - cpuStart;
            worstCpu = std::max(worstCpu, cpu);
            totalCpu += cpu;
            spent += frame;
        }
        state.SetIterationTime(spent);
        total += spent;
        shown += frames;
    }
    state.counters["segments"] = static_cast<double>(segmentCount(layout));
    state.counters["worstFrameMs"] = worst * 1000;
    state.counters["meanFrameMs"] = total * 1000 / static_cast<double>(shown);
    state.counters["framesPerSecond"] = static_cast<double>(shown) / total;
    state.counters["worstFrameCpuMs"] = worstCpu * 1000;
    state.counters["meanFrameCpuMs"] = totalCpu * 1000 / static_cast<double>(shown);
}
BENCHMARK(BM_sunburstView_focusTransition)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("pixelRatio")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace hollowmere

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
