#include "services/AutoScroll.h"

#include "engine/GameObject.h"

void AutoScroll::FixedUpdate() {
  if (!content) return;
  const engine::Vec3 p = content->position();
  content->SetPosition({p.x, p.y + 1, 0});
}
