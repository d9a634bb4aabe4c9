// Feeds arbitrary text to LuaTableToDictionary: it must parse or throw UpdateError (leaving the map
// empty), every entry must have the form's shape, and on short texts it must find exactly what the
// regular expression of the entry form finds.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

#include "update/catalogue.h"
#include "update/update_error.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  update::Catalogue catalogue;
  catalogue.Add("sentinel", "kept only without an error");
  bool failed = false;
  try {
    update::LuaTableToDictionary(text, catalogue);
  } catch (const update::UpdateError&) {
    Check(catalogue.Empty());
    failed = true;
  }
  for (const auto& [path, digest] : catalogue) {
    Check(!path.empty() && path.find('"') == std::string::npos);
    Check(!digest.empty());
    for (char c : digest) Check(!IsBlank(c));
  }

  // The backtracking regular expression recurses per character: keep its texts short.
  if (size > 256) return 0;
  static const std::regex entry(R"re(\["([^"]+)"\]\s?=\s?"(\S+)")re");
  const std::string copy(text);
  std::vector<update::Catalogue::Entry> expected;
  std::set<std::string> paths;
  bool repeated = false;
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), entry); it != std::sregex_iterator(); ++it) {
    repeated = repeated || !paths.insert((*it)[1]).second;
    expected.push_back({(*it)[1], (*it)[2]});
  }
  Check(repeated ? failed : !failed && catalogue.Entries() == expected);
  return 0;
}
