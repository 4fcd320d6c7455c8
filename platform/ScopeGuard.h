#pragma once
// Clean-up that runs when a scope is left, so that a half-built object, an
// opened part or a changed setting is undone on every path out, not only on
// the ones a catch block remembers.
//
//   auto undo = OnScopeFailure([&] { FCells.Truncate(oldCount); });
//   ... work that may throw ...
//
// TScopeExit runs always; TScopeFailure only when the scope is left by an
// exception. Either can be dismissed once the work is committed.

#include <exception>
#include <utility>

namespace xls {

template <typename F>
class TScopeExit {
public:
  explicit TScopeExit(F AAction) : FAction(std::move(AAction)) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  ~TScopeExit() {
    if (FActive) FAction();
  }
  void Dismiss() noexcept { FActive = false; }

private:
  F FAction;
  bool FActive = true;
};

template <typename F>
class TScopeFailure {
public:
  explicit TScopeFailure(F AAction)
      : FAction(std::move(AAction)), FExceptions(std::uncaught_exceptions()) {}
  TScopeFailure(const TScopeFailure&) = delete;
  TScopeFailure& operator=(const TScopeFailure&) = delete;
  // A clean-up must not throw while an exception is already on its way out.
  ~TScopeFailure() {
    if (FActive && std::uncaught_exceptions() > FExceptions) {
      try {
        FAction();
      } catch (...) {
      }
    }
  }
  void Dismiss() noexcept { FActive = false; }

private:
  F FAction;
  int FExceptions;
  bool FActive = true;
};

template <typename F>
[[nodiscard]] TScopeExit<F> OnScopeExit(F AAction) {
  return TScopeExit<F>(std::move(AAction));
}

template <typename F>
[[nodiscard]] TScopeFailure<F> OnScopeFailure(F AAction) {
  return TScopeFailure<F>(std::move(AAction));
}

}  // namespace xls
