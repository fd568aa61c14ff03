#pragma once

#include <string>

namespace engine {

// libcurl is not linked into the program: it and the TLS, Kerberos, LDAP and other
// libraries it brings are several dozen, and resolving them all before main() took about as
// long as the rest of the start up to the window's first frame. It is loaded by the first
// curl call of the process instead (this file's definitions of the curl_* calls forward to
// it), or sooner by Load() on a thread that has time for it.
struct CurlLibrary {
  // Loads the library once for the process (any thread; others wait for the first); false,
  // with the reason in `error`, when it or one of its calls is missing. The curl calls then
  // fail as curl does when it cannot start: no handle, CURLE_FAILED_INIT.
  static bool Load(std::string& error);
};

}  // namespace engine
