/*
 * Stands in for Prompter in tests. Every notice or question goes into shown with a prefix naming
 * its kind, and notices and their captions also go to lists of their own. Confirm, AskSave and
 * Choose return whatever the public answer fields hold, so a test sets those before the code under
 * test asks.
 */
#pragma once

#include <string>
#include <vector>

#include "store/prompter.h"

namespace quillet::test {

// Answers every question from fixed answers and remembers what was shown.
class TestPrompter final : public Prompter {
public:
    void Notice(const std::string& text, const std::string& caption) override {
        notices.push_back(text);
        captions.push_back(caption);
        shown.push_back("notice:" + text);
    }
    bool Confirm(const std::string& text, Default preferred) override {
        shown.push_back("confirm:" + text);
        preferredAnswers.push_back(preferred);
        return confirmAnswer;
    }
    // The bool argument is ignored; only the text is recorded.
    SaveAnswer AskSave(const std::string& text, bool) override {
        shown.push_back("save:" + text);
        return saveAnswer;
    }
    SaveAnswer Choose(const std::string& text, const std::string& yesLabel, const std::string& noLabel) override {
        shown.push_back("choose:" + yesLabel + "/" + noLabel + ":" + text);
        return chooseAnswer;
    }

    std::vector<std::string> notices;
    std::vector<std::string> captions;
    std::vector<std::string> shown;
    std::vector<Default> preferredAnswers;
    bool confirmAnswer = true;
    SaveAnswer saveAnswer = SaveAnswer::No;
    SaveAnswer chooseAnswer = SaveAnswer::Cancel;
};

}  // namespace quillet::test
