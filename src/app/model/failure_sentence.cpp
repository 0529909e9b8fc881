/*
 * Maps the helper's failure words and the trash mover's failures onto the same translatable
 * sentences. A fixed table pairs each known word with the mover's failure kind where one exists,
 * and with an English source text marked for translation: english returns that source and forWord
 * returns its translation. Words outside the table go through FailureWords::parseSystem. System
 * failures from either road are rebuilt from the mover's subject and reason parts, so both roads
 * give one sentence per case.
 */
#include "failure_sentence.h"

#include "helperlink/failure_words.h"

#include <QCoreApplication>

#include <array>

namespace hollowmere::FailureSentence {

namespace {

using Kind = TrashMover::Failure::Kind;
using Parts = TrashMover::Failure::SystemParts;

// A helper word, the mover's failure of the same meaning where there is one, and its sentence.
struct Entry {
    // Matched by exact equality against the incoming word.
    std::string_view word;
    // Empty for a word the mover never reports; an empty optional never equals a kind, so
    // forTrashFailure cannot match that entry.
    std::optional<Kind> kind;
    // The untranslated source: it is both the English answer and the key that translate looks up.
    const char* sentence;
};

// Lookups return the first match; each kind appears here at most once.
constexpr std::array<Entry, 8> entries = {{
    {FailureWords::notAnAdministrator, std::nullopt,
     QT_TRANSLATE_NOOP("FailureSentence",
                       "Only an administrator of this computer can use Hollowmere as an administrator.")},
    {FailureWords::vital, Kind::vital,
     QT_TRANSLATE_NOOP("FailureSentence", "The system needs this folder: it stays where it is.")},
    {FailureWords::taken, Kind::taken, QT_TRANSLATE_NOOP("FailureSentence", "Something else is in its place now.")},
    {FailureWords::folderGone, Kind::folderGone, QT_TRANSLATE_NOOP("FailureSentence", "The folder it was in is gone.")},
    {FailureWords::pathChanged, Kind::pathChanged,
     QT_TRANSLATE_NOOP("FailureSentence", "Its folder has changed since the scan: rescan it and try again.")},
    {FailureWords::unsafeTrash, Kind::unsafeTrash,
     QT_TRANSLATE_NOOP("FailureSentence", "The Trash it would go to isn't an ordinary folder: it stays where it is.")},
    {FailureWords::replaced, Kind::replaced,
     QT_TRANSLATE_NOOP("FailureSentence", "Another item has its name in the Trash now: it stays there.")},
    {FailureWords::changedSinceScan, Kind::changedSinceScan,
     QT_TRANSLATE_NOOP("FailureSentence", "It was made after the scan began: rescan, then try again.")},
}};

// Uses the same context as the QT_TRANSLATE_NOOP marks, which translate needs in order to find
// their translations.
QString translated(const char* text) {
    return QCoreApplication::translate("FailureSentence", text);
}

// What could not be done; for `gone` and `noAccount` the whole sentence. The English texts are
// the mover's own (TrashMover::Failure::systemSentence), so its English and ours are the same.
const char* subjectOf(Parts::Subject subject) {
    switch (subject) {
    case Parts::Subject::gone:
        return QT_TRANSLATE_NOOP("FailureSentence", "It is no longer there: it was moved or deleted.");
    case Parts::Subject::noAccount:
        return QT_TRANSLATE_NOOP("FailureSentence", "Its owner has no account on this computer.");
    case Parts::Subject::moving:
        return QT_TRANSLATE_NOOP("FailureSentence", "It couldn't be moved into the Trash");
    case Parts::Subject::examining:
        return QT_TRANSLATE_NOOP("FailureSentence", "It couldn't be examined");
    case Parts::Subject::openingFolder:
        return QT_TRANSLATE_NOOP("FailureSentence", "Its folder couldn't be opened");
    case Parts::Subject::examiningDisk:
        return QT_TRANSLATE_NOOP("FailureSentence", "Its disk couldn't be examined");
    case Parts::Subject::makingTrashFolder:
        return QT_TRANSLATE_NOOP("FailureSentence", "The Trash folder couldn't be made");
    case Parts::Subject::notingOrigin:
        return QT_TRANSLATE_NOOP("FailureSentence", "The Trash couldn't note where it came from");
    }
    // Reached only for a subject value outside the listed cases, giving an empty subject.
    return "";
}

// Why; none for `other`, which takes the system's own text.
const char* reasonOf(Parts::Reason reason) {
    switch (reason) {
    case Parts::Reason::permission:
        return QT_TRANSLATE_NOOP("FailureSentence", "you don't have permission");
    case Parts::Reason::readOnly:
        return QT_TRANSLATE_NOOP("FailureSentence", "its disk is read-only");
    case Parts::Reason::diskFull:
        return QT_TRANSLATE_NOOP("FailureSentence", "the disk is full");
    case Parts::Reason::inUse:
        return QT_TRANSLATE_NOOP("FailureSentence", "it is in use");
    case Parts::Reason::gone:
        return QT_TRANSLATE_NOOP("FailureSentence", "it is no longer there");
    case Parts::Reason::other:
        break;
    }
    // Null tells the caller to use the system's own error text for the code.
    return nullptr;
}

QString systemSentence(std::string_view operation, int32_t code) {
    const Parts parts = TrashMover::Failure::systemParts(operation, code);
    const QString subject = translated(subjectOf(parts.subject));
    // These two subjects are whole sentences, so no reason is appended.
    if (parts.subject == Parts::Subject::gone || parts.subject == Parts::Subject::noAccount) return subject;
    const char* reason = reasonOf(parts.reason);
    // Joins subject and reason, e.g. moving with readOnly gives "It couldn't be moved into the
    // Trash: its disk is read-only."
    return QCoreApplication::translate("FailureSentence", "%1: %2.")
        .arg(subject, reason ? translated(reason) : QString::fromStdString(TrashMover::Failure::systemErrorText(code)));
}

} // namespace

std::optional<std::string> english(std::string_view word) {
    for (const Entry& entry : entries) {
        // The table's source text, untranslated, as a std::string.
        if (word == entry.word) return std::string(entry.sentence);
    }
    // A word outside the table may still encode a failed operation and its code; the mover builds
    // the English sentence from those.
    if (const auto failed = FailureWords::parseSystem(word))
        return TrashMover::Failure::systemSentence(failed->operation, failed->code);
    return std::nullopt;
}

std::optional<QString> forWord(std::string_view word) {
    for (const Entry& entry : entries) {
        if (word == entry.word) return translated(entry.sentence);
    }
    // Same parse as english, but the sentence is assembled from translated parts.
    if (const auto failed = FailureWords::parseSystem(word)) return systemSentence(failed->operation, failed->code);
    return std::nullopt;
}

QString forTrashFailure(const TrashMover::Failure& failure) {
    // A system failure carries its operation in message() and its code in code(), which go through
    // the same assembly as the helper's system words.
    if (failure.kind() == Kind::system) return systemSentence(failure.message(), failure.code());
    // Matches by kind; entries without a kind never match.
    for (const Entry& entry : entries) {
        if (entry.kind == failure.kind()) return translated(entry.sentence);
    }
    // A bad path or an item outside the Trash: the app builds its own paths from the tree and
    // puts back only what it moved, so these are its own faults, told in the mover's words.
    return QString::fromUtf8(failure.what());
}

} // namespace hollowmere::FailureSentence
