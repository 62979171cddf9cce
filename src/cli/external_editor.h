#pragma once

#include <filesystem>
#include <string>

namespace quillet {

struct EditorOutcome {
    enum class End { Changed, Unchanged, Failed };
    End end = End::Failed;
    std::string text;            // UTF-8 as the editor left it, LF line ends
    std::string message;         // why it failed
    std::filesystem::path file;  // the temporary file; the caller removes it once the text is safe
};

// Lets the user change a UTF-8 text in their editor ($VISUAL, else $EDITOR, else sensible-editor), run through
// the shell as git runs it, so that "code --wait" works too. The text (UTF-8 with LF line ends) goes into a
// private temporary file; an editor that fails, or a file that is no longer UTF-8, ends as Failed.
EditorOutcome EditInEditor(const std::string& utf8Text);

}  // namespace quillet
