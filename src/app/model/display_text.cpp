#include "model/display_text.h"

#include "scankit/base/utf8.h"

namespace hollowmere::DisplayText {

QString name(std::string_view bytes) {
    return oneLine(QString::fromStdString(repairUtf8(bytes)));
}

QString oneLine(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(char16_t(0x2421));
        } else if (u == 0x85 || u == 0x2028 || u == 0x2029) {
            c = QChar(char16_t(0x2424)); // the other line breaks Qt's text layout obeys
        }
    }
    return text;
}

} // namespace hollowmere::DisplayText
