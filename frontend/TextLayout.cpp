#include "frontend/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace frontend {

const TextLayout::Layout& TextLayout::For(const engine::Text& text, float width, float scale, long long frame) {
  // Laid out once per change of the text, its size or its width; drawn from the layout.
  Layout& layout = LayoutOf(text);
  if (layout.source != text.text || layout.fontSize != text.fontSize || layout.bold != text.bold ||
      layout.scale != scale || layout.width != width || layout.align != text.align)
    LayOut(text, width, scale, layout, frame);
  layout.used = frame;
  return layout;
}

void TextLayout::LayOut(const engine::Text& text, float width, float scale, Layout& layout, long long frame) {
  layout.source = text.text;
  layout.fontSize = text.fontSize;
  layout.bold = text.bold;
  layout.scale = scale;
  layout.width = width;
  layout.align = text.align;
  layout.words.clear();
  // The runs: the whole text when it has no tags (nearly every label), else the parsed ones.
  Scratch& sc = scratch_;
  sc.runs.clear();
  if (text.text->find('<') == std::string::npos) {
    sc.runs.push_back({text.text.get(), std::nullopt});
  } else {
    engine::ParseRichText(text.text, sc.parsed, sc.sizes);
    for (const engine::TextRun& run : sc.parsed) sc.runs.push_back({run.text, run.size});
  }
  // Words in paragraphs; a word keeps its trailing space so that widths add up. Each word
  // is measured, and then each paragraph wraps into lines. The buffers are reused, so a
  // label that changes allocates nothing once they have grown.
  sc.words.clear();
  sc.lineEnds.clear();
  sc.paragraphEnds.clear();
  auto placeWord = [&](std::string_view piece, int px) {
    if (!piece.empty()) sc.words.push_back({cache_.TextEntry(piece, px, text.bold, frame), 0});
  };
  // A word wider than the line (a file's path) goes in pieces that end at its slashes.
  auto place = [&](std::string_view piece, int px) {
    const std::size_t slash = piece.find('/', 1);
    if (slash == std::string_view::npos || slash + 1 >= piece.size() ||
        float(cache_.TextEntry(piece, px, text.bold, frame)->w) <= width + 0.5f) {
      placeWord(piece, px);
      return;
    }
    for (std::size_t from = 0; from < piece.size();) {
      std::size_t end = piece.find('/', from + 1);
      end = end == std::string_view::npos || end + 1 >= piece.size() ? piece.size() : end + 1;
      placeWord(piece.substr(from, end - from), px);
      from = end;
    }
  };
  for (const Scratch::Run& run : sc.runs) {
    const int px = std::max(1, int(std::lround(float(run.size.value_or(text.fontSize)) * scale)));
    std::size_t start = 0;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      if (run.text[i] == '\n') {
        place(run.text.substr(start, i - start), px);
        sc.paragraphEnds.push_back(sc.words.size());
        start = i + 1;
      } else if (run.text[i] == ' ') {
        place(run.text.substr(start, i + 1 - start), px);
        start = i + 1;
      }
    }
    place(run.text.substr(start), px);
  }
  sc.paragraphEnds.push_back(sc.words.size());
  for (std::size_t k = 0, firstWord = 0; k < sc.paragraphEnds.size(); ++k) {
    const std::size_t lastWord = sc.paragraphEnds[k];
    Wrap(firstWord, lastWord, width, &sc.lineEnds);
    sc.paragraphEnds[k] = sc.lineEnds.size();
    firstWord = lastWord;
  }
  Balance(width);
  // Lines stack from the top; words of one line share a baseline (smaller words sit lower).
  const int emptyLine = std::max(1, int(float(text.fontSize) * scale * 1.17f));
  float total = 0;
  std::size_t first = 0;
  for (std::size_t end : sc.lineEnds) {
    int h = 0, w = 0;
    for (std::size_t k = first; k < end; ++k) h = std::max(h, sc.words[k].entry->h), w += sc.words[k].entry->w;
    if (first == end) h = emptyLine;
    float shift = 0;
    if (text.align == engine::TextAlign::Center) shift = (width - float(w)) / 2;
    if (text.align == engine::TextAlign::Right) shift = width - float(w);
    for (std::size_t k = first; k < end; ++k)
      layout.words.push_back({sc.words[k].entry, shift + sc.words[k].x, total + float(h - sc.words[k].entry->h)});
    total += float(h);
    first = end;
  }
  layout.height = total;
}

std::size_t TextLayout::Wrap(std::size_t from, std::size_t to, float width, std::vector<std::size_t>* ends) {
  Scratch& sc = scratch_;
  std::size_t lines = 1;
  float x = 0;
  for (std::size_t k = from; k < to; ++k) {
    const float w = float(sc.words[k].entry->w);
    if (x > 0 && x + w > width + 0.5f) {
      if (ends) ends->push_back(k);
      ++lines;
      x = 0;
    }
    if (ends) sc.words[k].x = x;
    x += w;
  }
  if (ends) ends->push_back(to);
  return lines;
}

void TextLayout::Balance(float width) {
  // A paragraph whose last line is one short word under a line of several (a third as wide
  // or less) reads as a mistake: it is wrapped again at the narrowest width that keeps its
  // number of lines, so the lines come out about even. Other paragraphs keep their breaks.
  Scratch& sc = scratch_;
  constexpr float kShortLast = 1.0f / 3;
  auto lineWidth = [&](std::size_t from, std::size_t to) {
    float w = 0;
    for (std::size_t k = from; k < to; ++k) w += float(sc.words[k].entry->w);
    return w;
  };
  // Whether the paragraph of lines [line, end), its words from `firstWord`, ends alone.
  auto endsAlone = [&](std::size_t line, std::size_t end, std::size_t firstWord) {
    if (end - line < 2) return false;
    const std::size_t lastStart = sc.lineEnds[end - 2], lastEnd = sc.lineEnds[end - 1];
    const std::size_t aboveStart = end - line >= 3 ? sc.lineEnds[end - 3] : firstWord;
    return lastEnd - lastStart == 1 && lastStart - aboveStart >= 2 &&
           lineWidth(lastStart, lastEnd) < kShortLast * lineWidth(aboveStart, lastStart);
  };
  bool any = false;
  for (std::size_t k = 0, line = 0, firstWord = 0; k < sc.paragraphEnds.size() && !any; ++k) {
    any = endsAlone(line, sc.paragraphEnds[k], firstWord);
    firstWord = sc.lineEnds[sc.paragraphEnds[k] - 1];
    line = sc.paragraphEnds[k];
  }
  if (!any) return;  // nearly every text
  sc.balanced.clear();
  std::size_t line = 0, firstWord = 0;
  for (std::size_t paragraphEnd : sc.paragraphEnds) {
    const std::size_t lines = paragraphEnd - line, lastWord = sc.lineEnds[paragraphEnd - 1];
    if (endsAlone(line, paragraphEnd, firstWord)) {
      // Greedy wrapping takes no fewer lines as the width shrinks: search whole pixels
      // between the widest word and the rectangle's width for the narrowest that keeps
      // the count (the rectangle's own width keeps it, so the search never adds a line).
      float lo = 0, hi = width;
      for (std::size_t k = firstWord; k < lastWord; ++k) lo = std::max(lo, float(sc.words[k].entry->w));
      lo = std::ceil(lo);
      while (lo < hi) {
        const float mid = std::floor((lo + hi) / 2);
        if (Wrap(firstWord, lastWord, mid, nullptr) <= lines)
          hi = mid;
        else
          lo = mid + 1;
      }
      Wrap(firstWord, lastWord, hi, &sc.balanced);
    } else {
      sc.balanced.insert(sc.balanced.end(), sc.lineEnds.begin() + std::ptrdiff_t(line),
                         sc.lineEnds.begin() + std::ptrdiff_t(paragraphEnd));
    }
    line = paragraphEnd;
    firstWord = lastWord;
  }
  // Copied back rather than swapped, so each buffer keeps the room it has grown.
  sc.lineEnds.assign(sc.balanced.begin(), sc.balanced.end());
}

TextLayout::Layout& TextLayout::LayoutOf(const engine::Text& text) {
  auto it = layouts_.find(&text);
  if (it == layouts_.end()) {
    it = spareLayouts_.Take(layouts_, &text);
    // An empty source is laid out afresh at its first use (an empty text is never drawn),
    // so no word a kept layout held is drawn from it; its buffers stay for the new words.
    it->second.source.clear();
    it->second.words.clear();
  }
  return it->second;
}

void TextLayout::EvictOld(long long frame) {
  spareLayouts_.EraseIf(layouts_, [frame](const auto& layout) { return frame - layout.used > 60; });
}

}  // namespace frontend
