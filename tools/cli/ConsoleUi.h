#pragma once

#include "core/Cp1252.h"
#include "core/Ui.h"

#include <ostream>

namespace orvalis::cli {

// The command line's Ui: messages go to standard error in UTF-8; questions are answered No.
class ConsoleUi : public Ui {
public:
    explicit ConsoleUi(std::ostream& err) : err_(err) {}
    void showMessage(std::string_view text, MessageKind) override { err_ << Cp1252ToUtf8(text) << '\n'; }
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    bool editRecord(std::string_view, Table&, const std::vector<std::string>&) override { return false; }
    void beginWait() override {}
    void endWait() override {}
    void processEvents() override {}

private:
    std::ostream& err_;
};

} // namespace orvalis::cli
