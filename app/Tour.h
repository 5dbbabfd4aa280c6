#pragma once

#include <QString>

namespace orvalis {

class MainWindow;

// The screenshot tour: once the start-up login is done, opens each enabled view in turn and saves one
// picture per window (and per dialog on the way) into a folder, then quits.
void StartTour(MainWindow& window, const QString& folder);

} // namespace orvalis
