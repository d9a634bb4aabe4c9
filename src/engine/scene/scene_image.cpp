#include "engine/scene/scene_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace engine::scene_detail {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kNodeSize = 16;
constexpr std::size_t kMemberSize = 12;
constexpr unsigned kLastKind = static_cast<unsigned>(Node::Kind::Record);
// Past this many members a record's keys are told apart by sorting them rather than pair by pair.
constexpr std::size_t kFewKeys = 16;

template <class T>
T Swapped(T value) {
  T swapped = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    swapped = static_cast<T>((swapped << 8) | (value & 0xFF));
    value = static_cast<T>(value >> 8);
  }
  return swapped;
}

template <class T>
T Load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = Swapped(value);
  return value;
}

template <class T>
void Store(std::string& out, std::size_t at, T value) {
  if constexpr (std::endian::native == std::endian::big) value = Swapped(value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the first byte of `text` lies that does not belong to well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing beyond U+10FFFF), as JSON text's strings are; text.size() when none.
std::size_t Utf8Fault(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 8) {  // ASCII, a word at a time
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
      return i;
    }
    if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return size;
}

class Writer {
 public:
  std::string Finish(const Node& root) {
    Emit(root);
    const std::size_t nodeCount = nodes_.size() / kNodeSize;
    const std::size_t memberCount = members_.size() / kMemberSize;
    if (nodeCount > std::numeric_limits<std::uint32_t>::max() ||
        characters_.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw DocumentError("a file too large for the cooked form");
    }
    std::string image(kHeaderSize, '\0');
    std::memcpy(image.data(), kImageMark.data(), kImageMark.size());
    Store<std::uint32_t>(image, 8, kImageVersion);
    Store(image, 12, static_cast<std::uint32_t>(nodeCount));
    Store(image, 16, static_cast<std::uint32_t>(memberCount));
    Store(image, 20, static_cast<std::uint32_t>(characters_.size()));
    image.reserve(kHeaderSize + nodes_.size() + members_.size() + characters_.size());
    image.append(nodes_).append(members_).append(characters_);
    return image;
  }

 private:
  // Depth first, in the file's order: a node, then the values of its members.
  std::uint64_t Emit(const Node& node) {
    const std::size_t index = nodes_.size() / kNodeSize;
    const std::size_t at = nodes_.size();
    nodes_.append(kNodeSize, '\0');
    std::uint64_t payload = 0;
    switch (node.kind) {
      case Node::Kind::Null:
        break;
      case Node::Kind::Boolean:
        payload = node.boolean ? 1 : 0;
        break;
      case Node::Kind::Integer:
        payload = static_cast<std::uint64_t>(node.integer);
        break;
      case Node::Kind::Unsigned:
        payload = node.unsignedInteger;
        break;
      case Node::Kind::Float:
        payload = std::bit_cast<std::uint64_t>(node.number);
        break;
      case Node::Kind::Text:
        payload = Characters(node.Text());
        break;
      case Node::Kind::List:
      case Node::Kind::Record: {
        const std::size_t first = members_.size() / kMemberSize;
        payload = first;
        members_.append(node.size * kMemberSize, '\0');
        for (std::size_t i = 0; i < node.size; ++i) {
          const Member& member = node.begin()[i];
          const std::size_t memberAt = (first + i) * kMemberSize;
          if (node.IsRecord()) {
            Store(members_, memberAt, static_cast<std::uint32_t>(Characters(member.key)));
            Store(members_, memberAt + 4, static_cast<std::uint32_t>(member.key.size()));
          }
          Store(members_, memberAt + 8, static_cast<std::uint32_t>(Emit(*member.value)));
        }
        break;
      }
    }
    nodes_[at] = static_cast<char>(node.kind);
    Store(nodes_, at + 4, node.size);
    Store(nodes_, at + 8, payload);
    return index;
  }

  // Where `text` begins in the characters, which hold each text once. An empty text begins at 0, which
  // is where a character begins whatever the characters are.
  std::size_t Characters(std::string_view text) {
    if (text.empty()) return 0;
    auto [found, added] = offsets_.try_emplace(text, characters_.size());
    if (added) characters_.append(text);
    return found->second;
  }

  std::string nodes_;
  std::string members_;
  std::string characters_;
  std::unordered_map<std::string_view, std::size_t> offsets_;  // views into the document written
};

class Reader {
 public:
  explicit Reader(std::string_view image) : image_(image) {}

  void Run(std::vector<Node>& nodes, std::vector<Member>& members, std::vector<char>& characters) {
    ReadHeader();
    characters.assign(characters_, characters_ + characterCount_);
    if (std::size_t fault = Utf8Fault({characters.data(), characters.size()}); fault != characters.size()) {
      Fail(CharactersAt() + fault, "the characters are not UTF-8");
    }
    // Every node is written whole before anything points at it, so the pointers are set as it goes.
    nodes.assign(nodeCount_, Node{});
    members.assign(memberCount_, Member{});
    chars_ = characters.data();
    nodes_ = nodes.data();
    members_ = members.data();
    // How deep each node lies, the root at 1; 0 until a member reaches it.
    depth_.assign(nodeCount_, 0);
    depth_[0] = 1;
    for (std::size_t i = 0; i < nodeCount_; ++i) ReadNode(i);
  }

 private:
  [[noreturn]] static void Fail(std::size_t byte, const std::string& problem) {
    throw ImageError(byte, problem);
  }

  std::size_t NodeAt(std::size_t index) const { return kHeaderSize + index * kNodeSize; }
  std::size_t MemberAt(std::size_t index) const { return NodeAt(nodeCount_) + index * kMemberSize; }
  std::size_t CharactersAt() const { return MemberAt(memberCount_); }

  void ReadHeader() {
    const std::size_t marked = std::min(image_.size(), kImageMark.size());
    for (std::size_t i = 0; i < marked; ++i) {
      if (image_[i] != kImageMark[i]) Fail(i, "the mark of a scene image is damaged");
    }
    if (image_.size() < kHeaderSize) Fail(image_.size(), "cut short in the header");
    if (std::uint32_t version = Load<std::uint32_t>(image_.data() + 8); version != kImageVersion) {
      Fail(8, fmt::format("format version {}, where this host reads version {}", version, kImageVersion));
    }
    nodeCount_ = Load<std::uint32_t>(image_.data() + 12);
    memberCount_ = Load<std::uint32_t>(image_.data() + 16);
    characterCount_ = Load<std::uint32_t>(image_.data() + 20);
    if (nodeCount_ == 0) Fail(12, "no nodes, not even the root");
    if (memberCount_ != nodeCount_ - 1) {
      Fail(16, fmt::format("{} members for {} nodes, where every node but the root is the value of one",
                           memberCount_, nodeCount_));
    }
    // Counts below 2^32 each: no sum overflows.
    const std::size_t end = CharactersAt() + characterCount_;
    if (image_.size() < end) {
      const char* part = image_.size() < MemberAt(0)      ? "the nodes"
                         : image_.size() < CharactersAt() ? "the members"
                                                          : "the characters";
      Fail(image_.size(), fmt::format("cut short in {}: the header's counts make {} bytes", part, end));
    }
    if (image_.size() > end) {
      const std::size_t more = image_.size() - end;
      Fail(end, fmt::format("{} byte{} after the characters", more, more == 1 ? "" : "s"));
    }
    nodeBytes_ = image_.data() + NodeAt(0);
    memberBytes_ = image_.data() + MemberAt(0);
    characters_ = image_.data() + CharactersAt();
  }

  // A text (of node `index`) or a key (of member `index`) of `size` characters from `offset`: within the
  // characters, and whole characters.
  void CheckText(std::size_t byte, std::size_t index, bool key, std::uint64_t offset,
                 std::uint64_t size) const {
    const bool within = offset <= characterCount_ && size <= characterCount_ - offset;
    const std::size_t end = within ? offset + size : 0;
    if (within && !(offset < characterCount_ && IsContinuation(chars_[offset])) &&
        !(end < characterCount_ && IsContinuation(chars_[end]))) {
      return;
    }
    const std::string what =
        key ? fmt::format("member {}: a key", index) : fmt::format("node {}: a text", index);
    if (!within) {
      Fail(byte, fmt::format("{} of {} from character {}, beyond the {} characters", what, size, offset,
                             characterCount_));
    }
    Fail(byte, what + " that begins or ends inside a character");
  }

  void ReadNode(std::size_t index) {
    const char* bytes = nodeBytes_ + index * kNodeSize;
    const std::size_t byte = NodeAt(index);
    const std::size_t depth = depth_[index];
    if (depth == 0) Fail(byte, fmt::format("node {} is the value of no member", index));
    const auto kind = static_cast<unsigned char>(bytes[0]);
    if (kind > kLastKind) Fail(byte, fmt::format("node {}: kind {} is no kind of value", index, kind));
    if (bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) {
      Fail(byte + 1, fmt::format("node {}: the bytes after its kind are not zero", index));
    }
    const auto size = Load<std::uint32_t>(bytes + 4);
    const auto payload = Load<std::uint64_t>(bytes + 8);
    Node& node = nodes_[index];
    node.kind = static_cast<Node::Kind>(kind);
    node.size = size;
    if (size != 0 && !node.IsText() && !node.IsList() && !node.IsRecord()) {
      Fail(byte + 4, fmt::format("node {}: a size of {} for a value that has none", index, size));
    }
    switch (node.kind) {
      case Node::Kind::Null:
        if (payload != 0) Fail(byte + 8, fmt::format("node {}: a payload for null", index));
        break;
      case Node::Kind::Boolean:
        if (payload > 1) Fail(byte + 8, fmt::format("node {}: a boolean of {}", index, payload));
        node.boolean = payload == 1;
        break;
      case Node::Kind::Integer:
        node.integer = static_cast<std::int64_t>(payload);
        break;
      case Node::Kind::Unsigned:
        node.unsignedInteger = payload;
        break;
      case Node::Kind::Float:
        node.number = std::bit_cast<double>(payload);
        if (!std::isfinite(node.number))
          Fail(byte + 8, fmt::format("node {}: a number that is infinite or not a number", index));
        break;
      case Node::Kind::Text:
        CheckText(byte + 4, index, false, payload, size);
        node.text = chars_ + payload;
        break;
      case Node::Kind::List:
      case Node::Kind::Record:
        if (depth > kMaxDepth) {
          Fail(byte, fmt::format("lists and objects nested deeper than {} levels", kMaxDepth));
        }
        if (payload > memberCount_ || size > memberCount_ - payload) {
          Fail(byte + 4, fmt::format("node {}: {} members from {}, beyond the {} members", index, size,
                                     payload, memberCount_));
        }
        node.members = members_ + payload;
        for (std::size_t i = payload; i < payload + size; ++i)
          ReadMember(i, index, node.IsRecord(), depth + 1);
        if (node.IsRecord()) CheckKeys(node, payload);
        break;
    }
  }

  void ReadMember(std::size_t index, std::size_t parent, bool inRecord, std::size_t depth) {
    const char* bytes = memberBytes_ + index * kMemberSize;
    const std::size_t byte = MemberAt(index);
    const auto keyAt = Load<std::uint32_t>(bytes);
    const auto keySize = Load<std::uint32_t>(bytes + 4);
    const auto value = Load<std::uint32_t>(bytes + 8);
    if (value >= nodeCount_) {
      Fail(byte + 8, fmt::format("member {}: node {}, beyond the {} nodes", index, value, nodeCount_));
    }
    if (value <= parent) {
      Fail(byte + 8, fmt::format("member {}: node {}, which does not come after its list or object (node {})",
                                 index, value, parent));
    }
    if (depth_[value] != 0) {
      Fail(byte + 8, fmt::format("member {}: node {}, which is already the value of a member", index, value));
    }
    depth_[value] = static_cast<std::uint16_t>(depth);
    Member& member = members_[index];
    member.value = nodes_ + value;
    if (inRecord) {
      CheckText(byte, index, true, keyAt, keySize);
      member.key = std::string_view(chars_ + keyAt, keySize);
    } else if (keyAt != 0 || keySize != 0) {
      Fail(byte, fmt::format("member {}: a key for an element of a list", index));
    }
  }

  // A record's keys differ, as in a record read from text, where a member named again takes the place
  // of the first.
  void CheckKeys(const Node& record, std::size_t first) const {
    std::size_t repeated = record.size;  // the first member whose key an earlier one has
    if (record.size <= kFewKeys) {
      for (std::size_t i = 1; i < record.size && repeated == record.size; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (record.members[i].key == record.members[j].key) {
            repeated = i;
            break;
          }
        }
      }
    } else {
      std::vector<std::size_t> order(record.size);
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      auto key = [&](std::size_t i) { return record.members[i].key; };
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return key(a) < key(b) || (key(a) == key(b) && a < b); });
      for (std::size_t i = 1; i < order.size(); ++i) {
        if (key(order[i]) == key(order[i - 1])) repeated = std::min(repeated, order[i]);
      }
    }
    if (repeated != record.size) {
      Fail(MemberAt(first + repeated), fmt::format("member {}: the key '{}' again in the same object",
                                                   first + repeated, record.members[repeated].key));
    }
  }

  std::string_view image_;
  std::size_t nodeCount_ = 0;
  std::size_t memberCount_ = 0;
  std::size_t characterCount_ = 0;
  const char* nodeBytes_ = nullptr;
  const char* memberBytes_ = nullptr;
  const char* characters_ = nullptr;  // in the image
  const char* chars_ = nullptr;       // copied
  Node* nodes_ = nullptr;
  Member* members_ = nullptr;
  std::vector<std::uint16_t> depth_;
};

}  // namespace

std::string WriteImage(const Node& root) {
  return Writer().Finish(root);
}

void ReadImage(std::string_view image, std::vector<Node>& nodes, std::vector<Member>& members,
               std::vector<char>& characters) {
  Reader(image).Run(nodes, members, characters);
}

}  // namespace engine::scene_detail
