#include "update/catalogue.h"

#include "update/update_error.h"

namespace update {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Finds entries in one pass. A failed attempt at a "[" must not rescan the digest's run of non-blank
// characters that the previous attempt already measured, or text made of many unfinished entries
// would take time quadratic in its length.
class EntryScanner {
 public:
  explicit EntryScanner(std::string_view text) : text_(text) {}

  // The next entry at or after `pos`: true with `path`, `digest` and `pos` past the entry; false when
  // there is none.
  bool Next(std::size_t& pos, std::string_view& path, std::string_view& digest) {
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

  bool MatchAt(std::size_t at, std::string_view& path, std::string_view& digest, std::size_t& end) {
    const std::size_t pathStart = at + 2;
    const std::size_t pathEnd = text_.find('"', pathStart);
    if (pathEnd == std::string_view::npos || pathEnd == pathStart) return false;
    if (pathEnd + 1 >= text_.size() || text_[pathEnd + 1] != ']') return false;
    std::size_t k = pathEnd + 2;
    if (!BlankThen(k, '=') || !BlankThen(k, '"')) return false;
    const std::size_t quote = LastQuoteOfRun(k);
    if (quote == std::string_view::npos) return false;
    path = text_.substr(pathStart, pathEnd - pathStart);
    digest = text_.substr(k, quote - k);
    end = quote + 1;
    return true;
  }

  // The last double quote after `from` in the run of non-blank characters starting at `from`.
  std::size_t LastQuoteOfRun(std::size_t from) {
    if (from < runFrom_ || from >= runEnd_) {
      std::size_t i = from;
      std::size_t quote = std::string_view::npos;
      while (i < text_.size() && !IsBlank(text_[i])) {
        if (i == runFrom_ && runFrom_ < runEnd_) {  // the rest of this run is measured already
          if (runQuote_ != std::string_view::npos) quote = runQuote_;
          i = runEnd_;
          break;
        }
        if (text_[i] == '"') quote = i;
        ++i;
      }
      runFrom_ = from;
      runEnd_ = i;
      runQuote_ = quote;
    }
    return runQuote_ != std::string_view::npos && runQuote_ > from ? runQuote_ : std::string_view::npos;
  }

  std::string_view text_;
  // The run measured last: [runFrom_, runEnd_) holds no blank; runQuote_ is its last quote.
  std::size_t runFrom_ = 0;
  std::size_t runEnd_ = 0;
  std::size_t runQuote_ = std::string_view::npos;
};

}  // namespace

bool Catalogue::Add(std::string path, std::string digest) {
  const auto [where, fresh] = index_.try_emplace(path, entries_.size());
  if (!fresh) return false;
  entries_.push_back(Entry{std::move(path), std::move(digest)});
  return true;
}

const std::string* Catalogue::Find(const std::string& path) const {
  const auto found = index_.find(path);
  return found == index_.end() ? nullptr : &entries_[found->second].digest;
}

void Catalogue::Clear() {
  entries_.clear();
  index_.clear();
}

void LuaTableToDictionary(std::string_view data, Catalogue& dict) {
  dict.Clear();
  Catalogue parsed;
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
