// The curl calls the program makes, each forwarding to libcurl loaded at its first use.
// The type checks curl.h adds to curl_easy_setopt and curl_easy_getinfo are macros of those
// names: off here, where the calls themselves are defined.
#define CURL_DISABLE_TYPECHECK
#include "engine/CurlLibrary.h"

#include <curl/curl.h>

#include <cstdarg>

#include "engine/Log.h"
#include "engine/SharedLibrary.h"

namespace engine {

namespace {

// The calls, each named without its "curl_".
// clang-format off
#define FT_CURL_CALLS(X)                                                                      \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) \
  X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform)  \
  X(multi_poll) X(multi_wakeup) X(multi_info_read)
// clang-format on

struct Calls {
#define FT_CURL_FIELD(name) decltype(&curl_##name) name = nullptr;
  FT_CURL_CALLS(FT_CURL_FIELD)
#undef FT_CURL_FIELD
};

struct Loading {
  Calls calls;
  bool ok = false;
  std::string error;
};

const Loading& Once() {
  // A static's initialisation runs once, and other threads wait for it.
  static const Loading loaded = [] {
    Loading l;
    SharedLibrary lib("libcurl.so.4", "web library");
    Calls& c = l.calls;
#define FT_CURL_BIND(name) lib.Bind(c.name, "curl_" #name);
    FT_CURL_CALLS(FT_CURL_BIND)
#undef FT_CURL_BIND
    l.ok = lib.ok();
    l.error = lib.error();
    if (!l.ok) Log::Warning(l.error + ": nothing is fetched from the network");
    return l;
  }();
  return loaded;
}

// The loaded calls; null when the library is missing.
const Calls* Loaded() {
  const Loading& l = Once();
  return l.ok ? &l.calls : nullptr;
}

}  // namespace

bool CurlLibrary::Load(std::string& error) {
  const Loading& l = Once();
  if (!l.ok) error = l.error;
  return l.ok;
}

}  // namespace engine

using engine::Loaded;

extern "C" {

CURLcode curl_global_init(long flags) {
  const auto* c = Loaded();
  return c ? c->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const auto* c = Loaded();
  return c ? c->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* easy) {
  if (const auto* c = Loaded()) c->easy_cleanup(easy);
}

CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  const auto* c = Loaded();
  if (!c) return CURLE_FAILED_INIT;
  // The value's type follows from the option's number, as libcurl itself reads it.
  va_list args;
  va_start(args, option);
  CURLcode result;
  const int type = (int(option) / 10000) * 10000;
  if (type == CURLOPTTYPE_LONG)
    result = c->easy_setopt(easy, option, va_arg(args, long));
  else if (type == CURLOPTTYPE_FUNCTIONPOINT)
    result = c->easy_setopt(easy, option, va_arg(args, void (*)()));
  else if (type == CURLOPTTYPE_OFF_T)
    result = c->easy_setopt(easy, option, va_arg(args, curl_off_t));
  else  // objects, strings, lists, blobs
    result = c->easy_setopt(easy, option, va_arg(args, void*));
  va_end(args);
  return result;
}

CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  const auto* c = Loaded();
  if (!c) return CURLE_FAILED_INIT;
  // Every kind of information is written through a pointer.
  va_list args;
  va_start(args, info);
  const CURLcode result = c->easy_getinfo(easy, info, va_arg(args, void*));
  va_end(args);
  return result;
}

const char* curl_easy_strerror(CURLcode code) {
  const auto* c = Loaded();
  return c ? c->easy_strerror(code) : "the web library is not loaded";
}

CURLM* curl_multi_init() {
  const auto* c = Loaded();
  return c ? c->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const auto* c = Loaded();
  return c ? c->multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  const auto* c = Loaded();
  return c ? c->multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  const auto* c = Loaded();
  return c ? c->multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const auto* c = Loaded();
  return c ? c->multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  const auto* c = Loaded();
  return c ? c->multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  const auto* c = Loaded();
  return c ? c->multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  const auto* c = Loaded();
  return c ? c->multi_info_read(multi, queued) : nullptr;
}

}  // extern "C"
