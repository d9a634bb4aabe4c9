#include "engine/scene/scene_document.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_image.h"

namespace engine::scene_detail {

double Node::Number() const {
  switch (kind) {
    case Kind::Integer:
      return static_cast<double>(integer);
    case Kind::Unsigned:
      return static_cast<double>(unsignedInteger);
    default:
      return number;
  }
}

const Node* Node::Find(std::string_view key) const {
  for (const Member& member : *this) {
    if (member.key == key) return member.value;
  }
  return nullptr;
}

std::string Node::Dump() const {
  switch (kind) {
    case Kind::Integer:
      return nlohmann::json(integer).dump();
    case Kind::Unsigned:
      return nlohmann::json(unsignedInteger).dump();
    default:
      return nlohmann::json(number).dump();
  }
}

std::string Node::KindName() const {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return boolean ? "true" : "false";
    case Kind::Integer:
    case Kind::Unsigned:
    case Kind::Float:
      return "the number " + Dump();
    case Kind::Text:
      return "a string";
    case Kind::List:
      return fmt::format("a list of {}", size);
    case Kind::Record:
      return "an object";
  }
  return "a value of another kind";
}

// nlohmann::json's SAX events straight into the tree, without the library's own tree in between. Nodes
// are made in the file's order; a container's members gather on a stack until it ends, and then move
// into one block. Positions are kept as indices until the end, when the vectors no longer grow.
class Document::Builder {
 public:
  Builder(Document& document, std::size_t expectedNodes) : document_(document) {
    members_.reserve(expectedNodes);
  }

  bool null() { return Add({}); }
  bool boolean(bool value) {
    Node node;
    node.kind = Node::Kind::Boolean;
    node.boolean = value;
    return Add(node);
  }
  bool number_integer(std::int64_t value) {
    Node node;
    node.kind = Node::Kind::Integer;
    node.integer = value;
    return Add(node);
  }
  bool number_unsigned(std::uint64_t value) {
    Node node;
    node.kind = Node::Kind::Unsigned;
    node.unsignedInteger = value;
    return Add(node);
  }
  bool number_float(double value, const std::string& /*text*/) {
    Node node;
    node.kind = Node::Kind::Float;
    node.number = value;
    return Add(node);
  }
  bool string(std::string& value) {
    Node node;
    node.kind = Node::Kind::Text;
    node.first = Characters(value);
    node.size = static_cast<std::uint32_t>(value.size());
    return Add(node);
  }
  // Only CBOR can hold one, and no field takes it.
  bool binary(nlohmann::json::binary_t& /*value*/) {
    throw DocumentError("a byte string, which no field takes");
  }

  bool start_object(std::size_t /*elements*/) { return Open(Node::Kind::Record); }
  bool start_array(std::size_t /*elements*/) { return Open(Node::Kind::List); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& name) {
    // A key named again in the same record takes the place it had.
    replacing_ = kNone;
    for (std::size_t i = open_.back().pending; i < pending_.size(); ++i) {
      const Pending& earlier = pending_[i];
      if (std::string_view(document_.characters_.data() + earlier.key, earlier.keySize) == name) {
        replacing_ = i;
        return true;
      }
    }
    key_ = Characters(name);
    keySize_ = name.size();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& error) {
    throw error;
  }

  void Finish() {
    Document& d = document_;
    d.members_.reserve(members_.size());
    for (const Pending& member : members_) {
      d.members_.push_back({std::string_view(d.characters_.data() + member.key, member.keySize), nullptr});
    }
    for (std::size_t i = 0; i < members_.size(); ++i) d.members_[i].value = &d.nodes_[members_[i].node];
    for (Node& node : d.nodes_) {
      if (node.kind == Node::Kind::Text) {
        node.text = d.characters_.data() + node.first;
      } else if (node.kind == Node::Kind::List || node.kind == Node::Kind::Record) {
        node.members = d.members_.data() + node.first;
      }
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Pending {
    std::size_t key;  // into the characters
    std::size_t keySize;
    std::size_t node;
  };
  struct OpenContainer {
    std::size_t node;
    std::size_t pending;  // where its members begin on the stack
  };

  std::size_t Characters(const std::string& text) {
    std::size_t at = document_.characters_.size();
    document_.characters_.insert(document_.characters_.end(), text.begin(), text.end());
    return at;
  }

  bool Add(const Node& node) {
    std::size_t index = document_.nodes_.size();
    document_.nodes_.push_back(node);
    if (open_.empty()) return true;  // the root
    if (replacing_ != kNone) {
      pending_[replacing_].node = index;
      replacing_ = kNone;
    } else if (document_.nodes_[open_.back().node].kind == Node::Kind::Record) {
      pending_.push_back({key_, keySize_, index});
    } else {
      pending_.push_back({0, 0, index});
    }
    return true;
  }

  bool Open(Node::Kind kind) {
    if (open_.size() >= kMaxDepth) {
      throw DocumentError(fmt::format("lists and objects nested deeper than {} levels", kMaxDepth));
    }
    Node node;
    node.kind = kind;
    Add(node);
    open_.push_back({document_.nodes_.size() - 1, pending_.size()});
    return true;
  }

  bool Close() {
    const OpenContainer open = open_.back();
    open_.pop_back();
    Node& node = document_.nodes_[open.node];
    node.first = members_.size();
    node.size = static_cast<std::uint32_t>(pending_.size() - open.pending);
    members_.insert(members_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(open.pending),
                    pending_.end());
    pending_.resize(open.pending);
    return true;
  }

  Document& document_;
  std::vector<OpenContainer> open_;
  std::vector<Pending> pending_;  // the members of the open containers, innermost last
  std::vector<Pending> members_;  // of closed containers, each container's in one block
  std::size_t key_ = 0;
  std::size_t keySize_ = 0;
  std::size_t replacing_ = kNone;
};

void Document::Parse(std::string_view contents) {
  nodes_.clear();
  members_.clear();
  characters_.clear();
  if (IsImage(contents)) {
    ReadImage(contents, nodes_, members_, characters_);
    return;
  }
  // No text or key is longer than it is in the file, and a value takes at least a byte of CBOR and a
  // few characters of text.
  const bool cbor = IsCbor(contents);
  characters_.reserve(contents.size());
  nodes_.reserve(contents.size() / (cbor ? 8 : 12));
  Builder builder(*this, nodes_.capacity());
  if (cbor) {
    contents.remove_prefix(kCborMark.size());
    nlohmann::json::sax_parse(contents, &builder, nlohmann::json::input_format_t::cbor);
  } else {
    nlohmann::json::sax_parse(contents, &builder);
  }
  builder.Finish();
}

}  // namespace engine::scene_detail
