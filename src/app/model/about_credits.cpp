/*
 * Builds the About panel's credits. It always starts with a translated warranty sentence, then
 * adds the notices file's contents when the file opens and decodes.
 */
#include "about_credits.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace hollowmere {

QString AboutCredits::text(const QString& noticesFile) {
    QString credits = QCoreApplication::translate(
        "AboutCredits", "Hollowmere is distributed for free in the hope that it will be useful, but as is and "
                        "without warranties.");
    QFile file(noticesFile);
    if (!file.open(QIODevice::ReadOnly)) return credits;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString notices = decoder.decode(bytes);
    // A file with any invalid UTF-8 sequence is dropped whole rather than shown with replacement
    // characters.
    if (decoder.hasError()) return credits;
    return credits + QStringLiteral("\n\n") +
           QCoreApplication::translate("AboutCredits", "Hollowmere includes the following open source software.") +
           QStringLiteral("\n\n") + notices;
}

} // namespace hollowmere
