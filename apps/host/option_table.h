// The flags of one zerun-host command as a table: each entry parses its flag and documents it.
#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A command line the user got wrong. main prints it, points to the command's --help and exits with 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& problem, std::string command = "")
      : std::runtime_error(problem), command_(std::move(command)) {}
  // The command whose --help explains the flags ("run"); empty for zerun-host's own.
  const std::string& Command() const { return command_; }

 private:
  std::string command_;
};

// Adding a flag to a command is one entry in its table:
//
//   table.Value("--frames", "N", "stop after N frames (default: until the game quits)",
//               CountInto(options.frames, 0));
//   table.Switch("--keep-going", "log a Lua error of a frame and play on", options.keepGoing);
//
// Values come as "--frames 3" or "--frames=3". A setter throws std::invalid_argument for a malformed
// value; the table turns that into a UsageError that names the flag and the value. "--help" and "-h"
// are every table's own.
class OptionTable {
 public:
  using Setter = std::function<void(const std::string& value)>;

  explicit OptionTable(std::string command) : command_(std::move(command)) {}

  OptionTable& Value(std::string name, std::string valueName, std::string help, Setter set);
  OptionTable& Switch(std::string name, std::string help, std::function<void()> set);
  OptionTable& Switch(std::string name, std::string help, bool& target);

  struct Parsed {
    bool help = false;
    std::vector<std::string> positionals;
  };
  // Flags may come anywhere among the positionals, unless `flagsEndAtPositional`: then the first
  // positional and everything after it are positionals (a script's own arguments). "--" ends the flags
  // in both cases. Throws UsageError for an unknown flag, a missing or unwanted value, a bad value.
  Parsed Parse(std::span<const std::string> args, bool flagsEndAtPositional = false) const;

  // One line per flag, "  --frames N    help", aligned, continuation lines indented; --help last.
  std::string Help() const;

  const std::string& Command() const { return command_; }

 private:
  struct Flag {
    std::string name;
    std::string valueName;  // empty for a switch
    std::string help;
    Setter set;
  };
  const Flag* Find(const std::string& name) const;

  std::string command_;
  std::vector<Flag> flags_;
};

// Setters for the common kinds of value.
OptionTable::Setter TextInto(std::string& target);
// A whole number of at least `low`, written in decimal digits.
OptionTable::Setter CountInto(long& target, long low);

}  // namespace host
