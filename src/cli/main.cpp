#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "cli/cli.h"

namespace {

// A long listing through a pipe of the default 64 KiB waits on the reader every block; a larger pipe lets
// both sides run. The reader shares the pipe, so only what it buffers changes. A failure leaves it as it was.
void WidenOutputPipe() {
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
        constexpr int kPipeBytes = 1024 * 1024;
        (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    WidenOutputPipe();
    return quillet::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
