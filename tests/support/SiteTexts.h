#pragma once

#include <string>

#include "core/DateTime.h"
#include "core/GameManager.h"
#include "core/SiteProgress.h"

// A slot's job end and output flags as the save writes them ("2026,3,1,10,0,20").
inline std::string EndText(const GameManager& gm, int slot) {
  return DateTime::Text(gm.sites.at(static_cast<std::size_t>(slot)).end);
}
inline std::string OutputsText(const GameManager& gm, int slot) {
  return DateTime::Text(gm.sites.at(static_cast<std::size_t>(slot)).outputs);
}
