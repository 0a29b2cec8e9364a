#pragma once
#include <utility>

// Runs a restoring step on every way out of a scope, exceptions included:
//   auto restore = onScopeExit([&] { button->setEnabled(true); });
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : m_f(std::move(f)) {}
  ScopeExit(ScopeExit&& other) noexcept : m_f(std::move(other.m_f)), m_armed(other.m_armed) {
    other.m_armed = false;
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ScopeExit& operator=(ScopeExit&&) = delete;
  ~ScopeExit() {
    if (m_armed) m_f();
  }
  // The restoring step will not run.
  void release() { m_armed = false; }

 private:
  F m_f;
  bool m_armed = true;
};

template <typename F>
[[nodiscard]] ScopeExit<F> onScopeExit(F f) {
  return ScopeExit<F>(std::move(f));
}
