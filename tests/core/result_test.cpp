#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace strandly {
namespace {

Result<int> Half(int n) {
  if (n % 2 != 0)
    return Refusal{"odd: " + std::to_string(n), "n"};
  return n / 2;
}

TEST(Result, HoldsTheValueOrTheRefusalWithItsField) {
  const Result<int> half = Half(8);
  ASSERT_TRUE(half.ok());
  EXPECT_TRUE(static_cast<bool>(half));
  EXPECT_EQ(*half, 4);

  const Result<int> refused = Half(7);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.refusal().message, "odd: 7");
  EXPECT_EQ(refused.refusal().field, "n");
  // Asking a refusal for its value is a programming error, not a quiet default.
  EXPECT_THROW(static_cast<void>(refused.value()), std::bad_variant_access);
}

TEST(Result, MovesItsValueOutAndReachesItsMembers) {
  Result<std::unique_ptr<std::vector<int>>> held = std::make_unique<std::vector<int>>(3, 1);
  EXPECT_EQ((*held)->size(), 3u);
  const std::unique_ptr<std::vector<int>> taken = std::move(held).value();
  EXPECT_EQ(taken->size(), 3u);

  Result<std::string> text = std::string("abc");
  text->append("d");
  EXPECT_EQ(text.value(), "abcd");
}

TEST(Result, StatusIsDoneOrRefused) {
  const Status done = Done{};
  EXPECT_TRUE(done.ok());
  const Status refused = Refusal{"the value is empty", "--salt"};
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.refusal().field, "--salt");
}

}  // namespace
}  // namespace strandly
