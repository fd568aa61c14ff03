#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

// Keeps the nodes erased from a node-based map (std::map, std::unordered_map) for its next
// insertions, with the buffers of their keys and values: a map whose entries come and go
// (words on screen, changed keys) allocates nothing once this holds as many nodes as leave
// the map in a while. At most `most` nodes are kept. A copy keeps none.
template <class Map>
class SpareNodes {
 public:
  // Room for `most` kept nodes is made here, so that keeping one never allocates.
  explicit SpareNodes(std::size_t most) : most_(most) { nodes_.reserve(most); }
  SpareNodes(const SpareNodes& other) : SpareNodes(other.most_) {}
  SpareNodes& operator=(const SpareNodes&) { return *this; }
  SpareNodes(SpareNodes&&) noexcept = default;
  SpareNodes& operator=(SpareNodes&&) noexcept = default;

  // Erases the entry at `it`, keeping its node; returns the entry after it.
  typename Map::iterator Erase(Map& map, typename Map::iterator it) {
    auto next = std::next(it);
    typename Map::node_type node = map.extract(it);
    if (nodes_.size() < most_) nodes_.push_back(std::move(node));
    return next;
  }
  // Erases every entry whose value `drop` is true for, keeping the nodes; `drop` may give
  // back what the value holds before it goes.
  template <class Drop>
  void EraseIf(Map& map, Drop&& drop) {
    for (auto it = map.begin(); it != map.end();) it = drop(it->second) ? Erase(map, it) : std::next(it);
  }
  // Inserts `key` (not in the map), into a kept node when there is one, the key assigned
  // into the buffers of the one it held. Its value is then what that node held (else a new
  // value): the caller sets it, best by assigning into its buffers.
  template <class K>
  typename Map::iterator Take(Map& map, const K& key) {
    if (nodes_.empty()) return map.try_emplace(key).first;
    typename Map::node_type node = std::move(nodes_.back());
    nodes_.pop_back();
    node.key() = key;
    return map.insert(std::move(node)).position;
  }

 private:
  std::vector<typename Map::node_type> nodes_;
  std::size_t most_;
};

}  // namespace engine
