#include "update/catalogue.h"

#include "update/update_error.h"

namespace update {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One attempt per "[\"" in the text. The scans of a failed attempt end before the next place where an
// entry can start, and what a match scanned past its end holds no quote, so the text is read a bounded
// number of times over.
class EntryScanner {
 public:
  explicit EntryScanner(std::string_view text) : text_(text) {}

  // The next entry at or after `pos`: true with `path`, `digest` and `pos` past the entry; false when
  // there is none.
  bool Next(std::size_t& pos, std::string_view& path, std::string_view& digest) const {
    for (std::size_t at = text_.find("[\"", pos); at != std::string_view::npos;
         at = text_.find("[\"", at + 1)) {
      if (std::size_t end = 0; MatchAt(at, path, digest, end)) {
        pos = end;
        return true;
      }
    }
    return false;
  }

 private:
  // One optional blank, then `mark`; `k` moves past both.
  bool BlankThen(std::size_t& k, char mark) const {
    if (k + 1 < text_.size() && IsBlank(text_[k]) && text_[k + 1] == mark) {
      k += 2;
      return true;
    }
    if (k < text_.size() && text_[k] == mark) {
      k += 1;
      return true;
    }
    return false;
  }

  bool MatchAt(std::size_t at, std::string_view& path, std::string_view& digest, std::size_t& end) const {
    const std::size_t pathStart = at + 2;
    const std::size_t pathEnd = text_.find('"', pathStart);
    if (pathEnd == std::string_view::npos || pathEnd == pathStart) return false;
    if (pathEnd + 1 >= text_.size() || text_[pathEnd + 1] != ']') return false;
    std::size_t k = pathEnd + 2;
    if (!BlankThen(k, '=') || !BlankThen(k, '"')) return false;
    // The digest: the longest run of non-blank characters that a quote still follows.
    std::size_t quote = std::string_view::npos;
    for (std::size_t i = k; i < text_.size() && !IsBlank(text_[i]); ++i) {
      if (text_[i] == '"' && i > k) quote = i;
    }
    if (quote == std::string_view::npos) return false;
    path = text_.substr(pathStart, pathEnd - pathStart);
    digest = text_.substr(k, quote - k);
    end = quote + 1;
    return true;
  }

  std::string_view text_;
};

}  // namespace

Catalogue::Catalogue(const Catalogue& other) : entries_(other.entries_) {
  Reindex();
}

Catalogue& Catalogue::operator=(const Catalogue& other) {
  if (this != &other) {
    entries_ = other.entries_;
    Reindex();
  }
  return *this;
}

void Catalogue::Reindex() {
  index_.clear();
  index_.reserve(entries_.capacity());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].path, i);
}

void Catalogue::Reserve(std::size_t entries) {
  if (entries <= entries_.capacity()) return;
  entries_.reserve(entries);
  Reindex();
}

bool Catalogue::Add(std::string path, std::string digest) {
  if (index_.contains(path)) return false;
  // Growing moves the entries, and short paths live inside them: the views must follow.
  const bool grows = entries_.size() == entries_.capacity();
  entries_.push_back(Entry{std::move(path), std::move(digest)});
  if (grows) {
    Reindex();
  } else {
    index_.emplace(entries_.back().path, entries_.size() - 1);
  }
  return true;
}

const std::string* Catalogue::Find(const std::string& path) const {
  const auto found = index_.find(std::string_view(path));
  return found == index_.end() ? nullptr : &entries_[found->second].digest;
}

void Catalogue::Clear() {
  entries_.clear();
  index_.clear();
}

void LuaTableToDictionary(std::string_view data, Catalogue& dict) {
  dict.Clear();
  Catalogue parsed;
  // An entry begins at every "[\"", or fewer: counting them costs less than growing as entries come.
  std::size_t starts = 0;
  for (std::size_t at = data.find("[\""); at != std::string_view::npos; at = data.find("[\"", at + 2))
    ++starts;
  parsed.Reserve(starts);
  EntryScanner scanner(data);
  std::size_t pos = 0;
  std::string_view path;
  std::string_view digest;
  while (scanner.Next(pos, path, digest)) {
    if (!parsed.Add(std::string(path), std::string(digest))) {
      throw UpdateError("catalogue entry " + std::to_string(parsed.Size() + 1) +
                        ": path repeated: " + std::string(path));
    }
  }
  dict = std::move(parsed);
}

}  // namespace update
