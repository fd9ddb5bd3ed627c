/*
 * Runs a tool from the build's bin folder through the shell and collects what it prints along with
 * its exit code. The command is built as one string, so the arguments reach the shell unquoted.
 */
#include "ToolRun.h"
#include "support/TestPaths.h"

#include <cstdio>
#include <sys/wait.h>

namespace testing_support {

ToolRun RunTool(const std::string& tool, const std::string& arguments, const std::string& errorFile) {
    ToolRun result;
    // With no error file, stderr is merged into the captured output; otherwise stderr goes to that
    // file and only stdout is read.
    const std::string redirect = errorFile.empty() ? " 2>&1" : " 2>" + errorFile;
    const std::string command = std::string(TEST_BINARY_DIR) + "/bin/" + tool + " " + arguments + redirect;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // If the shell cannot be started, the result is returned as it was constructed.
        return result;
    }
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        result.output.append(chunk, got);
    }
    const int status = pclose(pipe);
    // A tool ended by a signal reports -1 rather than an exit code.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testing_support
