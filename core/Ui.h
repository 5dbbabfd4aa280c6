#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

class PendingWork;
class Table;

// The dialogs and screen services that window logic and the data module need. Qt implements it in
// app/; tests use a scripted fake that records every message and answers every question. All text is
// Windows-1252.
class Ui {
public:
    enum class MessageKind { Information, Warning, Error };

    virtual ~Ui() = default;
    virtual void showMessage(std::string_view text, MessageKind kind = MessageKind::Information) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(std::string_view text, std::string_view title) = 0;
    // The same question with No as the default button, for a step that costs something when a hurried
    // Enter takes it by mistake.
    virtual bool confirmDefaultNo(std::string_view text, std::string_view title) {
        return confirm(text, title);
    }
    // A one-line input; nothing when the user cancels.
    virtual std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                                std::string_view initial) = 0;
    // A modal form over the current record of `table` (already in edit or insert state) with these
    // fields; true when the user confirms, false when the form is closed.
    virtual bool editRecord(std::string_view caption, Table& table,
                            const std::vector<std::string>& fields) = 0;
    // The wait cursor: calls nest, and the cursor shown before the outermost begin comes back after the
    // matching end.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;
    // Lets pending window messages run (repaints, a cancel button) during long work.
    virtual void processEvents() = 0;
    // Waits until `work`, running on another thread, is done. On screen the windows keep painting
    // meanwhile, no user input reaches them, and after a moment a modal progress dialog offers to
    // cancel; this plain wait serves where nothing is on screen.
    virtual void await(PendingWork& work);
};

// Shows the wait cursor for its lifetime, so every path out of a call restores the cursor.
class WaitCursor {
public:
    explicit WaitCursor(Ui& ui) : ui_(ui) { ui_.beginWait(); }
    ~WaitCursor() { ui_.endWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Ui& ui_;
};

} // namespace orvalis
