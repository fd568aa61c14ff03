/*
 * Both queries go through SDL to the native X11 display and window, then ask the X server
 * directly; on failure, or in a build without X11, they return false and leave the caller's
 * variables untouched.
 */
#include "frontend/RealWindowSize.h"

#include <SDL2/SDL_syswm.h>

#ifdef FT_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace frontend {

bool RealWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef FT_HAVE_X11
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it must be filled in before the call
  // below, which fails without it.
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

bool RealFrameExtents(SDL_Window* window, int& left, int& top, int& right, int& bottom) {
#ifdef FT_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // True looks the atom up without creating it: None means no client has ever named it on this
  // server.
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (extents == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, info.info.x11.window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) != Success)
    return false;
  // Left, right, top, bottom; 32-bit items come as longs.
  bool ok = data && type == XA_CARDINAL && format == 32 && count == 4;
  const long* v = ok ? reinterpret_cast<const long*>(data) : nullptr;
  // A frame wider than any title bar or border is not believed.
  for (int i = 0; ok && i < 4; ++i) ok = v[i] >= 0 && v[i] <= 1000;
  if (ok) {
    // The property's order differs from the parameters': 4, 4, 30, 5 gives top 30 and bottom 5.
    left = int(v[0]);
    right = int(v[1]);
    top = int(v[2]);
    bottom = int(v[3]);
  }
  // Xlib allocated the buffer, so it is released even when its contents were rejected.
  if (data) XFree(data);
  return ok;
#else
  (void)window;
  (void)left;
  (void)top;
  (void)right;
  (void)bottom;
  return false;
#endif
}

}  // namespace frontend
