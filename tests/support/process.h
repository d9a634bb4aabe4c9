// Runs a command line and collects its exit status, standard output and standard error.
#pragma once

#include <string>

namespace test_support {

struct ProcessOutcome {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// `command` goes to the shell as it is; quote what needs quoting.
ProcessOutcome RunProcess(const std::string& command);

}  // namespace test_support
