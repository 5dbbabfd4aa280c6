#pragma once

#include "remote/Picture.h"

#include <QImage>

namespace orvalis {

// A decoded picture as Qt draws it; the image owns its pixels.
inline QImage ToQImage(const Picture& picture) {
    return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace orvalis
