#pragma once

#include "core/Cp1252.h"

#include <QString>
#include <string>
#include <string_view>

namespace orvalis {

// The program's Windows-1252 text at the Qt edge.
inline QString ToQString(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}
inline std::string FromQString(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

} // namespace orvalis
