#pragma once

class QObject;
class QWidget;

namespace orvalis {

// Sets the Tab key's order among `window`'s fields in reading order, from the top left: a field comes
// after every field read before it (ties by top, then left).
void OrderTabsByPlace(QWidget* window);

// Orders each of the application's windows and child windows (objects named "frm…" or "dlg…", as the
// main window names its child windows) as it is first shown, when its layout has placed its fields.
// The filter lives as long as `owner`.
void InstallTabOrderByPlace(QObject* owner);

} // namespace orvalis
