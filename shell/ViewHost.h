#pragma once

#include <string>
#include <string_view>

namespace orvalis {

class TdlgLogin;

// The window system side of the main window: its child windows (the views), found by name with letter
// case ignored, and its modal dialogs. Qt implements it in app/; tests use a fake.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // Shows an existing child window (bringing it forward, restoring it when minimized); false when
    // there is none of that name.
    virtual bool ShowChild(std::string_view name) = 0;
    // Creates the view of that name as a child window. Throws when the view cannot be created.
    virtual void CreateChild(std::string_view name, bool maximized) = 0;
    virtual void CloseAllChildren() = 0;
    // Suspends the main window's drawing while a heavy view is built.
    virtual void SetDrawingSuspended(bool suspended) = 0;
    // The modal dialogs; true when confirmed.
    virtual bool ShowLoginDialog(TdlgLogin& dialog) = 0;
    virtual bool ShowOptionsDialog() = 0;
    virtual void CloseMainWindow() = 0;
};

} // namespace orvalis
