// engine::scene_detail::Document: a scene file, JSON text or either cooked form, as a compact tree that
// the loader and SceneValue walk; used by the loader and SceneValue only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::scene_detail {

struct Node;

// A member of a record, or (with an empty key) an element of a list.
struct Member {
  std::string_view key;
  const Node* value;
};

struct Node {
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, Text, List, Record };

  Kind kind = Kind::Null;
  std::uint32_t size = 0;  // the characters of a text, the members of a list or record
  union {
    bool boolean;
    std::int64_t integer;
    std::uint64_t unsignedInteger;
    double number;
    const char* text;
    const Member* members;
    std::size_t first = 0;  // while the document is read: where the characters or members begin
  };

  bool IsNull() const { return kind == Kind::Null; }
  bool IsBoolean() const { return kind == Kind::Boolean; }
  // Integer and Unsigned; a number with a fraction or exponent is a Float.
  bool IsInteger() const { return kind == Kind::Integer || kind == Kind::Unsigned; }
  bool IsNumber() const { return IsInteger() || kind == Kind::Float; }
  bool IsText() const { return kind == Kind::Text; }
  bool IsList() const { return kind == Kind::List; }
  bool IsRecord() const { return kind == Kind::Record; }

  std::string_view Text() const { return {text, size}; }
  double Number() const;
  // The members of a list or record, in the file's order.
  const Member* begin() const { return members; }
  const Member* end() const { return members + size; }
  const Node& operator[](std::size_t index) const { return *members[index].value; }
  // A record's member of that name, or null.
  const Node* Find(std::string_view key) const;
  // A number as JSON writes it.
  std::string Dump() const;
  // "a string", "the number 3" and the like, for "... expected, got ..." messages.
  std::string KindName() const;
};

// The first cooked form of a scene file, still read since published files may hold it: these three
// bytes, then the file's JSON value as CBOR (RFC 8949), its members in the file's order. The bytes are
// CBOR's own mark of a self-described item, which no JSON text begins with. Cook writes an image of
// the tree instead (scene_image.h).
inline constexpr std::string_view kCborMark = "\xD9\xD9\xF7";
inline bool IsCbor(std::string_view contents) {
  return contents.starts_with(kCborMark);
}

// Containers nest no deeper than this; the CBOR reader goes down one call a level.
inline constexpr std::size_t kMaxDepth = 256;

// A value no field can take, or nesting beyond kMaxDepth.
struct DocumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Document {
 public:
  Document() = default;
  // Its nodes point into it.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Reads `contents`, which must be one JSON value and nothing more, as text, as CBOR or as an image of
  // a tree (scene_image.h); throws nlohmann::json's parse_error for text or CBOR that is not readable,
  // its other exceptions for JSON no value can hold (a number too large for a double), ImageError for a
  // damaged image, and DocumentError. A member named twice keeps its first place and takes the last
  // value.
  void Parse(std::string_view contents);
  const Node& Root() const { return nodes_.front(); }

 private:
  class Builder;

  std::vector<Node> nodes_;
  std::vector<Member> members_;
  std::vector<char> characters_;  // of the texts and keys
};

}  // namespace engine::scene_detail
