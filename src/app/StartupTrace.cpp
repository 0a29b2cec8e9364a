#include "app/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace startuptrace {

namespace {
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
  std::set<std::string> names;
  if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
      const char* file = std::strchr(line, '/');
      if (!file || !std::strstr(file, ".so")) continue;
      std::string name(file);
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      names.insert(name);
    }
    std::fclose(maps);
  }
  if (std::FILE* f = std::fopen(path, "a")) {
    for (const std::string& name : names) std::fprintf(f, "library %s\n", name.c_str());
    std::fclose(f);
  }
}

}  // namespace startuptrace
