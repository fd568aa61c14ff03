#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/SpareNodes.h"
#include "engine/Widgets.h"
#include "frontend/TextCache.h"

namespace frontend {

// Where the words of each drawn text go: rich-text runs split into words, words measured
// and broken into lines, lines aligned. A text is laid out again only when it, its size or
// its width changes.
class TextLayout {
 public:
  using CachedText = TextCache::CachedText;
  // Where a text's words go, relative to its rectangle's left edge and its block's top.
  struct Layout {
    std::string source;
    int fontSize = 0;
    bool bold = false;
    float scale = 0, width = 0, height = 0;
    engine::TextAlign align{};
    struct Placed {
      CachedText* entry;
      float x, y;
    };
    std::vector<Placed> words;
    long long used = 0;
  };

  // The words' pictures come from `cache`, which must outlive this.
  explicit TextLayout(TextCache& cache) : cache_(cache) {}

  // The text's layout in a rectangle `width` pixels wide, marked used in `frame`.
  const Layout& For(const engine::Text& text, float width, float scale, long long frame);
  // Drops the layouts not used in the last 60 frames.
  void EvictOld(long long frame);

 private:
  void LayOut(const engine::Text& text, float width, float scale, Layout& layout, long long frame);
  // Breaks the words [from, to) of scratch_ into lines no wider than `width` (a word wider
  // than that takes a line of its own), setting each word's place in its line; the ends of
  // the lines go onto `ends` when given. Returns how many lines they take.
  std::size_t Wrap(std::size_t from, std::size_t to, float width, std::vector<std::size_t>* ends);
  // Re-wraps the paragraphs in scratch_ that end on one short word, keeping their lines.
  void Balance(float width);
  Layout& LayoutOf(const engine::Text& text);

  TextCache& cache_;
  using LayoutMap = std::unordered_map<const engine::Text*, Layout>;
  LayoutMap layouts_;
  // Layouts dropped from the map leave their nodes for the next new ones: texts that come
  // and go allocate nothing once these are warm.
  static constexpr std::size_t kSpareNodes = 256;
  engine::SpareNodes<LayoutMap> spareLayouts_{kSpareNodes};
  // Buffers of the text layout, kept between layouts.
  struct Scratch {
    struct Run {
      std::string_view text;
      std::optional<int> size;
    };
    struct Word {
      CachedText* entry;
      float x;  // from its line's start
    };
    std::vector<engine::TextRun> parsed;
    std::vector<int> sizes;
    std::vector<Run> runs;
    std::vector<Word> words;
    std::vector<std::size_t> lineEnds;  // one past each line's last word
    // One past each paragraph's last word while the words are read, then past its last line.
    std::vector<std::size_t> paragraphEnds;
    std::vector<std::size_t> balanced;  // lineEnds, rebuilt by Balance
  } scratch_;
};

}  // namespace frontend
