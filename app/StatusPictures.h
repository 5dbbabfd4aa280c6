#pragma once

#include <QPixmap>

namespace orvalis {

// The appointment book's six status pictures, 16 by 16, drawn here: one for each status letter X, C,
// M, D and T of an appointment and one for a blocked time. An empty pixmap for any other index.
QPixmap StatusPicture(int index);

} // namespace orvalis
