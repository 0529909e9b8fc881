#include "report_fixture.h"
#include "run_task.h"

#include "model/pause.h"
#include "model/tree_changes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace hollowmere {
namespace {

using namespace std::chrono_literals;

// One unit: notes its start, waits, notes its end; throws when asked to.
QCoro::Task<> unit(std::string* log, std::string name, std::chrono::milliseconds wait, bool fails) {
    *log += name + "(";
    QCoro::Task<> waiting = pause(wait, {});
    co_await waiting;
    *log += ")";
    if (fails) throw std::runtime_error("unit failed");
}

TEST(TreeChanges, UnitsRunOneAfterAnotherInCallOrder) {
    TreeChanges changes;
    std::string log;
    // The first unit waits longest and the second throws: neither changes the order.
    QCoro::Task<> first = changes.run([&log] { return unit(&log, "1", 60ms, false); });
    QCoro::Task<> second = changes.run([&log] { return unit(&log, "2", 1ms, true); });
    QCoro::Task<> third = changes.run([&log] { return unit(&log, "3", 1ms, false); });
    EXPECT_TRUE(changes.isBusy());
    test::runTask(std::move(third));
    EXPECT_EQ(log, "1()2()3()");
    EXPECT_FALSE(changes.isBusy());
    test::runTask(std::move(first));
    test::runTask(std::move(second));
}

TEST(TreeChanges, AUnitRunsOnWhenItsCallerIsDropped) {
    TreeChanges changes;
    std::string log;
    {
        QCoro::Task<> dropped = changes.run([&log] { return unit(&log, "a", 20ms, false); });
    }
    test::runTask(changes.run([&log] { return unit(&log, "b", 1ms, false); }));
    EXPECT_EQ(log, "a()b()");
}

} // namespace
} // namespace hollowmere
