#pragma once
// Running this program again as a process of its own and waiting for it: what watching a level
// again needs on desktop, where a replay is a separate run with its own world and data folder.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SelfProcess {
public:
    // Runs the program again with `args` (after the program's own path) and waits for it,
    // calling `pump` about every 15 ms meanwhile (a window stays drawn and answers); `pump`
    // returning false stops the child. The child's exit code, or -1 when it did not run or exit.
    static int Run(const std::vector<std::string>& args, const std::function<bool()>& pump);
};

}  // namespace engine
