/*
 * Escapes text for XML one byte at a time, so multibyte UTF-8 sequences pass through unchanged.
 */
#include "remote/XmlText.h"

namespace orvalis {

void AppendXmlText(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // Bytes are compared as unsigned, so those of 0x80 and above stay as they are; only
            // bytes below 0x20 other than tab and line feed become '?'.
            out += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? '?' : c;
        }
    }
}

} // namespace orvalis
