/*
 * Raises the wired `content` by one unit per fixed step, holding its z at 0.
 */
#include "services/AutoScroll.h"

#include "engine/GameObject.h"
#include "engine/Wires.h"

void AutoScroll::Wires(engine::WireCheck& check) const {
  check("content", content);
}

void AutoScroll::FixedUpdate() {
  const engine::Vec3 p = content->position();
  content->SetPosition({p.x, p.y + 1, 0});
}
