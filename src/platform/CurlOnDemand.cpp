// libcurl, opened on the first exchange rather than at launch: it brings
// some two dozen libraries of its own (TLS, Kerberos, LDAP, SSH, ...), and
// the start-up shows its splash before any exchange. The program calls the
// libcurl functions it uses by their own names; these definitions open the
// library once, on whichever thread calls first, and pass each call on.
// Without the library every exchange fails as libcurl's own set-up would.
#define CURL_DISABLE_TYPECHECK
#include "platform/CurlOnDemand.h"

#include <curl/curl.h>

#include <QLibrary>
#include <cstdarg>
#include <type_traits>

namespace {

QString& libraryOverride() {
  static QString fileName;
  return fileName;
}

struct Curl {
  bool loaded = false;
  QString problem;  // why not loaded
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLSH* (*share_init)() = nullptr;
  CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...) = nullptr;

  Curl() {
    // Kept loaded for the rest of the run; never unloaded.
    static QLibrary library;
    if (libraryOverride().isEmpty())
      library.setFileNameAndVersion(QStringLiteral("curl"), 4);
    else
      library.setFileName(libraryOverride());
    if (!library.load()) {
      problem = QStringLiteral("libcurl cannot be loaded: ") + library.errorString();
      return;
    }
    bool all = true;
    const auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
      if (!fn && all) problem = QStringLiteral("libcurl has no ") + QLatin1String(name);
      all = all && fn;
    };
    bind(global_init, "curl_global_init");
    bind(easy_init, "curl_easy_init");
    bind(easy_setopt, "curl_easy_setopt");
    bind(easy_getinfo, "curl_easy_getinfo");
    bind(easy_strerror, "curl_easy_strerror");
    bind(easy_cleanup, "curl_easy_cleanup");
    bind(slist_append, "curl_slist_append");
    bind(slist_free_all, "curl_slist_free_all");
    bind(multi_init, "curl_multi_init");
    bind(multi_add_handle, "curl_multi_add_handle");
    bind(multi_remove_handle, "curl_multi_remove_handle");
    bind(multi_perform, "curl_multi_perform");
    bind(multi_poll, "curl_multi_poll");
    bind(multi_info_read, "curl_multi_info_read");
    bind(multi_wakeup, "curl_multi_wakeup");
    bind(multi_cleanup, "curl_multi_cleanup");
    bind(share_init, "curl_share_init");
    bind(share_setopt, "curl_share_setopt");
    loaded = all;
  }
};

const Curl& curl() {
  static const Curl c;
  return c;
}

}  // namespace

namespace curlondemand {

QString problem() {
  return curl().problem;
}

void setLibraryOverride(const QString& fileName) {
  libraryOverride() = fileName;
}

}  // namespace curlondemand

extern "C" {

CURLcode curl_global_init(long flags) {
  return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  return curl().loaded ? curl().easy_init() : nullptr;
}

// The one argument after the option is read by the option's type, as
// libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = curl().easy_setopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = curl().easy_setopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using AnyFunction = void (*)();
    result = curl().easy_setopt(handle, option, va_arg(args, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = curl().easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    result = curl().easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

// Every query takes one pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* answer = va_arg(args, void*);
  va_end(args);
  return curl().easy_getinfo(handle, info, answer);
}

const char* curl_easy_strerror(CURLcode code) {
  return curl().loaded ? curl().easy_strerror(code) : "Failed initialization (libcurl cannot be loaded)";
}

void curl_easy_cleanup(CURL* handle) {
  if (curl().loaded) curl().easy_cleanup(handle);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return curl().loaded ? curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (curl().loaded) curl().slist_free_all(list);
}

CURLM* curl_multi_init() {
  return curl().loaded ? curl().multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return curl().loaded ? curl().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return curl().loaded ? curl().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return curl().loaded ? curl().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  return curl().loaded ? curl().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  return curl().loaded ? curl().multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  return curl().loaded ? curl().multi_info_read(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return curl().loaded ? curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLSH* curl_share_init() {
  return curl().loaded ? curl().share_init() : nullptr;
}

// The one argument after the option: a lock kind, a function or a pointer.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  if (!curl().loaded) return CURLSHE_NOT_BUILT_IN;
  va_list args;
  va_start(args, option);
  CURLSHcode result;
  if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE) {
    result = curl().share_setopt(share, option, va_arg(args, int));
  } else if (option == CURLSHOPT_LOCKFUNC || option == CURLSHOPT_UNLOCKFUNC) {
    using AnyFunction = void (*)();
    result = curl().share_setopt(share, option, va_arg(args, AnyFunction));
  } else {
    result = curl().share_setopt(share, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

}  // extern "C"
