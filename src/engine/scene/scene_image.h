// engine::scene_detail::WriteImage and ReadImage: the cooked form of a scene file, the loader's own tree
// (scene_document.h) laid out flat, so that reading it is checking it and copying it into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_document.h"

namespace engine::scene_detail {

// An image is, every number little-endian and nothing after it:
//   header      the mark kImageMark (8 bytes), the format version (u32), and the number of nodes, of
//               members and of characters (u32 each): 24 bytes
//   nodes       16 bytes each: the kind (u8, Node::Kind), three zero bytes, the size (u32: a text's
//               characters, a list's or record's members, 0 for the rest), and the payload (u64): 0 for
//               null, 0 or 1 for a boolean, a number's bits, where a text begins in the characters, or
//               for a list or record (node k) the p such that its members begin at member k + p
//   members     12 bytes each: where the key begins in the characters and its size (0 and 0 in a list),
//               and the distance d (at least 1) from its list or record (node k) to the value (node k + d)
//               (u32 each)
//   characters  of the texts and keys, UTF-8; texts and keys may share them
// Node 0 is the root. Every other node is the value of one member of one list or record that comes
// before it, so the nodes are a tree and there is one member fewer than there are nodes. A record's keys
// differ, a number with a fraction is finite, and lists and records nest at most kMaxDepth deep: an
// image holds only what JSON text read into a Document can. Members and values are placed relative to
// their list or record, not absolutely, so that a shape of tree repeated is the same bytes repeated, which
// a compressed package holds in a fraction of their size.
inline constexpr std::string_view kImageMark{
    "\x89"
    "SCENE\r\n",
    8};
inline constexpr std::uint32_t kImageVersion = 1;

// Whether `contents` are meant as an image: they begin as its mark does, with a byte that no JSON text and
// no CBOR-cooked file begins with. The rest of the mark is checked when the image is read.
inline bool IsImage(std::string_view contents) {
  return !contents.empty() && contents.front() == kImageMark.front();
}

// Either cooked form: an image, or CBOR (which is only read, no longer written).
inline bool IsCooked(std::string_view contents) {
  return IsImage(contents) || IsCbor(contents);
}

// The image of the tree under `root`, its nodes in the order of the file, each text and key stored once.
// Throws DocumentError for a tree too large for the image's 32-bit counts.
std::string WriteImage(const Node& root);

// A fault in an image, at the byte offset `byte`.
struct ImageError : std::runtime_error {
  ImageError(std::size_t at, const std::string& problem) : std::runtime_error(problem), byte(at) {}
  std::size_t byte;
};

// Checks `image` whole and fills the three vectors with its tree, node 0 the root and every pointer set;
// what they held before is dropped.
// Throws ImageError for the first fault; nothing is allocated before the counts are checked against the
// image's length.
void ReadImage(std::string_view image, std::vector<Node>& nodes, std::vector<Member>& members,
               std::vector<char>& characters);

}  // namespace engine::scene_detail
