/*
 * Appends time marks and the names of loaded libraries to a trace file, which is opened and closed
 * at each call so that every block of lines is written out at once.
 */
#include "app/StartupTrace.h"

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace startuptrace {

namespace {
// Read once, at the first call, so a later change of the variable has no effect. Unset and empty
// both mean off.
const char* tracePath() {
  static const char* const path = std::getenv("TESSIVO_STARTUP_TRACE");
  return path && *path ? path : nullptr;
}
}  // namespace

void mark(const char* name) {
  const char* path = tracePath();
  if (!path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %lld\n", name, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
  }
}

void libraries() {
  const char* path = tracePath();
  if (!path) return;
  // The loader's own list: /proc/self/maps would cost the window's thread
  // about a millisecond of the phase it measures.
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const char* name = info->dlpi_name;
        // The main program is listed with an empty name, so the test for a slash leaves it out.
        if (name && std::strchr(name, '/') && std::strstr(name, ".so"))
          static_cast<std::set<std::string>*>(data)->insert(name);
        return 0;
      },
      &names);
  if (std::FILE* f = std::fopen(path, "a")) {
    for (const std::string& name : names) std::fprintf(f, "library %s\n", name.c_str());
    std::fclose(f);
  }
}

}  // namespace startuptrace
