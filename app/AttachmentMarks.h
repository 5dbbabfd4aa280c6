#pragma once

#include "views/clinical/AttributeSheet.h"

#include <QIcon>

namespace orvalis {

// The marks of the history sheet, drawn here: a written page for an attached text, a small landscape
// for attached images.
QIcon AttachmentMarkIcon(AttributeSheet::Mark mark);

} // namespace orvalis
