#include "app/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace startuptrace {

void mark(const char* name) {
  static const char* const path = std::getenv("TESSIVO_STARTUP_TRACE");
  if (!path || !*path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %lld\n", name, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
  }
}

}  // namespace startuptrace
