// The compiler fault behind the rule in helper_client.h: no aggregate is initialised inside a
// co_await expression.
#include <gtest/gtest.h>

#include <coroutine>

namespace hollowmere {
namespace {

// These totals are shared by every Counted made from them. Equal totals mean each construction was
// matched by exactly one destruction.
struct Lifetimes {
    int made = 0;
    int destroyed = 0;
};

struct Counted {
    explicit Counted(Lifetimes& lifetimes)
        : lifetimes_(&lifetimes) {
        ++lifetimes_->made;
    }
    // A copy counts as made too, so a copy the compiler adds is balanced by its own destruction
    // and never shows up as an extra destroy.
    Counted(const Counted& other)
        : lifetimes_(other.lifetimes_) {
        ++lifetimes_->made;
    }
    // Assignment copies the pointer and counts nothing, since no object comes into being.
    Counted& operator=(const Counted&) = default;
    ~Counted() { ++lifetimes_->destroyed; }
    Lifetimes* lifetimes_;
};

// An aggregate awaitable that suspends until the test resumes it.
struct Suspend {
    Counted counted;
    std::coroutine_handle<>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) const noexcept { *waiting = caller; }
    void await_resume() const noexcept {}
};

// What a call hands to the awaitable it makes, as a request is handed to HelperClient::ask.
struct Request {
    Counted counted;
};

// Unlike Suspend, Pause holds nothing counted, so in the ask cases only the Request argument is
// measured.
struct Pause {
    std::coroutine_handle<>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) const noexcept { *waiting = caller; }
    void await_resume() const noexcept {}
};

Pause ask(Request, std::coroutine_handle<>* waiting) {
    return Pause{waiting};
}

struct Coroutine {
    struct promise_type {
        Coroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // The frame stays after the body ends, so run must destroy it, and the counts are read
        // only once that is done.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

// The aggregate awaitable is built as a temporary inside the co_await expression.
Coroutine awaitBraced(Lifetimes* lifetimes, std::coroutine_handle<>* waiting) {
    co_await Suspend{Counted(*lifetimes), waiting};
}

// This is the same awaitable as a named local, living in the frame until the body ends.
Coroutine awaitNamed(Lifetimes* lifetimes, std::coroutine_handle<>* waiting) {
    Suspend suspend{Counted(*lifetimes), waiting};
    co_await suspend;
}

Coroutine askBraced(Lifetimes* lifetimes, std::coroutine_handle<>* waiting) {
    co_await ask(Request{Counted(*lifetimes)}, waiting);
}

Coroutine askNamed(Lifetimes* lifetimes, std::coroutine_handle<>* waiting) {
    const Request request{Counted(*lifetimes)};
    co_await ask(request, waiting);
}

// Starts the body, which stops at its co_await and stores its handle in waiting, then resumes it
// to the end and destroys the frame. Calling resume relies on the body having suspended and set
// waiting.
Lifetimes run(Coroutine (*body)(Lifetimes*, std::coroutine_handle<>*)) {
    Lifetimes lifetimes;
    std::coroutine_handle<> waiting;
    const Coroutine coroutine = body(&lifetimes, &waiting);
    waiting.resume();
    coroutine.handle.destroy();
    return lifetimes;
}

TEST(CoroutineCompiler, DestroysAnAggregateMadeInsideACoAwaitTwice) {
    const struct Case {
        const char* what;
        Coroutine (*braced)(Lifetimes*, std::coroutine_handle<>*);
        Coroutine (*named)(Lifetimes*, std::coroutine_handle<>*);
    } cases[] = {
        {"the awaitable itself", awaitBraced, awaitNamed},
        {"an argument of the call that makes the awaitable", askBraced, askNamed},
    };
    for (const Case& c : cases) {
        const Lifetimes braced = run(c.braced);
        EXPECT_EQ(braced.made, 1) << c.what;
#if defined(__GNUC__) && !defined(__clang__)
        // On gcc the object built inside co_await is destroyed twice for one construction. The
        // message tells the reader that helper_client.h's rule can be dropped once this stops
        // holding.
        EXPECT_EQ(braced.destroyed, 2) << c.what << ": this gcc destroys it once, the rule in helper_client.h can go";
#else
        EXPECT_EQ(braced.destroyed, 1) << c.what;
#endif
        const Lifetimes named = run(c.named);
        // Named objects need only balance, so copies are allowed as long as each is destroyed
        // once.
        EXPECT_EQ(named.made, named.destroyed) << c.what;
    }
}

} // namespace
} // namespace hollowmere
