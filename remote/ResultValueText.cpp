#include "remote/ResultValueText.h"

#include "core/Cp1252.h"

namespace orvalis {

namespace {

char EscapedChar(std::string_view token) {
    if (token == "<CR>") return '\n';
    if (token == "<LF>") return '\r';
    if (token == "<PI>") return '|';
    return '\0';
}

// The three escapes never overlap and none of their replacements forms another, so one pass from
// the left gives what replacing them one kind after the other gives.
void ReplaceEscapes(std::string& text) {
    std::size_t write = 0;
    for (std::size_t read = 0; read < text.size();) {
        const char c = text[read] == '<' ? EscapedChar(std::string_view(text).substr(read, 4)) : '\0';
        if (c != '\0') {
            text[write++] = c;
            read += 4;
        } else {
            text[write++] = text[read++];
        }
    }
    text.resize(write);
}

} // namespace

std::string_view DecodeResultValue(std::string_view raw, bool highBytes, bool escapeStarts,
                                   std::string& scratch) {
    if (highBytes) {
        Utf8ToCp1252(raw, scratch); // empty when malformed
    } else {
        scratch.assign(raw);
    }
    if (escapeStarts) ReplaceEscapes(scratch);
    return scratch;
}

} // namespace orvalis
