/*
 * Encodes and decodes the typed fields of a frame body. Each field is a one-byte type tag followed
 * by nothing (absent), one byte (boolean), a fixed-size number written by LittleEndian, or a
 * 32-bit little-endian length and that many bytes. FieldWriter appends to its buffer. FieldReader
 * walks a span with a position and a field counter, and a wrong tag, an overrun or a bad boolean
 * throws FrameError naming the field. A reader must call the accessors in the order the writer
 * used, then call finish() to reject trailing bytes.
 */
#include "frame_fields.h"

#include "little_endian.h"

#include <limits>

namespace hollowmere {

namespace {

// Names a raw tag for error texts; a byte that is no FieldType gives "unknown type".
const char* typeName(uint8_t raw) {
    switch (static_cast<FieldType>(raw)) {
    case FieldType::absent:
        return "absent";
    case FieldType::string:
        return "string";
    case FieldType::bytes:
        return "bytes";
    case FieldType::boolean:
        return "boolean";
    case FieldType::int32:
        return "int32";
    case FieldType::uint64:
        return "uint64";
    case FieldType::int64:
        return "int64";
    case FieldType::float64:
        return "float64";
    }
    return "unknown type";
}

} // namespace

void FieldWriter::lengthAndBytes(const void* data, size_t size) {
    // The length prefix is 32 bits, so a longer field cannot be framed and is refused before the
    // buffer grows.
    if (size > std::numeric_limits<uint32_t>::max()) throw FrameError("a field of " + std::to_string(size) + " bytes");
    const size_t at = out_.size();
    // Grows once for prefix and payload; the copy is skipped for empty data, whose pointer may be
    // null.
    out_.resize(at + 4 + size);
    LittleEndian::put<uint32_t>(out_.data() + at, static_cast<uint32_t>(size));
    if (size > 0) std::memcpy(out_.data() + at + 4, data, size);
}

template <class T> void FieldWriter::number(FieldType type, T value) {
    tag(type);
    const size_t at = out_.size();
    out_.resize(at + sizeof value);
    LittleEndian::put<T>(out_.data() + at, value);
}

void FieldWriter::string(std::string_view value) {
    tag(FieldType::string);
    lengthAndBytes(value.data(), value.size());
}

void FieldWriter::optionalString(const std::optional<std::string>& value) {
    if (value) {
        string(*value);
    } else {
        tag(FieldType::absent);
    }
}

void FieldWriter::optionalBytes(const std::optional<std::vector<uint8_t>>& value) {
    if (value) {
        tag(FieldType::bytes);
        lengthAndBytes(value->data(), value->size());
    } else {
        tag(FieldType::absent);
    }
}

void FieldWriter::boolean(bool value) {
    tag(FieldType::boolean);
    out_.push_back(value ? 1 : 0);
}

void FieldWriter::int32(int32_t value) {
    number(FieldType::int32, value);
}
void FieldWriter::uint64(uint64_t value) {
    number(FieldType::uint64, value);
}
void FieldWriter::int64(int64_t value) {
    number(FieldType::int64, value);
}
void FieldWriter::float64(double value) {
    number(FieldType::float64, value);
}

std::span<const uint8_t> FieldReader::take(size_t count) {
    // Compares against what remains instead of adding to position_, so a huge count cannot
    // overflow; position_ never passes the end.
    if (count > fields_.size() - position_) {
        throw FrameError("field " + std::to_string(index_) + " runs past the frame");
    }
    const std::span<const uint8_t> taken = fields_.subspan(position_, count);
    position_ += count;
    return taken;
}

bool FieldReader::tag(FieldType type, bool absentAllowed) {
    ++index_;
    if (position_ >= fields_.size()) throw FrameError("field " + std::to_string(index_) + " is missing");
    const uint8_t raw = fields_[position_++];
    // True for a matching tag, false only for an allowed absent; the field is counted even when it
    // then throws, so the error names it.
    if (raw == static_cast<uint8_t>(type)) return true;
    if (absentAllowed && raw == static_cast<uint8_t>(FieldType::absent)) return false;
    throw FrameError("field " + std::to_string(index_) + " is " + typeName(raw) + ", not " +
                     typeName(static_cast<uint8_t>(type)));
}

std::span<const uint8_t> FieldReader::lengthAndBytes() {
    // A corrupt length larger than what remains fails in take rather than reading past the frame.
    const uint32_t length = LittleEndian::get<uint32_t>(take(4).data());
    return take(length);
}

template <class T> T FieldReader::number(FieldType type) {
    tag(type, false);
    return LittleEndian::get<T>(take(sizeof(T)).data());
}

std::string FieldReader::string() {
    tag(FieldType::string, false);
    const std::span<const uint8_t> bytes = lengthAndBytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> FieldReader::optionalString() {
    if (!tag(FieldType::string, true)) return std::nullopt;
    const std::span<const uint8_t> bytes = lengthAndBytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::vector<uint8_t>> FieldReader::optionalBytes() {
    if (!tag(FieldType::bytes, true)) return std::nullopt;
    const std::span<const uint8_t> bytes = lengthAndBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool FieldReader::boolean() {
    tag(FieldType::boolean, false);
    const uint8_t value = take(1)[0];
    // Only 0 and 1 are booleans; a byte of 2 throws "field N is a boolean of 2".
    if (value > 1) throw FrameError("field " + std::to_string(index_) + " is a boolean of " + std::to_string(value));
    return value == 1;
}

int32_t FieldReader::int32() {
    return number<int32_t>(FieldType::int32);
}
uint64_t FieldReader::uint64() {
    return number<uint64_t>(FieldType::uint64);
}
int64_t FieldReader::int64() {
    return number<int64_t>(FieldType::int64);
}
double FieldReader::float64() {
    return number<double>(FieldType::float64);
}

// A frame longer than its message is an error, not ignored.
void FieldReader::finish() const {
    if (position_ != fields_.size()) {
        throw FrameError(std::to_string(fields_.size() - position_) + " bytes after the last field");
    }
}

} // namespace hollowmere
