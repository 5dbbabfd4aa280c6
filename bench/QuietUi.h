/*
 * Lets benchmarks run code that talks to the user without any window: messages and waits do
 * nothing, confirm and editRecord return false, and inputBox returns no value.
 */
#pragma once

#include "core/Ui.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// The benchmarks' Ui: shows nothing and answers every question no.
class QuietUi : public Ui {
public:
    void showMessage(std::string_view, MessageKind) override {}
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    bool editRecord(std::string_view, Table&, const std::vector<std::string>&) override { return false; }
    void beginWait() override {}
    void endWait() override {}
    void processEvents() override {}
};

} // namespace orvalis
