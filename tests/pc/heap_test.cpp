#include <gtest/gtest.h>

#include "pc/heap.h"

namespace {

TEST(Heap, RefusesPastItsBudgetAndReportsTheLargestBlock) {
  pc::Heap heap(64 * 1024);
  void* a = heap.allocate(40 * 1024);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.allocate(30 * 1024), nullptr);
  EXPECT_EQ(heap.largest_free(), 24u * 1024);
  void* b = heap.allocate(8 * 1024);
  void* c = heap.allocate(8 * 1024);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  heap.release(b);  // a hole between a and c
  EXPECT_EQ(heap.total_free(), 16u * 1024);
  EXPECT_EQ(heap.largest_free(), 8u * 1024);
  EXPECT_EQ(heap.allocate(9 * 1024), nullptr);
  heap.release(a);
  heap.release(c);
  EXPECT_EQ(heap.largest_free(), 64u * 1024);  // the holes join up again
}

TEST(Heap, RoundsToParagraphs) {
  pc::Heap heap(1024);
  for (int i = 0; i < 64; ++i) ASSERT_NE(heap.allocate(1), nullptr);
  EXPECT_EQ(heap.allocate(1), nullptr);
}

}  // namespace
