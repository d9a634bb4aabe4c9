/*
 * Parses a command's arguments against its flag table and prints the help from the same entries.
 * Value and Switch append entries and return the table for chaining; Parse looks each flag up and
 * runs its setter, which writes straight into the caller's options. Setters run in argument order,
 * so a repeated flag is set again, and those before a bad argument have already taken effect when
 * UsageError is thrown.
 */
#include "host/option_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

constexpr std::size_t kMinimumColumn = 22;

std::string Label(const std::string& name, const std::string& valueName) {
  return valueName.empty() ? name : name + " " + valueName;
}

bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

OptionTable& OptionTable::Value(std::string name, std::string valueName, std::string help, Setter set) {
  flags_.push_back(Flag{std::move(name), std::move(valueName), std::move(help), std::move(set)});
  return *this;
}

OptionTable& OptionTable::Switch(std::string name, std::string help, std::function<void()> set) {
  // A switch is stored as a flag with an empty value name, which is how Parse and Help recognise
  // it; the wrapper drops the unused value.
  flags_.push_back(
      Flag{std::move(name), "", std::move(help), [set = std::move(set)](const std::string&) { set(); }});
  return *this;
}

OptionTable& OptionTable::Switch(std::string name, std::string help, bool& target) {
  // Holds a reference, so the target must outlive the table.
  return Switch(std::move(name), std::move(help), [&target] { target = true; });
}

const OptionTable::Flag* OptionTable::Find(const std::string& name) const {
  auto it = std::find_if(flags_.begin(), flags_.end(), [&](const Flag& flag) { return flag.name == name; });
  return it == flags_.end() ? nullptr : &*it;
}

OptionTable::Parsed OptionTable::Parse(std::span<const std::string> args, bool flagsEndAtPositional) const {
  Parsed parsed;
  bool flagsOver = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a value (standard input), not a flag.
    if (flagsOver || arg.size() < 2 || arg[0] != '-') {
      parsed.positionals.push_back(arg);
      // With flagsEndAtPositional, "a.lua --x" gives two positionals, and --x is never looked up.
      flagsOver = flagsOver || flagsEndAtPositional;
      continue;
    }
    if (arg == "--") {
      flagsOver = true;
      continue;
    }
    if (IsHelp(arg)) {
      // Parsing goes on, so an unknown flag after --help still throws.
      parsed.help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=", equals is npos and substr keeps the whole argument.
    const std::string name = arg.substr(0, equals);
    const Flag* flag = Find(name);
    if (flag == nullptr) throw UsageError("unknown option " + name, command_);
    std::string value;
    if (flag->valueName.empty()) {
      if (equals != std::string::npos) throw UsageError("option " + name + " takes no value", command_);
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even with a leading dash, and the index
      // skips it.
      value = args[++i];
    } else {
      throw UsageError("option " + name + " needs a value " + flag->valueName, command_);
    }
    try {
      flag->set(value);
    } catch (const std::invalid_argument& error) {
      throw UsageError("option " + name + (value.empty() ? "" : " " + value) + ": " + error.what(), command_);
    }
  }
  return parsed;
}

std::string OptionTable::Help() const {
  std::size_t column = kMinimumColumn;
  // The 4 is two spaces of indent and at least two before the help: a 20-character label widens
  // the column to 24.
  for (const Flag& flag : flags_) column = std::max(column, Label(flag.name, flag.valueName).size() + 4);
  std::string text;
  auto line = [&](const std::string& label, const std::string& help) {
    std::string first = "  " + label;
    first.resize(column, ' ');
    text += first;
    // A help text's own line breaks continue under its first line.
    for (char c : help) {
      text += c;
      if (c == '\n') text += std::string(column, ' ');
    }
    text += '\n';
  };
  for (const Flag& flag : flags_) line(Label(flag.name, flag.valueName), flag.help);
  line("--help, -h", "this text");
  return text;
}

OptionTable::Setter TextInto(std::string& target) {
  return [&target](const std::string& value) {
    if (value.empty()) throw std::invalid_argument("an empty value");
    target = value;
  };
}

OptionTable::Setter CountInto(long& target, long low) {
  return [&target, low](const std::string& value) {
    const std::string expected = "not a whole number of " + std::to_string(low) + " or more";
    // Digits only, since strtol alone would accept leading spaces, a sign, or trailing text as in
    // "3x".
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument(expected);
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (errno == ERANGE) throw std::invalid_argument("too large");
    if (number < low) throw std::invalid_argument(expected);
    target = number;
  };
}

}  // namespace host
