#pragma once

#include "core/Ui.h"

class QWidget;

namespace orvalis {

// The Ui on Qt. Without interaction (the screenshot tour) messages go to standard error and every
// question is answered No, so nothing waits for a user.
class QtUi : public Ui {
public:
    explicit QtUi(bool interactive) : interactive_(interactive) {}
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void showMessage(std::string_view text, MessageKind kind) override;
    bool confirm(std::string_view text, std::string_view title) override;
    bool confirmDefaultNo(std::string_view text, std::string_view title) override;
    std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                        std::string_view initial) override;
    bool editRecord(std::string_view caption, Table& table, const std::vector<std::string>& fields) override;
    void beginWait() override;
    void endWait() override;
    void processEvents() override;
    void await(PendingWork& work) override;

private:
    bool interactive_;
    QWidget* parent_ = nullptr;
};

} // namespace orvalis
