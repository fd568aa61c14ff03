#include "frontend/RealWindowSize.h"

#include <SDL2/SDL_syswm.h>

#ifdef FT_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace frontend {

bool RealWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef FT_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace frontend
