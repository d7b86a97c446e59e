// A request whose answer comes at once must not wait out the 1 ms step of the wait loop: the
// completed promise wakes the waiting request thread. Median of many reads and starts, so a
// busy machine's occasional slow request does not matter; skipped under the sanitizers, whose
// slowdown says nothing about this.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "standin/log_control.h"
#include "standin/world.h"

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define DIAG_LATENCY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define DIAG_LATENCY_SANITIZED 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using Meta = std::map<std::string, std::string>;

template <class Request>
double median_us(int count, Request&& request) {
  std::vector<double> samples;
  for (int i = 0; i < count; ++i) {
    auto const begin = Clock::now();
    request();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
  }
  std::nth_element(samples.begin(), samples.begin() + count / 2, samples.end());
  return samples[static_cast<std::size_t>(count / 2)];
}

TEST(Latency, an_answer_that_comes_at_once_ends_the_request_well_within_one_wait_step) {
#ifdef DIAG_LATENCY_SANITIZED
  GTEST_SKIP() << "timing is only meaningful without sanitizers";
#endif
  standin::log::Scoped_capture capture(ara::log::LogLevel::kWarn);
  auto& world = standin::World::instance();
  world.reset();
  standin::Reply answer;
  answer.payload = {0x01};
  auto did_service = world.offer("quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus", "1");
  did_service->on("Read", answer);
  auto rid_service = world.offer("quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions", "1");
  auto* const did = construct_extension_did(0x0102);
  auto* const rid = construct_extension_rid(0x0366);
  ASSERT_NE(did, nullptr);
  ASSERT_NE(rid, nullptr);
  did->start_find_service("1");
  rid->start_find_service("1");
  ASSERT_TRUE(world.wait_idle());

  Meta const meta;
  bool all_answered = true;
  double const read_us = median_us(101, [&] {
    Bytes response;
    all_answered = did->read(meta, response) == 0 && response == Bytes{0x01} && all_answered;
  });
  double const start_us = median_us(101, [&] {
    Bytes request{1, 2, 3};
    Bytes response;
    all_answered = rid->start(request, meta, response) == 0 && all_answered;
  });
  did->stop_find_service();
  rid->stop_find_service();
  destroy_extension_did(did);
  destroy_extension_rid(rid);
  world.reset();
  EXPECT_TRUE(world.wait_idle());

  EXPECT_TRUE(all_answered);
  // A request held up by the wait step would take at least 1000 us.
  EXPECT_LT(read_us, 500.0);
  EXPECT_LT(start_us, 500.0);
  std::printf("median read %.1f us, median start %.1f us\n", read_us, start_us);
}

}  // namespace
