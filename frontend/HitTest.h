#pragma once

#include "engine/HitTest.h"

namespace frontend {

// The window's pointer finds its object by the engine's hit test, as the headless runs do.
using engine::HitTest;
using engine::SelfOrParentNamed;
using engine::TopMostUnder;

}  // namespace frontend
