/*
 * Runs a shell command through popen, which carries one stream, so standard error goes by way of a
 * file in a temporary folder.
 */
#include "support/process.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace test_support {

ProcessOutcome RunProcess(const std::string& command) {
  TempDir dir;
  std::string errFile = (dir.Path() / "stderr").string();
  std::string full = command + " 2>" + errFile;
  ProcessOutcome outcome;
  FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.out.append(buffer.data(), n);
  // Waits for the shell to end, so the error file is read after the command has finished with it.
  int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(errFile);
  outcome.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return outcome;
}

}  // namespace test_support
