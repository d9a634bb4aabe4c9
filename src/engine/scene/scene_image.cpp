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
  std::size_t Emit(const Node& node) {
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
        // Each node from 1 up to this one is the value of a member already laid out, so its members
        // begin at or after member `index`.
        const std::size_t first = members_.size() / kMemberSize;
        payload = first - index;
        members_.append(node.size * kMemberSize, '\0');
        for (std::size_t i = 0; i < node.size; ++i) {
          const Member& member = node.begin()[i];
          const std::size_t memberAt = (first + i) * kMemberSize;
          if (node.IsRecord()) {
            Store(members_, memberAt, static_cast<std::uint32_t>(Characters(member.key)));
            Store(members_, memberAt + 4, static_cast<std::uint32_t>(member.key.size()));
          }
          Store(members_, memberAt + 8, static_cast<std::uint32_t>(Emit(*member.value) - index));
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

// The header is checked whole first; then the nodes are read in order and, at each list or record, its
// members. Each node and member takes a few comparisons, and which of them failed is worked out only
// once one has.
class Reader {
 public:
  explicit Reader(std::string_view image) : image_(image) {}

  void Run(std::vector<Node>& nodes, std::vector<Member>& members, std::vector<char>& characters) {
    ReadHeader();
    const std::size_t n = nodeCount_, m = memberCount_, c = characterCount_;
    // A zero after the characters, so that the character after any text can be looked at.
    characters.reserve(c + 1);
    characters.assign(image_.data() + CharactersAt(), image_.data() + CharactersAt() + c);
    characters.push_back('\0');
    if (std::size_t fault = Utf8Fault({characters.data(), c}); fault != c) {
      Fail(CharactersAt() + fault, "the characters are not UTF-8");
    }
    // Every node and member has its place before anything points at it, so pointers are set as it goes.
    // Nodes begin zeroed, whatever the vectors held before: a node's size tells whether it was reached.
    nodes.clear();
    members.clear();
    nodes.resize(n);
    members.resize(m);
    nodes_ = nodes.data();
    members_ = members.data();
    text_ = characters.data();
    // Until a node is read, its size holds how deep it lies, the root at 1: 0 while no member has reached
    // it.
    nodes_[0].size = 1;

    // Locals, which no store in the loop can change.
    Node* const out = nodes_;
    Member* const outMembers = members_;
    const char* const text = text_;
    const char* const nodeBytes = image_.data() + NodeAt(0);
    const char* const memberBytes = image_.data() + MemberAt(0);
    for (std::size_t i = 0; i < n; ++i) {
      const char* const bytes = nodeBytes + i * kNodeSize;
      const auto head = Load<std::uint32_t>(bytes);  // the kind, then three zero bytes
      const auto size = Load<std::uint32_t>(bytes + 4);
      const auto payload = Load<std::uint64_t>(bytes + 8);
      Node& node = out[i];
      const std::size_t level = node.size;
      if (level == 0 || head > kLastKind) FailNode(i, level);
      node.kind = static_cast<Node::Kind>(head);
      node.size = size;
      switch (node.kind) {
        case Node::Kind::Null:
          if (size != 0 || payload != 0) FailNode(i, level);
          break;
        case Node::Kind::Boolean:
          if (size != 0 || payload > 1) FailNode(i, level);
          node.boolean = payload != 0;
          break;
        case Node::Kind::Integer:
          if (size != 0) FailNode(i, level);
          node.integer = static_cast<std::int64_t>(payload);
          break;
        case Node::Kind::Unsigned:
          if (size != 0) FailNode(i, level);
          node.unsignedInteger = payload;
          break;
        case Node::Kind::Float:
          node.number = std::bit_cast<double>(payload);
          if (size != 0 || !std::isfinite(node.number)) FailNode(i, level);
          break;
        case Node::Kind::Text:
          if (!Whole(text, c, payload, size)) FailNode(i, level);
          node.text = text + payload;
          break;
        case Node::Kind::List:
        case Node::Kind::Record: {
          // m >= i: the header holds one member fewer than nodes.
          if (level > kMaxDepth || payload > m - i || size > m - i - payload) FailNode(i, level);
          const std::size_t first = i + payload;
          const std::size_t last = n - 1 - i;  // the distance to the last node
          node.members = outMembers + first;
          const bool record = node.IsRecord();
          for (std::size_t j = first; j < first + size; ++j) {
            const char* const entry = memberBytes + j * kMemberSize;
            const auto keyAt = Load<std::uint32_t>(entry);
            const auto keySize = Load<std::uint32_t>(entry + 4);
            const auto distance = Load<std::uint32_t>(entry + 8);
            // After its list or record, within the nodes (from 1 to `last`, in one comparison: 0 less 1 is
            // the largest size), and the value of no other member.
            if (distance - std::size_t{1} >= last) FailMember(j, i);
            const std::size_t value = i + distance;
            if (out[value].size != 0) FailMember(j, i);
            out[value].size = static_cast<std::uint32_t>(level + 1);
            Member& member = outMembers[j];
            member.value = out + value;
            if (!record) {
              if (keyAt != 0 || keySize != 0) FailMember(j, i);
              continue;
            }
            if (!Whole(text, c, keyAt, keySize)) FailMember(j, i);
            member.key = std::string_view(text + keyAt, keySize);
            if (size <= kFewKeys) {
              for (const Member* earlier = node.members; earlier != &member; ++earlier) {
                if (earlier->key == member.key) FailMember(j, i);
              }
            }
          }
          if (record && size > kFewKeys) CheckManyKeys(node, first, i);
          break;
        }
      }
    }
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
  }

  // Whether `size` characters from `offset` lie within the characters and are whole characters. The
  // characters as a whole are UTF-8, so the text is when it neither begins nor ends inside a character.
  static bool Whole(const char* text, std::size_t count, std::uint64_t offset, std::uint64_t size) {
    return offset <= count && size <= count - offset && !IsContinuation(text[offset]) &&
           !IsContinuation(text[offset + size]);
  }

  // The fault of a text (of node `index`) or a key (of member `index`) that is not Whole.
  [[noreturn]] void FailText(std::size_t byte, std::size_t index, bool key, std::uint64_t offset,
                             std::uint64_t size) const {
    const std::string what =
        key ? fmt::format("member {}: a key", index) : fmt::format("node {}: a text", index);
    if (offset > characterCount_ || size > characterCount_ - offset) {
      Fail(byte, fmt::format("{} of {} from character {}, beyond the {} characters", what, size, offset,
                             characterCount_));
    }
    Fail(byte, what + " that begins or ends inside a character");
  }

  // What is wrong with node `index`, `level` deep, which the reading loop found wrong.
  [[noreturn]] void FailNode(std::size_t index, std::size_t level) const {
    const char* bytes = image_.data() + NodeAt(index);
    const std::size_t byte = NodeAt(index);
    if (level == 0) Fail(byte, fmt::format("node {} is the value of no member", index));
    const auto kind = static_cast<unsigned char>(bytes[0]);
    if (kind > kLastKind) Fail(byte, fmt::format("node {}: kind {} is no kind of value", index, kind));
    if (bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) {
      Fail(byte + 1, fmt::format("node {}: the bytes after its kind are not zero", index));
    }
    const auto size = Load<std::uint32_t>(bytes + 4);
    const auto payload = Load<std::uint64_t>(bytes + 8);
    switch (static_cast<Node::Kind>(kind)) {
      case Node::Kind::Text:
        FailText(byte + 4, index, false, payload, size);
      case Node::Kind::List:
      case Node::Kind::Record:
        if (level > kMaxDepth) {
          Fail(byte, fmt::format("lists and objects nested deeper than {} levels", kMaxDepth));
        }
        Fail(byte + 4, fmt::format("node {}: {} members from member {} + {}, beyond the {} members", index,
                                   size, index, payload, memberCount_));
      default:
        break;
    }
    if (size != 0)
      Fail(byte + 4, fmt::format("node {}: a size of {} for a value that has none", index, size));
    switch (static_cast<Node::Kind>(kind)) {
      case Node::Kind::Null:
        Fail(byte + 8, fmt::format("node {}: a payload for null", index));
      case Node::Kind::Boolean:
        Fail(byte + 8, fmt::format("node {}: a boolean of {}", index, payload));
      default:
        Fail(byte + 8, fmt::format("node {}: a number that is infinite or not a number", index));
    }
  }

  // What is wrong with member `index` of node `parent`, which the reading loop found wrong.
  [[noreturn]] void FailMember(std::size_t index, std::size_t parent) const {
    const char* bytes = image_.data() + MemberAt(index);
    const std::size_t byte = MemberAt(index);
    const auto keyAt = Load<std::uint32_t>(bytes);
    const auto keySize = Load<std::uint32_t>(bytes + 4);
    const auto distance = Load<std::uint32_t>(bytes + 8);
    if (distance == 0) {
      Fail(byte + 8, fmt::format("member {}: node {} + 0, which does not come after its list or object",
                                 index, parent));
    }
    if (distance >= nodeCount_ - parent) {
      Fail(byte + 8,
           fmt::format("member {}: node {} + {}, beyond the {} nodes", index, parent, distance, nodeCount_));
    }
    // The loop gives a member its node once the node is found free.
    const std::size_t value = parent + distance;
    if (nodes_[value].size != 0 && members_[index].value != nodes_ + value) {
      Fail(byte + 8, fmt::format("member {}: node {} + {}, which is already the value of a member", index,
                                 parent, distance));
    }
    if (!nodes_[parent].IsRecord())
      Fail(byte, fmt::format("member {}: a key for an element of a list", index));
    if (!Whole(text_, characterCount_, keyAt, keySize)) FailText(byte, index, true, keyAt, keySize);
    Fail(byte, fmt::format("member {}: the key '{}' again in the same object", index,
                           std::string_view(text_ + keyAt, keySize)));
  }

  // The keys of a large record differ: sorted, no two neighbours are equal.
  void CheckManyKeys(const Node& record, std::size_t first, std::size_t parent) const {
    std::vector<std::size_t> order(record.size);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&](std::size_t i) { return record.members[i].key; };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return key(a) < key(b) || (key(a) == key(b) && a < b); });
    std::size_t repeated = record.size;  // the first member whose key an earlier one has
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (key(order[i]) == key(order[i - 1])) repeated = std::min(repeated, order[i]);
    }
    if (repeated != record.size) FailMember(first + repeated, parent);
  }

  std::string_view image_;
  std::size_t nodeCount_ = 0;
  std::size_t memberCount_ = 0;
  std::size_t characterCount_ = 0;
  Node* nodes_ = nullptr;
  Member* members_ = nullptr;
  const char* text_ = nullptr;  // the characters, copied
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
