#include "frontend/TtfLibrary.h"

#include "engine/SharedLibrary.h"

namespace frontend {

const TtfLibrary* TtfLibrary::Load(std::string& error) {
  struct Loading {
    TtfLibrary library;
    bool ok = false;
    std::string error;
  };
  // A static's initialisation runs once, and other threads wait for it.
  static const Loading loaded = [] {
    Loading l;
    engine::SharedLibrary lib("libSDL2_ttf-2.0.so.0", "font library");
    TtfLibrary& t = l.library;
#define FT_TTF_BIND(name) lib.Bind(t.name, "TTF_" #name);
    FT_TTF_CALLS(FT_TTF_BIND)
#undef FT_TTF_BIND
    l.ok = lib.ok();
    l.error = lib.error();
    return l;
  }();
  if (!loaded.ok) error = loaded.error;
  return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace frontend
