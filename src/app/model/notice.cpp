/*
 * Turns a Notice into a translated headline and detail text. Each of the two methods visits
 * whichever alternative the variant holds. The detail for Trashed is put together by trashedDetail
 * from separate sentences: one about files with other names on the disk, one about emptying the
 * Trash, and one per user whose Trash received items, all joined with spaces. Texts are marked
 * under the "Notice" context and translated when used.
 */
#include "notice.h"

#include <QCoreApplication>

#include <map>

namespace hollowmere {

namespace {

// The context must match the one given to QT_TRANSLATE_NOOP, or the lookup finds no translation.
QString tr(const char* text) {
    return QCoreApplication::translate("Notice", text);
}

// Some items moved, some stayed; and the item that stayed, with why.
constexpr const char* partlyMoved = QT_TRANSLATE_NOOP("Notice", "Moved %1 to the Trash; %2");
// %1 is the item's name as shown, and %2 is why it stayed.
constexpr const char* namedReason = QT_TRANSLATE_NOOP("Notice", "“%1”: %2");

QString trashedDetail(const Notice::Trashed& t) {
    QStringList paragraphs;
    // A count of 1 gets the singular sentence, and 2 or more get the counted one. Zero or less
    // adds nothing.
    if (t.otherNames == 1) {
        paragraphs << tr(QT_TRANSLATE_NOOP(
            "Notice", "The file has another name on the disk: the space comes back when all its names are gone."));
    } else if (t.otherNames >= 2) {
        paragraphs << tr(QT_TRANSLATE_NOOP("Notice", "%1 files have other names on the disk: their space comes back "
                                                     "when all their names are gone."))
                          .arg(groupedCount(t.otherNames));
    }
    // The advice to empty the Trash appears only when space would be freed and either something
    // reached the user's own Trash or nothing reached anyone else's. If every item went to another
    // user's Trash, only that user's sentence remains.
    if (t.freesSpace && (t.helper.ownTrash > 0 || t.helper.othersTrash.isEmpty())) {
        if (t.helper.systemFolders >= 1)
            paragraphs << tr(QT_TRANSLATE_NOOP(
                "Notice", "Empty the Trash in the file manager: for system folders it asks for your password."));
        else
            paragraphs << tr(QT_TRANSLATE_NOOP("Notice", "Empty the Trash in the file manager to free up the space."));
    }
    // Groups items by user name, summing duplicates and ordering users by name. For example, three
    // entries naming two users give one group of 2 and one of 1.
    std::map<QString, int64_t> groups;
    for (const QString& name : t.helper.othersTrash)
        ++groups[name];
    for (const auto& [name, count] : groups) {
        // The short uncounted sentence is used only for a single user with nothing in the user's
        // own Trash. Otherwise each user gets a counted sentence through countedText.
        if (groups.size() == 1 && t.helper.ownTrash == 0) {
            paragraphs << (count == 1
                               ? tr(QT_TRANSLATE_NOOP("Notice",
                                                      "It's in %1's Trash: the space comes back when %1 empties it."))
                               : tr(QT_TRANSLATE_NOOP(
                                     "Notice", "They're in %1's Trash: the space comes back when %1 empties it.")))
                              .arg(name);
        } else {
            paragraphs << countedText("Notice",
                                      QT_TRANSLATE_N_NOOP("Notice", "%1 items are in %2's Trash: the space comes "
                                                                    "back when %2 empties it."),
                                      count)
                              .arg(name);
        }
    }
    return paragraphs.join(QLatin1Char(' '));
}

} // namespace

QString Notice::headline(SizeFormat format) const {
    return std::visit(
        [&](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Trashed>)
                return tr(QT_TRANSLATE_NOOP("Notice", "Moved %1 to the Trash")).arg(format.format(v.bytes));
            else if constexpr (std::is_same_v<T, NotMoved>)
                return v.moved > 0 ? tr(partlyMoved).arg(format.format(v.movedBytes), CountPhrase::stayed(v.count))
                                   : CountPhrase::moveFailure(v.count);
            else if constexpr (std::is_same_v<T, PutBack>)
                return tr(QT_TRANSLATE_NOOP("Notice", "Put back %1")).arg(format.format(v.bytes));
            else if constexpr (std::is_same_v<T, NotPutBack>)
                return CountPhrase::putBackFailure(v.count);
            else
                return v.text;
        },
        value);
}

QString Notice::detail() const {
    return std::visit(
        [&](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Trashed>)
                return trashedDetail(v);
            else if constexpr (std::is_same_v<T, NotMoved>)
                return v.name.isEmpty() ? v.reason : tr(namedReason).arg(v.name, v.reason);
            else if constexpr (std::is_same_v<T, NotPutBack>)
                return v.reason;
            else if constexpr (std::is_same_v<T, PutBack>)
                return v.othersTrash >= 1
                           ? tr(QT_TRANSLATE_NOOP("Notice", "The items from other users' Trash are back in place too."))
                           : QString();
            else
                return QString();
        },
        value);
}

} // namespace hollowmere
