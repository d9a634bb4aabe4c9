// zerun-host's command line: the commands, their flag tables and their help texts.
#pragma once

#include <span>
#include <string>

namespace host {

// Runs the command that `args` (the arguments after the program's name) name; returns the exit status.
// Throws UsageError for a command line that is wrong, and whatever a command lets escape.
int Main(std::span<const std::string> args);

}  // namespace host
