// NameValueCollection: the headers of an HTTP answer, by name, in the order they arrived.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zerun::Net {

// Names compare without regard to case; a name added again gains one more value under its first
// spelling and keeps its place.
class NameValueCollection {
 public:
  struct Entry {
    std::string name;
    std::vector<std::string> values;
  };

  void Add(std::string name, std::string value);
  // Every value of the name, joined by ","; none when the name is absent.
  std::optional<std::string> Get(std::string_view name) const;
  std::vector<std::string> GetValues(std::string_view name) const;
  // The names in the order first added.
  std::vector<std::string> AllKeys() const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  const Entry* Find(std::string_view name) const;

  std::vector<Entry> entries_;
};

}  // namespace Zerun::Net
