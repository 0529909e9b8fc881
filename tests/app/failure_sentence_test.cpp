/*
 * Checks that every route from a failure to a user-facing sentence gives the same words. The first
 * test compares three routes against the mover's own English for each system-call case: a
 * TrashMover::Failure through FailureSentence, the helper's failure word rendered as English, and
 * that word rendered as a displayed QString. The second test installs the Italian translation and
 * expects each sentence to be translated as a subject plus a reason, while
 * FailureSentence::english still gives English for the log.
 */
#include "model/app_translation.h"
#include "model/failure_sentence.h"

#include "helperlink/failure_words.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace hollowmere {
namespace {

using Failure = TrashMover::Failure;

// Every way the mover words a failed call: each subject, each reason, and the system's own text.
constexpr struct {
    // The subject the mover names in its sentence; code is the errno that the call failed with.
    const char* operation;
    int32_t code;
} systemCases[] = {
    {"rename", EACCES},
    {"rename", EPERM},
    {"rename", EROFS},
    {"rename", ENOSPC},
    {"rename", EDQUOT},
    {"rename", EBUSY},
    {"rename", ENOENT},
    {"rename", EIO},
    {"lstat", EACCES},
    {"lstat", ENOENT},
    {"open", ENOENT},
    {"open files", EACCES},
    {"F_GETPATH", EIO},
    {"statfs", EIO},
    {"mkdir files", ENOSPC},
    {"trashinfo", EROFS},
    {"no account for uid 1500", ENOENT},
};

// Failure::systemSentence is the reference: the other routes must match it character for
// character.
TEST(FailureSentence, TheAppsEnglishIsTheMoversEnglish) {
    for (const auto& c : systemCases) {
        const std::string english = Failure::systemSentence(c.operation, c.code);
        EXPECT_EQ(FailureSentence::forTrashFailure(Failure::system(c.operation, c.code)).toStdString(), english)
            << c.operation << " " << c.code;
        // english returns a std::string for the log, while forWord returns an optional QString for
        // display. Both must agree with the mover.
        EXPECT_EQ(FailureSentence::english(FailureWords::system(c.operation, c.code)), english);
        EXPECT_EQ(FailureSentence::forWord(FailureWords::system(c.operation, c.code)), QString::fromStdString(english));
    }
    // The mover's refusals take the sentences of the helper's same refusals.
    EXPECT_EQ(FailureSentence::forTrashFailure(Failure(Failure::Kind::vital)),
              FailureSentence::forWord(FailureWords::vital));
    // A refusal that has no system call behind it still has a fixed sentence of its own.
    EXPECT_EQ(FailureSentence::forTrashFailure(Failure(Failure::Kind::replaced)),
              QStringLiteral("Another item has its name in the Trash now: it stays there."));
    // An unrecognised word gives no sentence at all, not a fallback text.
    EXPECT_EQ(FailureSentence::forWord("no such word"), std::nullopt);
}

TEST(FailureSentence, SentencesAreTranslatedPartByPart) {
    AppTranslation italian;
    // install returns the language it actually installed. Asserting "it" stops the test here,
    // since every expectation below depends on that translation being loaded.
    ASSERT_EQ(italian.install(QStringLiteral("it")), QStringLiteral("it"));
    const struct {
        const char* operation;
        int32_t code;
        const char* sentence;
    } cases[] = {
        {"rename", EACCES, "Non è stato possibile spostarlo nel Cestino: non hai il permesso."},
        {"mkdir files", ENOSPC, "Non è stato possibile creare la cartella del Cestino: il disco è pieno."},
        {"lstat", ENOENT, "Non è più lì: è stato spostato o eliminato."},
        // No sentence of ours for this error: the system's text stands in for the reason.
        {"rename", EIO, "Non è stato possibile spostarlo nel Cestino: input/output error."},
    };
    for (const auto& c : cases) {
        // The translated text must be the same whether it starts from a mover failure or from the
        // helper's word.
        EXPECT_EQ(FailureSentence::forTrashFailure(Failure::system(c.operation, c.code)),
                  QString::fromUtf8(c.sentence));
        EXPECT_EQ(FailureSentence::forWord(FailureWords::system(c.operation, c.code)), QString::fromUtf8(c.sentence));
    }
    // A refusal kind without an errno is translated as well.
    EXPECT_EQ(FailureSentence::forTrashFailure(Failure(Failure::Kind::taken)),
              QStringLiteral("Ora al suo posto c'è qualcos'altro."));
    // The English stays English, for the log.
    EXPECT_EQ(FailureSentence::english(FailureWords::system("rename", EACCES)),
              "It couldn't be moved into the Trash: you don't have permission.");
}

} // namespace
} // namespace hollowmere
