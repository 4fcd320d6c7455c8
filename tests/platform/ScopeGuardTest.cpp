#include "platform/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace xls {
namespace {

TEST(ScopeGuard, ExitRunsOnEveryPathFailureOnlyOnThrow) {
  int exits = 0, failures = 0;
  {
    auto e = OnScopeExit([&] { ++exits; });
    auto f = OnScopeFailure([&] { ++failures; });
  }
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_THROW(
      {
        auto e = OnScopeExit([&] { ++exits; });
        auto f = OnScopeFailure([&] { ++failures; });
        throw std::runtime_error("x");
      },
      std::runtime_error);
  EXPECT_EQ(exits, 2);
  EXPECT_EQ(failures, 1);
  {
    auto e = OnScopeExit([&] { ++exits; });
    e.Dismiss();
  }
  EXPECT_EQ(exits, 2);
}

// A guard made while another exception unwinds (in a destructor's clean-up)
// must not mistake that exception for a failure of its own scope.
TEST(ScopeGuard, FailureCountsOnlyExceptionsThrownAfterIt) {
  int failures = 0;
  struct TInner {
    int* Count;
    ~TInner() {
      auto f = OnScopeFailure([this] { ++*Count; });
    }
  };
  EXPECT_THROW(
      {
        TInner inner{&failures};
        throw std::runtime_error("x");
      },
      std::runtime_error);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace xls
