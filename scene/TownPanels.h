#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The town's market panels, with their components on the central object: the order
// panel (Quest) with its re-roll confirmation and shortage panel, the recipe book's
// buttons and card (Combination), the cash shop's offers and confirmation (CashShop),
// and the attendance calendar (DailyAward). `menu` gets the buttons that open the
// order panel and the calendar. Needs the game manager's panels to exist already.
void BuildTownPanels(engine::Engine& engine, engine::GameObject& central, engine::GameObject& menu);
