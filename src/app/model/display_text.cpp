#include "model/display_text.h"

#include "scankit/base/utf8.h"

namespace hollowmere::DisplayText {

QString name(std::string_view bytes) {
    return oneLine(QString::fromStdString(repairUtf8(bytes)));
}

QString oneLine(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029) {
            // Every line break Qt's text layout obeys; the return symbol is in the common fonts,
            // where the control pictures often are not.
            c = QChar(char16_t(0x23CE));
        } else if (u == u'\t') {
            c = QChar(char16_t(0x21E5));
        } else if (u < 0x20) {
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(char16_t(0x2421));
        }
    }
    return text;
}

} // namespace hollowmere::DisplayText
