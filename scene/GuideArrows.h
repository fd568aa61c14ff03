#pragma once

#include <cstddef>

namespace engine {
class GameObject;
}
class Tutorial;
class UiParts;

// Gives the tutorial's guide panel `index` (0 for tutorial1) its arrow "Arrow", which the
// tutorial keeps beside the part the step names, pointing into it; the last guide holds
// its own button and gets none.
void AddGuideArrow(UiParts& parts, engine::GameObject& guide, Tutorial& tutorial, std::size_t index);
