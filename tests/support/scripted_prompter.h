#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "entry/prompter.h"

namespace quillet::test {

// Answers every message box from a script, or else from a standing answer, and remembers what was shown.
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        std::string kind;  // "notice", "confirm", "save", "save-yes-no" or "choose"
        std::string text;
        std::string caption;
        Default preferred = Default::Yes;  // of a confirmation
    };

    void Notice(const std::string& text, const std::string& caption) override {
        notices.push_back(text);
        captions.push_back(caption);
        Record({"notice", text, caption});
        if (whileNoticeShown) {
            whileNoticeShown();
        }
    }
    bool Confirm(const std::string& text, Default preferred) override {
        preferredAnswers.push_back(preferred);
        Record({"confirm", text, "Quillet", preferred});
        return Next(confirmAnswers, confirmAnswer, false, text);
    }
    SaveAnswer AskSave(const std::string& text, bool withCancel) override {
        Record({withCancel ? "save" : "save-yes-no", text, "Quillet"});
        return Next(saveAnswers, saveAnswer, SaveAnswer::Cancel, text);
    }
    SaveAnswer Choose(const std::string& text, const std::string& yesLabel, const std::string& noLabel) override {
        Record({"choose", yesLabel + "/" + noLabel + ":" + text, "Quillet"});
        return chooseAnswer;
    }

    // Every message as "kind:text"; both save questions are "save".
    std::vector<std::string> shown;
    std::vector<Shown> log;
    std::vector<std::string> notices;
    std::vector<std::string> captions;
    std::vector<Default> preferredAnswers;

    // Answers given in turn; when a script runs out, the standing answer, or with `scriptOnly` a refusal (No,
    // Cancel) and the question noted in `unexpected`.
    std::deque<bool> confirmAnswers;
    std::deque<SaveAnswer> saveAnswers;
    bool confirmAnswer = true;
    SaveAnswer saveAnswer = SaveAnswer::No;
    SaveAnswer chooseAnswer = SaveAnswer::Cancel;
    bool scriptOnly = false;
    // Runs inside Notice, as a message box's own event loop would run what comes meanwhile.
    std::function<void()> whileNoticeShown;
    std::vector<std::string> unexpected;

private:
    void Record(Shown message) {
        shown.push_back((message.kind == "save-yes-no" ? std::string("save") : message.kind) + ":" + message.text);
        log.push_back(std::move(message));
    }
    template <typename Answer>
    Answer Next(std::deque<Answer>& script, Answer standing, Answer refusal, const std::string& text) {
        if (!script.empty()) {
            const Answer answer = script.front();
            script.pop_front();
            return answer;
        }
        if (scriptOnly) {
            unexpected.push_back(text);
            return refusal;
        }
        return standing;
    }
};

}  // namespace quillet::test
