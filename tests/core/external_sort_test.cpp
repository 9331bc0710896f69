#include "core/external_sort.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <random>
#include <vector>

namespace strandly::core {
namespace {

struct Item {
  std::uint32_t key;
  std::uint32_t serial;  // the order of adding: equal keys keep it
  bool operator==(const Item&) const = default;
};
struct ItemLess {
  bool operator()(const Item& a, const Item& b) const {
    return a.key != b.key ? a.key < b.key : a.serial < b.serial;
  }
};

std::vector<Item> RandomItems(std::size_t n, std::uint32_t keys) {
  std::mt19937 rng(7);
  std::vector<Item> items;
  for (std::size_t k = 0; k < n; ++k)
    items.push_back(Item{static_cast<std::uint32_t>(rng() % keys), static_cast<std::uint32_t>(k)});
  return items;
}

TEST(ExternalSort, MergesRunsFromDiskIntoTheSortedOrder) {
  const struct {
    std::size_t count, runLimit;
    std::uint32_t keys;
  } cases[] = {
      {0, 4, 10},          // nothing
      {1, 1, 10},          // one record, one run on file and an empty one in memory
      {1000, 1, 5},        // a run per record, many equal keys
      {10000, 7, 1000},    // runs that end mid-chunk
      {20000, 4096, 100},  // runs of exactly one read chunk
      {5000, 100000, 50},  // all in memory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records, runs of " << c.runLimit);
    const std::vector<Item> items = RandomItems(c.count, c.keys);
    ExternalSorter<Item, ItemLess> sorter(c.runLimit);
    for (const Item& item : items)
      sorter.add(item);
    sorter.finish();
    EXPECT_EQ(sorter.size(), static_cast<std::int64_t>(c.count));
    EXPECT_EQ(sorter.runsOnFile(), c.runLimit <= c.count ? c.count / c.runLimit : 0);
    std::vector<Item> expected = items;
    std::sort(expected.begin(), expected.end(), ItemLess{});
    for (int round = 0; round < 2; ++round) {  // it can be read more than once
      std::vector<Item> got;
      sorter.forEach([&got](const Item& item) { got.push_back(item); });
      EXPECT_TRUE(got == expected);
    }
  }
}

TEST(ExternalSort, AFailedWriteIsAnErrorNotAFallback) {
  // A folder that does not exist: the first full run fails, and says where.
  {
    ExternalSorter<Item, ItemLess> sorter(4, {}, "/nonexistent-strandly-folder");
    for (std::uint32_t k = 0; k < 3; ++k)
      sorter.add(Item{k, k});  // in memory: no file needed yet
    try {
      sorter.add(Item{3, 3});
      ADD_FAILURE() << "no error";
    } catch (const ExternalSortError& e) {
      EXPECT_STREQ(e.what(),
                   "cannot write a temporary file in /nonexistent-strandly-folder: No such file "
                   "or directory");
    }
  }
  // A write that fails part of the way (a file size limit stands in for a full disk).
  {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExternalSorter<Item, ItemLess> sorter(10);  // 80 bytes a run: the second run fails
    std::string message;
    try {
      for (std::uint32_t k = 0; k < 20; ++k)
        sorter.add(Item{k, k});
    } catch (const ExternalSortError& e) {
      message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_NE(message.find("cannot write a temporary file in "), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace strandly::core
