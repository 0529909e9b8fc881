/*
 * Converts dragged tree items to compact JSON and back, and packs a list of them into drag data.
 * mimeData writes one JSON array under the app's item type and the current process id under a
 * second type. fromMimeData accepts data only when the ids match, then parses each element with
 * the same strict object check that fromJson uses.
 */
#include "cleanup_item.h"

#include "helperlink/service_names.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace hollowmere {

namespace {

QJsonObject toObject(const CleanupItem& item) {
    QJsonObject object;
    object.insert(QStringLiteral("index"), item.index);
    object.insert(QStringLiteral("generation"), static_cast<qint64>(item.generation));
    return object;
}

// A JSON number that is a whole number within [low, high].
std::optional<int64_t> integer(const QJsonValue& value, int64_t low, int64_t high) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // Rejects fractions: 3.5 casts to 3, and 3.0 differs from 3.5, so the value fails.
    if (d != static_cast<double>(static_cast<int64_t>(d))) return std::nullopt;
    const auto n = static_cast<int64_t>(d);
    if (n < low || n > high) return std::nullopt;
    return n;
}

std::optional<CleanupItem> fromObject(const QJsonObject& object) {
    // Exactly two keys, and both must be "index" and "generation", so any extra or misspelled key
    // rejects the object.
    if (object.size() != 2) return std::nullopt;
    const auto index = integer(object.value(QStringLiteral("index")), 0, std::numeric_limits<int32_t>::max());
    // 2^53 keeps generations within the integers a double holds exactly, so every accepted value
    // survives the round trip through JSON numbers.
    const auto generation = integer(object.value(QStringLiteral("generation")), 0, int64_t{1} << 53);
    if (!index || !generation) return std::nullopt;
    return CleanupItem{static_cast<int32_t>(*index), *generation};
}

// The pid as decimal bytes: pid 4242 becomes "4242", which is compared byte for byte on drop.
QByteArray thisProcess() {
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

QString CleanupItem::mimeType() {
    return QStringLiteral("application/x-") +
           QString::fromUtf8(ServiceNames::appIdentifier.data(),
                             static_cast<qsizetype>(ServiceNames::appIdentifier.size())) +
           QStringLiteral(".item");
}

QString CleanupItem::processMimeType() {
    return mimeType() + QStringLiteral("-process");
}

QByteArray CleanupItem::json() const {
    return QJsonDocument(toObject(*this)).toJson(QJsonDocument::Compact);
}

std::optional<CleanupItem> CleanupItem::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return std::nullopt;
    return fromObject(document.object());
}

std::unique_ptr<QMimeData> CleanupItem::mimeData(const std::vector<CleanupItem>& items) {
    auto data = std::make_unique<QMimeData>();
    QJsonArray array;
    for (const CleanupItem& item : items)
        array.append(toObject(item));
    data->setData(mimeType(), QJsonDocument(array).toJson(QJsonDocument::Compact));
    data->setData(processMimeType(), thisProcess());
    return data;
}

std::vector<CleanupItem> CleanupItem::fromMimeData(const QMimeData& data) {
    // A missing process entry reads as empty bytes, which never equal a pid, so drags without this
    // process's id are refused.
    if (!data.hasFormat(mimeType()) || data.data(processMimeType()) != thisProcess()) return {};
    const QJsonDocument document = QJsonDocument::fromJson(data.data(mimeType()));
    std::vector<CleanupItem> items;
    for (const QJsonValue value : document.array()) {
        const auto item = fromObject(value.toObject());
        // One malformed element empties the whole result instead of dropping just that item; a
        // document that is not an array iterates as an empty array and yields no items.
        if (!item) return {};
        items.push_back(*item);
    }
    return items;
}

} // namespace hollowmere
