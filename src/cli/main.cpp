#include <iostream>

#include "cli/cli.h"
#include "store/memory_policy.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Backups, restores and searches read one category after another.
    quillet::KeepFreedMemory();
    return quillet::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
