#pragma once

#include <map>
#include <string>

class QAction;
class QObject;
class QWidget;

namespace orvalis {

class MainWindow;

// Gives the main window's actions their function keys, named in their tool tips ("Agenda (F3)"), and
// F1 the "Teclas de atalho" list. `actions` by name, as the toolbar holds them.
// The list is shown to the window's onDialogShown as it opens.
void AddShortcutKeys(MainWindow& window, const std::map<std::string, QAction*>& actions);

// Ctrl+F in `window` puts the cursor in its search field.
void AddSearchKey(QWidget* window, QWidget* field);

// The keys of every date field of the application: + and - a day, PgUp and PgDn a month, T today,
// digits over dd/mm/yyyy. Installed once on the application; the filter lives as long as `owner`.
void InstallDateFieldKeys(QObject* owner);

} // namespace orvalis
