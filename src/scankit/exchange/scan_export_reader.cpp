#include "scankit/exchange/scan_export.h"

#include "scankit/base/cancellation.h"
#include "scankit/base/unique_fd.h"
#include "scankit/scan/hard_link_set.h"
#include "scankit/tree/package_rule.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace hollowmere::ScanExport {

namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using Node = FileTree::Node;

constexpr uint64_t progressStep = 1 << 20;

// 81234 -> "81,234": offsets in messages are read by people.
std::string grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    for (size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, 1, ',');
    return digits;
}

// The fields of one item that the tree keeps; the rest are read and dropped.
struct Item {
    uint64_t dsize = 0;
    std::optional<uint64_t> dev;
    uint64_t ino = 0;
    bool hasIno = false;
    uint64_t nlink = 0;
    bool hlnkc = false;
    bool readError = false;
    bool notreg = false;
    bool otherVolume = false; // excluded as another file system
    bool hasName = false;
    size_t nameStart = 0; // in the tree's name bytes
    size_t nameLength = 0;
};

// The tree's arrays fill from their start: in huge pages they take one fault every 2 MiB
// instead of one a page, which saves about a sixth of a large open. Untouched parts of the
// reservations stay unbacked.
void preferHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t huge = uintptr_t{1} << 21;
    const auto start = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// One open folder: its children wait in `pending` from `firstPending` on until the folder's
// closing bracket commits them as one run. Names go straight to the tree's name bytes, whose
// order nothing relies on.
struct Frame {
    size_t firstPending;
    size_t self; // the folder's own pending entry; SIZE_MAX for the root
    uint64_t device;
};

// Children are committed when their folder closes, so a folder's run is complete and contiguous
// although its descendants come in between in the file. Commit order puts children before their
// parent; reversing the node array at the end gives parents smaller indexes, as a tree needs.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes, const Progress& progress)
        : begin_(bytes.data())
        , p_(bytes.data())
        , end_(bytes.data() + bytes.size())
        , progress_(progress)
        , nextReport_(progressStep) {
        // Untouched reservations cost address space only: an item takes at least 24 bytes of
        // the file and a name no more bytes than it has there.
        nodes_.reserve(std::min<size_t>(bytes.size() / 24 + 1, FileTree::maxNodes));
        names_.reserve(std::min<size_t>(bytes.size(), FileTree::maxNameBytes));
        preferHugePages(nodes_.data(), nodes_.capacity() * sizeof(Node));
        preferHugePages(names_.data(), names_.capacity());
    }

    Opened run() {
        Origin origin = header();
        expectByte('[', "expected '[' (the scanned folder)");
        const uint8_t* rootStart = p_;
        Item root = item();
        if (!root.hasName) fail("expected a \"name\" in the item", rootStart);
        const std::string rootPath = rootPathFrom(root);
        stack_.push_back(Frame{0, SIZE_MAX, root.dev.value_or(0)});
        walk();
        commitRoot(root);
        skipSpace();
        expectByte(']', "expected ']' after the scanned folder");
        skipSpace();
        if (p_ != end_) fail("expected the end of the file", p_);

        FileTree tree(rootPath, takeNodes(), std::move(names_));
        tree.finish();
        if (origin.date) tree.setScannedAt(*origin.date);
        return Opened{std::move(tree), std::move(origin)};
    }

private:
    // ---- the tokens

    [[noreturn]] void fail(std::string_view what, const uint8_t* at) const {
        const auto offset = static_cast<uint64_t>(at - begin_);
        if (at >= end_) {
            throw Error("the file ends at byte " + grouped(offset) + " before the scan does (" + std::string(what) +
                            ")",
                        offset);
        }
        throw Error(std::string(what) + " at byte " + grouped(offset), offset);
    }

    void skipSpace() {
        // Every byte of JSON's white space is at most ' ': one test ends the run at any other.
        while (p_ != end_ && *p_ <= ' ' && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // The next byte after white space; the end of the file fails with `what`. The tools write
    // no space between most tokens, so the byte at hand is tried before any space is skipped.
    uint8_t peek(std::string_view what) {
        if (p_ != end_ && *p_ > ' ') return *p_;
        skipSpace();
        if (p_ == end_) fail(what, p_);
        return *p_;
    }

    void expectByte(uint8_t byte, std::string_view what) {
        if (p_ != end_ && *p_ == byte) {
            ++p_;
            return;
        }
        if (peek(what) != byte) fail(what, p_);
        ++p_;
    }

    static int hexDigit(uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    unsigned hex4() {
        if (end_ - p_ < 4) fail("expected four hex digits after \\u", end_);
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p_[i]);
            if (d < 0) fail("expected four hex digits after \\u", p_ + i);
            value = value << 4 | static_cast<unsigned>(d);
        }
        p_ += 4;
        return value;
    }

    template <typename Out> static void appendUtf8(Out& out, unsigned c) {
        auto put = [&out](unsigned b) { out.push_back(static_cast<typename Out::value_type>(b)); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }

    // A string's bytes after its opening quote, escapes decoded; bytes that are not UTF-8 are
    // kept as they are, since the tools write names as the file system has them.
    template <typename Out> void stringBody(Out& out) {
        for (;;) {
            const uint8_t* run = p_;
            p_ = plainEnd(p_);
            out.insert(out.end(), run, p_);
            if (p_ == end_) fail("expected '\"' to close a string", p_);
            if (*p_++ == '"') return;
            if (p_ == end_) fail("expected an escape after '\\'", p_);
            const uint8_t e = *p_++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(static_cast<typename Out::value_type>(e));
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned c = hex4();
                // A surrogate pair is one character; a lone half is kept as its three bytes.
                if (c >= 0xD800 && c < 0xDC00 && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                    const uint8_t* back = p_;
                    p_ += 2;
                    const unsigned low = hex4();
                    if (low >= 0xDC00 && low < 0xE000)
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    else
                        p_ = back;
                }
                appendUtf8(out, c);
                break;
            }
            default:
                fail("expected an escape after '\\'", p_ - 1);
            }
        }
    }

    // The bytes of `word` equal to `byte` have their high bit set in the result; a false match
    // can only stand above a true one, so the lowest set bit is exact.
    static uint64_t bytesEqual(uint64_t word, uint8_t byte) {
        constexpr uint64_t ones = 0x0101010101010101;
        const uint64_t x = word ^ (ones * byte);
        return (x - ones) & ~x & (ones << 7);
    }

    // The first `a` or `b` in [p, end), or `end`. Strings here are names a few words long, so
    // they are searched a word at a time, without a call per string.
    static const uint8_t* findEither(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
        if constexpr (std::endian::native == std::endian::little) {
            while (end - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if (const uint64_t hits = bytesEqual(word, a) | bytesEqual(word, b))
                    return p + std::countr_zero(hits) / 8;
                p += 8;
            }
        }
        while (p != end && *p != a && *p != b)
            ++p;
        return p;
    }

    // Where a string's plain run from `p` ends: its closing quote or an escape.
    const uint8_t* plainEnd(const uint8_t* p) const { return findEither(p, end_, '"', '\\'); }

    // A key: only short ones are known, so longer ones are kept cut short (and match nothing).
    struct Key {
        char bytes[16];
        size_t size = 0;
        bool tooLong = false;
        void push_back(char c) {
            if (size < sizeof bytes)
                bytes[size++] = c;
            else
                tooLong = true;
        }
        using value_type = char;
        char* end() { return bytes + size; }
        void insert(char*, const uint8_t* from, const uint8_t* to) {
            for (; from != to; ++from)
                push_back(static_cast<char>(*from));
        }
        bool is(std::string_view word) const { return !tooLong && std::string_view(bytes, size) == word; }
    };

    static bool isDigit(uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; }

    uint64_t number(std::string_view field) {
        if (p_ != end_ && !isDigit(*p_)) skipSpace();
        const uint8_t* const start = p_;
        const uint8_t* q = p_; // a local cursor stays in a register through the digits
        uint64_t value = 0;
        // Nineteen digits cannot overflow; only a longer number is checked digit by digit.
        const uint8_t* const unchecked = q + std::min<ptrdiff_t>(end_ - q, 19);
        while (q != unchecked && isDigit(*q))
            value = value * 10 + static_cast<unsigned>(*q++ - '0');
        if (q == unchecked) {
            for (; q != end_ && isDigit(*q); ++q) {
                if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, *q - '0', &value))
                    fail("expected a number below 2^64 for \"" + std::string(field) + "\"", start);
            }
        }
        p_ = q;
        if (q == start || (q != end_ && (*q == '.' || *q == 'e' || *q == 'E' || *q == '-')))
            fail("expected a whole number for \"" + std::string(field) + "\"", start);
        return value;
    }

    bool boolean(std::string_view field) {
        skipSpace();
        // A keyword cut short by the end of the file is a file cut short.
        for (const std::string_view word : {"true", "false", "null"}) {
            const auto left = static_cast<size_t>(end_ - p_);
            if (left < word.size() && std::string_view(reinterpret_cast<const char*>(p_), left) == word.substr(0, left))
                fail("expected true or false for \"" + std::string(field) + "\"", end_);
        }
        if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
            p_ += 4;
            return true;
        }
        if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
            p_ += 5;
            return false;
        }
        if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
            p_ += 4;
            return false;
        }
        fail("expected true or false for \"" + std::string(field) + "\"", p_);
    }

    static bool isScalarByte(uint8_t c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
               c == '.';
    }

    // Skips any JSON value without recursion: the open brackets wait on a reused stack. Inside
    // a skipped object ':' is taken like ',', which is all that skipping needs.
    void skipValue() {
        skipBrackets_.clear();
        for (;;) {
            const uint8_t c = peek("expected a value");
            if (c == '"') {
                ++p_;
                skipped_.clear();
                stringBody(skipped_);
            } else if (c == '{' || c == '[') {
                ++p_;
                const uint8_t close = c == '{' ? '}' : ']';
                if (peek("expected a value") != close) {
                    skipBrackets_.push_back(close);
                    continue;
                }
                ++p_;
            } else if (isScalarByte(c)) {
                while (p_ != end_ && isScalarByte(*p_))
                    ++p_;
            } else {
                fail("expected a value", p_);
            }
            for (;;) {
                if (skipBrackets_.empty()) return;
                const uint8_t next = peek("expected ',' or a closing bracket");
                ++p_;
                if (next == ',' || next == ':') break;
                if (next != skipBrackets_.back()) fail("expected ',' or a closing bracket", p_ - 1);
                skipBrackets_.pop_back();
            }
        }
    }

    // ---- the structure

    Origin header() {
        expectByte('[', "expected '[' at the start of a scan export");
        const uint8_t* at = (skipSpace(), p_);
        const uint64_t major = number("major version");
        if (major != 1) fail("expected format version 1, not " + std::to_string(major), at);
        expectByte(',', "expected ',' after the major version");
        (void)number("minor version"); // later minor versions only add fields
        expectByte(',', "expected ',' after the minor version");
        expectByte('{', "expected '{' (the metadata)");
        Origin origin;
        if (peek("expected '}' after the metadata") == '}') {
            ++p_;
        } else {
            for (;;) {
                const std::string_view key = keyThenColon();
                if (key == "progname" || key == "progver") {
                    std::string& text = key == "progname" ? origin.program : origin.version;
                    expectByte('"', "expected a string for \"" + std::string(key) + "\"");
                    text.clear();
                    stringBody(text);
                } else if (key == "timestamp") {
                    const uint64_t seconds = number("timestamp");
                    if (seconds < (uint64_t{1} << 40)) origin.date = Date(std::chrono::seconds(seconds));
                } else {
                    skipValue();
                }
                if (!nextMember("expected ',' or '}' in the metadata")) break;
            }
        }
        expectByte(',', "expected ',' after the metadata");
        return origin;
    }

    // A member's key and its colon. A plain key is read where it stands in the file; one with
    // escapes is decoded into `key_`, and one too long for any known key matches none.
    std::string_view keyThenColon() {
        expectByte('"', "expected '\"' to start a name");
        std::string_view key;
        const uint8_t* stop = plainEnd(p_);
        if (stop != end_ && *stop == '"') {
            key = {reinterpret_cast<const char*>(p_), static_cast<size_t>(stop - p_)};
            p_ = stop + 1;
        } else {
            key_ = Key{};
            stringBody(key_);
            if (!key_.tooLong) key = {key_.bytes, key_.size};
        }
        expectByte(':', "expected ':' after a name");
        return key;
    }

    // The item's fields the tree keeps, told apart by length first.
    enum class Field : uint8_t { other, name, asize, dsize, dev, ino, nlink, hlnkc, readError, notreg, excluded };
    static Field field(std::string_view key) {
        switch (key.size()) {
        case 3:
            return key == "dev" ? Field::dev : key == "ino" ? Field::ino : Field::other;
        case 4:
            return key == "name" ? Field::name : Field::other;
        case 5:
            return key == "dsize"   ? Field::dsize
                   : key == "asize" ? Field::asize
                   : key == "nlink" ? Field::nlink
                   : key == "hlnkc" ? Field::hlnkc
                                    : Field::other;
        case 6:
            return key == "notreg" ? Field::notreg : Field::other;
        case 8:
            return key == "excluded" ? Field::excluded : Field::other;
        case 10:
            return key == "read_error" ? Field::readError : Field::other;
        default:
            return Field::other;
        }
    }

    // After a member: true on ',', false on '}'.
    bool nextMember(std::string_view what) {
        const uint8_t c = peek(what);
        ++p_;
        if (c == ',') return true;
        if (c == '}') return false;
        fail(what, p_ - 1);
    }

    // One item's object, its name appended to the pending names.
    Item item() {
        const uint8_t* start = p_;
        expectByte('{', "expected '{' (an item)");
        Item it;
        it.nameStart = names_.size();
        if (peek("expected '}' after an item") == '}') {
            ++p_;
            fail("expected a \"name\" in the item", start);
        }
        for (;;) {
            switch (field(keyThenColon())) {
            case Field::name: {
                expectByte('"', "expected a string for \"name\"");
                const uint8_t* nameAt = p_ - 1;
                names_.resize(it.nameStart);
                stringBody(names_);
                it.hasName = true;
                it.nameLength = names_.size() - it.nameStart;
                if (it.nameLength == 0) fail("expected a name that is not empty", nameAt);
                nameAt_ = nameAt;
                break;
            }
            case Field::dsize:
                it.dsize = number("dsize");
                break;
            case Field::asize:
                (void)number("asize"); // the tree counts allocated bytes only
                break;
            case Field::dev:
                it.dev = number("dev");
                break;
            case Field::ino:
                it.ino = number("ino");
                it.hasIno = true;
                break;
            case Field::nlink:
                it.nlink = number("nlink");
                break;
            case Field::hlnkc:
                it.hlnkc = boolean("hlnkc");
                break;
            case Field::readError:
                it.readError = boolean("read_error");
                break;
            case Field::notreg:
                it.notreg = boolean("notreg");
                break;
            case Field::excluded: {
                expectByte('"', "expected a string for \"excluded\"");
                Key reason;
                stringBody(reason);
                // "othfs" is what the tools write, "otherfs" what their documentation says.
                it.otherVolume =
                    reason.is("otherfs") || reason.is("othfs") || reason.is("kernfs") || reason.is("frmlnk");
                break;
            }
            case Field::other:
                skipValue();
                break;
            }
            if (!nextMember("expected ',' or '}' after a field of an item")) break;
        }
        if (!it.hasName) fail("expected a \"name\" in the item", start);
        return it;
    }

    // The items of every folder, to the root's closing bracket.
    void walk() {
        while (!stack_.empty()) {
            if (p_ - begin_ >= static_cast<ptrdiff_t>(nextReport_)) report();
            const uint8_t c = peek("expected ',' or ']' after an item");
            ++p_;
            if (c == ']') {
                closeFolder();
                continue;
            }
            if (c != ',') fail("expected ',' or ']' after an item", p_ - 1);
            const uint8_t next = peek("expected an item ('{' or '[')");
            if (next == '{') {
                addFile(item());
            } else if (next == '[') {
                ++p_;
                openFolder(item());
            } else {
                fail("expected an item ('{' or '[')", p_);
            }
        }
    }

    void report() {
        nextReport_ += progressStep;
        if (progress_ && !progress_(static_cast<uint64_t>(p_ - begin_), static_cast<uint64_t>(end_ - begin_)))
            throw CancellationError();
    }

    // A name becomes a path component: no "/" and no NUL byte, as in every file system here.
    void checkComponent(const Item& it) const {
        const auto* name = names_.data() + it.nameStart;
        if (findEither(name, name + it.nameLength, '/', 0) != name + it.nameLength)
            fail("expected a name without '/' or NUL", nameAt_);
        const std::string_view text(reinterpret_cast<const char*>(name), it.nameLength);
        if (text == "." || text == "..") fail("expected a name other than '.' or '..'", nameAt_);
    }

    void push(const Item& it, Kind kind, Flags flags, uint64_t size) {
        checkComponent(it);
        const size_t length = std::min(it.nameLength, FileTree::maxNameLength);
        names_.resize(it.nameStart + length);
        if (names_.size() > FileTree::maxNameBytes) fail("expected fewer name bytes than a tree can hold", p_);
        pending_.push_back(Node{size, static_cast<uint32_t>(it.nameStart), -1, 0, 0, 0, static_cast<uint16_t>(length),
                                static_cast<uint8_t>(kind), static_cast<uint8_t>(flags)});
    }

    // Classified as the directory reader does for a file, a link or another item.
    void addFile(const Item& it) {
        Flags flags = Flags::none;
        uint64_t size = it.dsize;
        Kind kind = it.notreg ? Kind::other : Kind::file;
        if (it.readError) {
            kind = Kind::other;
            size = 0;
        } else if (it.otherVolume) {
            kind = Kind::folder;
            flags = Flags::mountPoint;
            size = 0;
        } else if (kind == Kind::file && (it.hlnkc || it.nlink > 1) && it.hasIno) {
            flags = Flags::otherNames;
            if (!hardLinks_.insert(it.dev.value_or(stack_.back().device), it.ino)) {
                flags |= Flags::hardLink;
                size = 0;
            }
        }
        push(it, kind, flags, size);
    }

    void openFolder(const Item& it) {
        const std::string_view name(reinterpret_cast<const char*>(names_.data() + it.nameStart), it.nameLength);
        const Kind kind = PackageRule::matches(name.substr(0, FileTree::maxNameLength)) ? Kind::package : Kind::folder;
        Flags flags = Flags::none;
        if (it.otherVolume) flags |= Flags::mountPoint;
        if (it.readError) flags |= Flags::restricted;
        push(it, kind, flags, 0);
        stack_.push_back(Frame{pending_.size(), pending_.size() - 1, it.dev.value_or(stack_.back().device)});
    }

    // Appends the folder's children as one run, last first (the final reversal restores the
    // order of the file), and tells each child folder's own run who its parent is.
    void closeFolder() {
        const Frame frame = stack_.back();
        stack_.pop_back();
        const size_t n = pending_.size() - frame.firstPending;
        const size_t first = nodes_.size();
        if (n > 0) {
            if (first + n + stack_.size() + 1 > FileTree::maxNodes)
                fail("expected fewer items than a tree can hold", p_);
            for (size_t k = pending_.size(); k-- > frame.firstPending;)
                commit(pending_[k]);
        }
        pending_.resize(frame.firstPending);
        if (frame.self != SIZE_MAX) {
            Node& self = pending_[frame.self];
            self.firstChild = static_cast<int32_t>(first);
            self.childCount = static_cast<int32_t>(n);
        } else {
            rootRun_ = {first, n};
        }
    }

    void commit(const Node& entry) {
        const auto index = static_cast<int32_t>(nodes_.size());
        for (int32_t c = entry.firstChild; c < entry.firstChild + entry.childCount; ++c)
            nodes_[static_cast<size_t>(c)].parent = index;
        nodes_.push_back(entry);
    }

    void commitRoot(const Item& root) {
        const auto index = static_cast<int32_t>(nodes_.size());
        for (size_t c = rootRun_.first; c < rootRun_.first + rootRun_.count; ++c)
            nodes_[c].parent = index;
        const std::string_view name = rootName_;
        Node node{0,
                  static_cast<uint32_t>(names_.size()),
                  -1,
                  static_cast<int32_t>(rootRun_.first),
                  static_cast<int32_t>(rootRun_.count),
                  0,
                  static_cast<uint16_t>(name.size()),
                  static_cast<uint8_t>(Kind::folder),
                  static_cast<uint8_t>(root.readError ? Flags::restricted : Flags::none)};
        names_.insert(names_.end(), name.begin(), name.end());
        nodes_.push_back(node);
    }

    // The root's name is the scanned folder's path; its display name is the last component.
    std::string rootPathFrom(const Item& root) {
        std::string path(reinterpret_cast<const char*>(names_.data() + root.nameStart), root.nameLength);
        names_.resize(root.nameStart);
        if (path.find('\0') != std::string::npos) fail("expected a path without NUL", nameAt_);
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.rfind('/');
        rootName_ = path.size() > 1 && slash != std::string::npos ? path.substr(slash + 1) : path;
        if (rootName_.size() > FileTree::maxNameLength) rootName_.resize(FileTree::maxNameLength);
        return path;
    }

    // Reverses the commit order: index i becomes count - 1 - i, a run [f, f + n) becomes
    // [count - f - n, count - f), and its children stand again in the order of the file.
    std::vector<Node> takeNodes() {
        const auto count = static_cast<int32_t>(nodes_.size());
        const auto renumber = [count](Node& node) {
            if (node.parent >= 0) node.parent = count - 1 - node.parent;
            node.firstChild = node.childCount > 0 ? count - node.firstChild - node.childCount : 0;
        };
        // One pass: each pair is swapped and renumbered while it is in the cache.
        size_t i = 0;
        for (size_t j = nodes_.size(); j-- > i; ++i) {
            if (i != j) {
                std::swap(nodes_[i], nodes_[j]);
                renumber(nodes_[j]);
            }
            renumber(nodes_[i]);
        }
        return std::move(nodes_);
    }

    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    const Progress& progress_;
    uint64_t nextReport_;
    const uint8_t* nameAt_ = nullptr; // the last name read, for messages about it

    std::vector<Node> nodes_;
    std::vector<uint8_t> names_;
    std::vector<Node> pending_;
    std::vector<Frame> stack_;
    struct {
        size_t first = 0;
        size_t count = 0;
    } rootRun_;
    std::string rootName_;
    HardLinkSet hardLinks_;
    Key key_; // a key with escapes, decoded
    std::vector<uint8_t> skipBrackets_;
    std::string skipped_;
};

// A read-only mapping of a whole file, unmapped when released.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (!fd) throw std::system_error(errno, std::generic_category(), "couldn't open " + path);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            throw std::system_error(errno, std::generic_category(), "couldn't read " + path);
        if (!S_ISREG(st.st_mode)) throw std::system_error(EINVAL, std::generic_category(), path + " is not a file");
        size_ = static_cast<size_t>(st.st_size);
        if (size_ == 0) return;
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (data == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "couldn't read " + path);
        data_ = static_cast<const uint8_t*>(data);
        ::madvise(data, size_, MADV_SEQUENTIAL);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    }

    std::span<const uint8_t> bytes() const { return {data_, size_}; }

    // Lets go of the pages before `offset`: the read goes forward only, so the file need not
    // stay in the process's memory beside the tree it becomes.
    void release(uint64_t offset) {
        const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        const uint64_t end = offset / page * page;
        if (end > released_) {
            ::madvise(const_cast<uint8_t*>(data_) + released_, end - released_, MADV_DONTNEED);
            released_ = end;
        }
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t released_ = 0;
};

} // namespace

Opened read(std::span<const uint8_t> bytes, const Progress& progress) {
    return Parser(bytes, progress).run();
}

Opened readFile(const std::string& path, const Progress& progress) {
    MappedFile file(path);
    const Progress releasing = [&file, &progress](uint64_t done, uint64_t total) {
        file.release(done);
        return !progress || progress(done, total);
    };
    return read(file.bytes(), releasing);
}

} // namespace hollowmere::ScanExport
