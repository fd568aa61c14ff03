/*
 * Lifts the bottom edge of a panel once, at scene start, by the banner height that Gap converts
 * from the sizes held by Ads and the screen data of the application.
 */
#include "services/AdSizeSetting.h"

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "services/Ads.h"

// dpHeight * dpi / 160 is the banner in pixels, and canvasHeight / screenHeight turns pixels into
// canvas units. For 720, 50, 320 and 1440 the steps give 230400, 160, 1 and 50.
float AdSizeSetting::Gap(float canvasHeight, float dpHeight, float dpi, int screenHeight) {
  // Single precision, in this order: the panel's offset is what this arithmetic gives.
  float gap = canvasHeight * dpi;
  gap = gap / static_cast<float>(screenHeight);
  gap = gap / 160.0f;
  gap = gap * dpHeight;
  return gap;
}

void AdSizeSetting::Wires(engine::WireCheck& check) const {
  check("gameManager", gameManager)("rectTransform", rectTransform);
}

void AdSizeSetting::Start() {
  const auto* db = gameManager->GetComponent<Database>();
  float gap = 0;
  if (db && db->package_Ads != 1) {
    const auto* ads = gameManager->GetComponent<Ads>();
    const engine::Application& app = engine().app();
    if (!ads) {
      engine::Log::Warning("AdSizeSetting: the central object has no Ads component; the panel stays where it is");
    } else if (app.screenHeight <= 0) {
      // Gap divides by the screen height, so zero must not reach it.
      engine::Log::Warning("AdSizeSetting: the screen height is unknown; the panel stays where it is");
    } else {
      gap = Gap(ads->fFixedResoulutionHeight, ads->fdpHeight, app.screenDpi, app.screenHeight);
    }
  }
  rectTransform->offsetMin = {0, gap};
}
