#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// What a start asks the program to do once it runs (or the running program, handed over by a later start).
struct StartRequest {
    enum class Action { Show, NewCard, NewSite, Reading, Hide };
    Action action = Action::Show;
    int library = -1;        // NewCard: the library, -1 for the one shown
    std::string category;    // NewCard: the category's name (UTF-8), empty for the one shown
    std::string address;     // NewSite: the address to fill in
    std::string dataFolder;  // given with --data: the folder that start was asked to use (absolute)

    bool operator==(const StartRequest&) const = default;
    // One line of text for the hand-over, and back; nothing for a line that is not one.
    std::string Encoded() const;
    static std::optional<StartRequest> Decoded(const std::string& line);
};

// The program's command line. Parsed before anything else, so that --help and --version need no display.
struct CommandLine {
    StartRequest request;
    std::optional<std::filesystem::path> dataFolder;  // --data
    bool help = false;
    bool version = false;
    bool quiet = false;  // an embedding or automation start: no picture, no tip
    std::string error;   // wrong usage, said in the program's words
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineUsage();

}  // namespace quillet
