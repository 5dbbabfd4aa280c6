/*
 * Stands in for the user interface in tests. Every message shown is kept in messages, and every
 * question is kept in questions before it is answered from the front of its own queue:
 * confirmAnswers, inputAnswers or recordEdits. An empty queue is not an error: the question is
 * counted in unexpectedQuestions and answered false or nullopt, so a test checks that count.
 * beginWait and endWait move waitDepth up and down, beginWait is also counted in waitsShown, and
 * processEvents only counts.
 */
#pragma once

#include "core/Ui.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orvalis::testing {

// A Ui that records what the program shows and answers questions from a script. A question with no
// scripted answer is recorded as unexpected and answered No / cancel.
class ScriptedUi : public Ui {
public:
    struct Message {
        std::string text;
        MessageKind kind;
    };
    struct Question {
        std::string text;
        std::string title;
        bool defaultNo = false;
    };

    void showMessage(std::string_view text, MessageKind kind) override {
        messages.push_back({std::string(text), kind});
    }
    bool confirm(std::string_view text, std::string_view title) override {
        questions.push_back({std::string(text), std::string(title)});
        if (confirmAnswers.empty()) {
            ++unexpectedQuestions;
            return false;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    bool confirmDefaultNo(std::string_view text, std::string_view title) override {
        const bool answer = confirm(text, title);
        // back() is always valid here, because confirm records the question before it returns;
        // this variant shares confirmAnswers and differs only in this flag.
        questions.back().defaultNo = true;
        return answer;
    }
    std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                        std::string_view) override {
        // The prompt is kept as the question text and the caption as its title; the default text
        // passed last is not recorded.
        questions.push_back({std::string(prompt), std::string(caption)});
        if (inputAnswers.empty()) {
            ++unexpectedQuestions;
            return std::nullopt;
        }
        auto answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }
    bool editRecord(std::string_view caption, Table& table, const std::vector<std::string>&) override {
        // A record form has no question text, so only its caption is kept.
        questions.push_back({"", std::string(caption)});
        if (recordEdits.empty()) {
            ++unexpectedQuestions;
            return false;
        }
        auto edit = std::move(recordEdits.front());
        recordEdits.pop_front();
        return edit(table);
    }
    void beginWait() override {
        ++waitDepth;
        ++waitsShown;
    }
    void endWait() override { --waitDepth; }
    void processEvents() override { ++eventsProcessed; }

    // Only the message texts, in order, so a test can compare them with a plain list of strings.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.text);
        return out;
    }

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> inputAnswers;
    // Each fills the record as the user would and answers whether the form was confirmed.
    std::deque<std::function<bool(Table&)>> recordEdits;
    int unexpectedQuestions = 0;
    int waitDepth = 0; // 0 again once every wait cursor is restored
    int waitsShown = 0;
    int eventsProcessed = 0;
};

} // namespace orvalis::testing
