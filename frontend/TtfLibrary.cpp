#include "frontend/TtfLibrary.h"

#include "engine/SharedLibrary.h"

namespace frontend {

const TtfLibrary* TtfLibrary::Load(std::string& error) {
  // Statics are made once, and other threads wait for them; the library is never closed.
  static engine::SharedLibrary library("libSDL2_ttf-2.0.so.0", "font library");
  static const TtfLibrary calls = [] {
    TtfLibrary t;
#define FT_TTF_BIND(name) library.Bind(t.name, "TTF_" #name);
    FT_TTF_CALLS(FT_TTF_BIND)
#undef FT_TTF_BIND
    return t;
  }();
  if (library.ok()) return &calls;
  error = library.error();
  return nullptr;
}

}  // namespace frontend
