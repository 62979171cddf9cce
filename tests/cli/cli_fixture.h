/*
 * Runs the command-line entry point in process against a fresh home folder for each test, feeds it
 * an input string, and returns the exit status, standard output and standard error together as one
 * Result.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/test_folder.h"

namespace quillet::test {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    CliTest() { ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1); }

    Result Run(std::vector<std::string> args, const std::string& input = {}) {
        // Every call gets --home prepended, so tests never name the home folder themselves.
        args.insert(args.begin(), {"--home", home.Path().string()});
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, in, out, err);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path Data(const char* file) const { return home / "Qu_data" / file; }

    TestFolder runtime;
    TestFolder home;
};

}  // namespace quillet::test
