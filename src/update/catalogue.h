// update::Catalogue: file paths to content digests in the catalogue's order, and its text form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace update {

// A map that remembers the order its entries were added in: the code comparison walks the catalogue
// in that order.
class Catalogue {
 public:
  struct Entry {
    std::string path;
    std::string digest;
    bool operator==(const Entry&) const = default;
  };

  Catalogue() = default;
  // The index refers into the entries, so a copy builds its own; a move takes the entries' storage along.
  Catalogue(const Catalogue& other);
  Catalogue& operator=(const Catalogue& other);
  Catalogue(Catalogue&&) noexcept = default;
  Catalogue& operator=(Catalogue&&) noexcept = default;

  // Appends an entry; false, and nothing changes, when the path is already there.
  bool Add(std::string path, std::string digest);
  // Room for this many entries, so that adding them moves nothing.
  void Reserve(std::size_t entries);
  // The digest of `path`, or null.
  const std::string* Find(const std::string& path) const;
  bool Contains(const std::string& path) const { return Find(path) != nullptr; }
  void Clear();

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  void Reindex();

  std::vector<Entry> entries_;
  // Paths as views of the entries' own texts: a catalogue of a thousand modules is built at every start.
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Parses catalogue text into `dict`, which is cleared first. The text holds entries of the form
//   ["path"] = "digest"
// with at most one white-space character on each side of "=". Entries are found as non-overlapping
// matches in text order, anything between them skipped: the path is one or more characters without a
// double quote; the digest is the longest run of non-blank characters after the third quote that is
// still followed by a double quote. So two entries on one line without white space between them read as
// one entry whose digest runs to the last quote. White space here is ASCII (space, tab, line feed,
// vertical tab, form feed, carriage return).
// A path that occurs twice throws UpdateError naming the entry's number (from 1) and the path; `dict` is
// left empty then.
void LuaTableToDictionary(std::string_view data, Catalogue& dict);

}  // namespace update
