/*
 * Keeps header values grouped by name in a plain vector that is searched from the front, so
 * entries stay in arrival order. Add merges a repeated name into its existing entry, which is why
 * the first match Find meets is also the only one. Get and GetValues both read through Find.
 */
#include "net/name_value_collection.h"

#include <algorithm>

namespace Zerun::Net {

namespace {

// Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 text, must match
// exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size test comes first because std::equal would otherwise read past the end of a shorter b.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

// The pointer leads into entries_, so a later Add may invalidate it.
const NameValueCollection::Entry* NameValueCollection::Find(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

void NameValueCollection::Add(std::string name, std::string value) {
  for (Entry& entry : entries_) {
    if (SameName(entry.name, name)) {
      entry.values.push_back(std::move(value));
      return;
    }
  }
  entries_.push_back(Entry{std::move(name), {std::move(value)}});
}

std::optional<std::string> NameValueCollection::Get(std::string_view name) const {
  const Entry* entry = Find(name);
  if (entry == nullptr) return std::nullopt;
  std::string joined;
  // Values "a" and "b" give "a,b"; a single empty value gives an empty string, which differs from
  // the nullopt of an absent name.
  for (std::size_t i = 0; i < entry->values.size(); ++i) {
    if (i > 0) joined += ',';
    joined += entry->values[i];
  }
  return joined;
}

std::vector<std::string> NameValueCollection::GetValues(std::string_view name) const {
  const Entry* entry = Find(name);
  return entry == nullptr ? std::vector<std::string>{} : entry->values;
}

std::vector<std::string> NameValueCollection::AllKeys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) keys.push_back(entry.name);
  return keys;
}

}  // namespace Zerun::Net
