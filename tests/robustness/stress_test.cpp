// Stress: host threads read and start while other threads cancel, the simulated world withdraws
// and re-offers the services, and discovery is stopped and restarted. Every request must end
// with one of its documented results, nothing may hang, and once everything is destroyed no
// port, call or subscription may be left.
//
// The run lasts DIAG_STRESS_SECONDS seconds (at most 30); without it, 2 s, or 8 s under
// ThreadSanitizer. A watchdog ends the process when the run does not finish in time, so a hang
// fails the test instead of stalling the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/entry_points.h"
#include "standin/log_control.h"
#include "standin/world.h"

#if defined(__SANITIZE_THREAD__)
#define DIAG_STRESS_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DIAG_STRESS_UNDER_TSAN 1
#endif
#endif

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using Meta = std::map<std::string, std::string>;
using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

char const did_service[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
char const rid_service[] = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";
char const instance[] = "stress";

// What the simulated services answer.
constexpr std::uint8_t read_value = 0x5A;
constexpr std::uint8_t results_value = 0x07;
constexpr std::uint8_t read_error = 0x22;      // DID 0x0102: its one code
const Bytes routine_errors{0x22, 0x31, 0x33};  // RID 0x0366: RequestResults, Start, Stop
constexpr std::uint8_t prefix = 0xEE;          // what the response buffer holds before a request

std::chrono::seconds stress_duration() {
#ifdef DIAG_STRESS_UNDER_TSAN
  long seconds = 8;
#else
  long seconds = 2;
#endif
  if (char const* text = std::getenv("DIAG_STRESS_SECONDS")) {
    char* end = nullptr;
    long const parsed = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && parsed > 0) seconds = parsed;
  }
  return std::chrono::seconds(std::clamp(seconds, 1L, 30L));
}

// Ends the process when it is not disarmed before the deadline: a hung thread cannot be joined,
// and the suite must not stall on it.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::string what)
      : what_(std::move(what)), thread_([this, limit] { watch(limit); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      disarmed_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  void watch(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (cv_.wait_for(lock, limit, [&] { return disarmed_; })) return;
    std::fprintf(stderr, "stress: %s did not finish within %lld ms; a request or a teardown hangs\n", what_.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::abort();
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool disarmed_{false};
  std::thread thread_;
};

// Takes every log line at every level (so the JSON of every incident is built under load) and
// keeps only counts.
class Counting_sink : public standin::log::Sink {
 public:
  void write(ara::log::LogLevel, std::string const&, std::string const& text) override {
    lines.fetch_add(1, std::memory_order_relaxed);
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') malformed.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<std::size_t> lines{0};
  std::atomic<std::size_t> malformed{0};
};

class Log_scope {
 public:
  Log_scope() : previous_threshold_(standin::log::threshold()), previous_sinks_(standin::log::sinks()) {
    standin::log::clear_sinks();
    standin::log::add_sink(sink_);
    standin::log::set_threshold(ara::log::LogLevel::kVerbose);
  }
  ~Log_scope() {
    standin::log::clear_sinks();
    for (auto const& sink : previous_sinks_) standin::log::add_sink(sink);
    standin::log::set_threshold(previous_threshold_);
  }
  Counting_sink& sink() { return *sink_; }

 private:
  std::shared_ptr<Counting_sink> sink_ = std::make_shared<Counting_sink>();
  ara::log::LogLevel previous_threshold_;
  std::vector<std::shared_ptr<standin::log::Sink>> previous_sinks_;
};

std::mt19937& random_engine() {
  static std::atomic<unsigned> next_seed{20240611u};
  thread_local std::mt19937 engine(next_seed.fetch_add(7919u));
  return engine;
}

int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_engine()); }

// A scripted answer: mostly at once, sometimes late, never, dropped, refused or undecodable.
standin::Reply scripted(Bytes value, std::uint8_t error_code_payload_size, Bytes const& error_codes) {
  standin::Reply reply;
  int const pick = roll(100);
  if (pick < 55) {
    reply.payload = std::move(value);
  } else if (pick < 70) {
    reply.payload = std::move(value);
    reply.delay = std::chrono::milliseconds(1 + roll(3));
  } else if (pick < 78) {
    reply.code = 2;
    reply.payload.assign(error_codes.begin(), error_codes.begin() + error_code_payload_size);
  } else if (pick < 83) {
    reply.mode = standin::Reply::Mode::silent;  // ended by a cancel or a withdrawal
  } else if (pick < 88) {
    reply.mode = standin::Reply::Mode::drop;
  } else if (pick < 93) {
    reply.code = static_cast<std::uint8_t>(std::array<int, 4>{0x81, 0x82, 0x86, 0xFF}[roll(4)]);
  } else if (pick < 96) {
    reply.code = 2;  // an application error too short for the service's codes
  } else {
    reply.code = 0x42;  // an invalid code
  }
  return reply;
}

std::shared_ptr<standin::Offered_service> offer_did() {
  auto service = standin::World::instance().offer(did_service, instance);
  service->on("Read", [](standin::Call_record const&) { return scripted(Bytes{read_value}, 1, Bytes{read_error}); });
  return service;
}

std::shared_ptr<standin::Offered_service> offer_rid() {
  auto service = standin::World::instance().offer(rid_service, instance);
  service->on("Start", [](standin::Call_record const&) { return scripted(Bytes{}, 3, routine_errors); });
  service->on("Stop", [](standin::Call_record const&) { return scripted(Bytes{}, 3, routine_errors); });
  service->on("RequestResults",
              [](standin::Call_record const&) { return scripted(Bytes{results_value}, 3, routine_errors); });
  return service;
}

// The results seen, by operation and code, and every result that is not documented.
class Tally {
 public:
  void count(char const* operation, std::uint8_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[std::string(operation) + " " + std::to_string(code)];
  }
  void fail(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failures_.size() < 20) failures_.push_back(std::move(what));
    ++failure_count_;
  }
  std::size_t of(std::string const& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto const found = counts_.find(key);
    return found == counts_.end() ? 0 : found->second;
  }
  std::size_t failure_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_count_;
  }
  std::string summary() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    for (auto const& [key, n] : counts_) out << "  " << key << ": " << n << "\n";
    for (auto const& failure : failures_) out << "  FAILED " << failure << "\n";
    return out.str();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t> counts_;
  std::vector<std::string> failures_;
  std::size_t failure_count_{0};
};

std::string describe(char const* operation, std::size_t request_size, std::uint8_t code, Bytes const& response) {
  std::ostringstream out;
  out << operation << " (" << request_size << " option bytes) answered 0x" << std::hex << int{code} << " with "
      << std::dec << response.size() << " response bytes";
  return out.str();
}

// Checks one answer: the code must be one of `codes`, the buffer must keep its first byte, and
// what was appended must be nothing or, for a positive answer with data, exactly `data`.
void check(Tally& tally, char const* operation, std::size_t request_size, std::uint8_t code, Bytes const& response,
           std::initializer_list<std::uint8_t> codes, Bytes const& data) {
  tally.count(operation, code);
  bool ok =
      std::find(codes.begin(), codes.end(), code) != codes.end() && !response.empty() && response.front() == prefix;
  if (ok && response.size() > 1) {
    ok = code == 0 && !data.empty() && Bytes(response.begin() + 1, response.end()) == data;
  }
  if (!ok) tally.fail(describe(operation, request_size, code, response));
}

// A request answered 0x10 at once while the service is away; the next one waits a moment
// instead of spinning, so that the answered paths get their share of the run.
void back_off(std::uint8_t code) {
  if (code == 0x10) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

struct Extensions {
  std::vector<Extension_data_identifier*> dids;
  std::vector<Extension_routine_control*> rids;

  ~Extensions() {
    for (auto* extension : dids) {
      if (extension != nullptr) extension->stop_find_service();
      destroy_extension_did(extension);
    }
    for (auto* extension : rids) {
      if (extension != nullptr) extension->stop_find_service();
      destroy_extension_rid(extension);
    }
  }
};

class Stress : public ::testing::Test {
 protected:
  Stress() { world.reset(); }
  ~Stress() override {
    world.reset();
    world.wait_idle(5000ms);
  }

  // After everything is destroyed and the world is empty, nothing of the runtime is left.
  void expect_nothing_left() {
    world.reset();
    EXPECT_TRUE(world.wait_idle(10000ms));
    auto const deadline = Clock::now() + 10s;
    while ((world.live_ports() != 0 || world.live_calls() != 0 || world.live_subscriptions() != 0) &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(world.live_ports(), 0u);
    EXPECT_EQ(world.live_calls(), 0u);
    EXPECT_EQ(world.live_subscriptions(), 0u);
  }

  standin::World& world = standin::World::instance();
  Log_scope log;
};

TEST_F(Stress, requests_cancels_withdrawals_and_rediscovery_end_with_documented_results) {
  auto const duration = stress_duration();
  Watchdog watchdog(std::chrono::duration_cast<std::chrono::milliseconds>(duration) + 120s, "the stress run");
  std::printf("stress: %lld s\n", static_cast<long long>(duration.count()));

  auto did_service_offer = offer_did();
  auto rid_service_offer = offer_rid();
  std::mutex offers_mutex;  // guards the two offers, replaced by the world thread

  Tally tally;
  std::atomic<std::size_t> withdrawals{0};
  std::atomic<std::size_t> rediscoveries{0};
  std::atomic<std::size_t> cancels_sent{0};
  {
    Extensions extensions;
    constexpr int did_count = 3;
    constexpr int rid_count = 2;
    for (int i = 0; i < did_count; ++i) extensions.dids.push_back(construct_extension_did(0x0102));
    for (int i = 0; i < rid_count; ++i) extensions.rids.push_back(construct_extension_rid(0x0366));
    for (auto* e : extensions.dids) ASSERT_NE(e, nullptr);
    for (auto* e : extensions.rids) ASSERT_NE(e, nullptr);
    for (auto* e : extensions.dids) e->start_find_service(instance);
    for (auto* e : extensions.rids) e->start_find_service(instance);
    ASSERT_TRUE(world.wait_idle());

    std::atomic<bool> stopping{false};
    std::atomic<int> requesters_left{did_count + rid_count};
    auto const end = Clock::now() + duration;
    Meta const meta{{"tester", "0x0E80"}};
    std::vector<std::thread> threads;

    // Host request threads, one per extension.
    for (auto* extension : extensions.dids) {
      threads.emplace_back([&, extension] {
        while (!stopping.load()) {
          Bytes response{prefix};
          std::uint8_t const code = extension->read(meta, response);
          check(tally, "read", 0, code, response, {0x00, 0x10, read_error}, Bytes{read_value});
          back_off(code);
        }
        --requesters_left;
      });
    }
    for (auto* extension : extensions.rids) {
      threads.emplace_back([&, extension] {
        while (!stopping.load()) {
          Bytes request(static_cast<std::size_t>(roll(6)), 0x01);
          Bytes response{prefix};
          std::uint8_t code = 0;
          switch (roll(4)) {
            case 0:
            case 1: {
              code = extension->start(request, meta, response);
              if (request.size() < 3) {
                check(tally, "start (short)", request.size(), code, response, {0x10, 0x13}, Bytes{});
              } else {
                check(tally, "start", request.size(), code, response, {0x00, 0x10, routine_errors[1]}, Bytes{});
              }
              break;
            }
            case 2: {
              code = extension->request_results(request, meta, response);
              check(tally, "request_results", request.size(), code, response, {0x00, 0x10, routine_errors[0]},
                    Bytes{results_value});
              break;
            }
            default: {
              code = extension->stop(request, meta, response);
              check(tally, "stop", request.size(), code, response, {0x00, 0x10, routine_errors[2]}, Bytes{});
              break;
            }
          }
          back_off(code);
        }
        --requesters_left;
      });
    }

    // Cancelling threads: go on until every request thread has finished, so a request waiting
    // for an answer that never comes is always ended.
    for (int c = 0; c < 2; ++c) {
      threads.emplace_back([&] {
        while (requesters_left.load() > 0) {
          int const pick = roll(did_count + rid_count);
          if (pick < did_count) {
            extensions.dids[static_cast<std::size_t>(pick)]->cancel(meta);
          } else {
            extensions.rids[static_cast<std::size_t>(pick - did_count)]->cancel(meta);
          }
          ++cancels_sent;
          std::this_thread::sleep_for(std::chrono::microseconds(200 + roll(2000)));
        }
      });
    }

    // The world: withdraws a service and offers it again, and forgets its call records.
    threads.emplace_back([&] {
      while (requesters_left.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + roll(20)));
        bool const did = roll(2) == 0;
        world.withdraw(did ? did_service : rid_service, instance);
        ++withdrawals;
        std::this_thread::sleep_for(std::chrono::milliseconds(roll(5)));
        {
          std::lock_guard<std::mutex> lock(offers_mutex);
          (did ? did_service_offer : rid_service_offer) = did ? offer_did() : offer_rid();
        }
        world.clear_calls();
      }
    });

    // The host's discovery control: stops and restarts the discovery of one extension at a
    // time. Only this thread starts and stops discovery.
    threads.emplace_back([&] {
      while (!stopping.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + roll(8)));
        int const pick = roll(did_count + rid_count);
        if (pick < did_count) {
          auto* extension = extensions.dids[static_cast<std::size_t>(pick)];
          extension->stop_find_service();
          if (roll(2) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(roll(3)));
          extension->start_find_service(instance);
        } else {
          auto* extension = extensions.rids[static_cast<std::size_t>(pick - did_count)];
          extension->stop_find_service();
          if (roll(2) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(roll(3)));
          extension->start_find_service(instance);
        }
        ++rediscoveries;
      }
    });

    while (Clock::now() < end) std::this_thread::sleep_for(10ms);
    stopping = true;
    for (auto& thread : threads) thread.join();
    // `extensions` stops discovery and destroys every extension here.
  }
  {
    std::lock_guard<std::mutex> lock(offers_mutex);
    did_service_offer.reset();
    rid_service_offer.reset();
  }
  expect_nothing_left();

  std::printf("stress: %zu withdrawals, %zu restarts of discovery, %zu cancels, %zu log lines\n%s", withdrawals.load(),
              rediscoveries.load(), cancels_sent.load(), log.sink().lines.load(), tally.summary().c_str());
  EXPECT_EQ(tally.failure_count(), 0u) << tally.summary();
  EXPECT_EQ(log.sink().malformed.load(), 0u);
  // The run reached every path it is meant to exercise.
  EXPECT_GT(tally.of("read 0"), 0u);
  EXPECT_GT(tally.of("read 16"), 0u);
  EXPECT_GT(tally.of("start 0"), 0u);
  EXPECT_GT(tally.of("start (short) 19"), 0u);
  EXPECT_GT(tally.of("request_results 0"), 0u);
  EXPECT_GT(withdrawals.load(), 0u);
  EXPECT_GT(rediscoveries.load(), 0u);
}

// Extensions are made, used and destroyed on several threads while the world withdraws and
// re-offers the service: a discovery report must never reach a destroyed extension, and every
// port and subscription must be gone at the end.
TEST_F(Stress, extensions_come_and_go_while_the_service_comes_and_goes) {
  auto const duration = std::max<std::chrono::milliseconds>(stress_duration() / 2, 1000ms);
  Watchdog watchdog(duration + 120s, "the construct and destroy run");

  auto offered = offer_did();
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> lifetimes{0};
  Tally tally;
  Meta const meta;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      while (!stopping.load()) {
        auto* extension = construct_extension_did(0x0102);
        if (extension == nullptr) {
          tally.fail("construct_extension_did(0x0102) returned null");
          return;
        }
        extension->start_find_service(instance);
        std::this_thread::sleep_for(std::chrono::milliseconds(roll(3)));
        for (int r = roll(3); r > 0; --r) {
          Bytes response{prefix};
          // No cancel arrives here: a read ends with an answer, a failure or the withdrawal
          // of the service.
          std::uint8_t const code = extension->read(meta, response);
          check(tally, "read", 0, code, response, {0x00, 0x10, read_error}, Bytes{read_value});
        }
        if (roll(2) == 0) extension->stop_find_service();
        destroy_extension_did(extension);
        ++lifetimes;
      }
    });
  }
  std::thread world_thread([&] {
    while (!stopping.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + roll(10)));
      world.withdraw(did_service, instance);
      offered = offer_did();
      world.clear_calls();
    }
  });
  std::this_thread::sleep_for(duration);
  stopping = true;
  world_thread.join();
  world.withdraw(did_service, instance);  // ends reads that wait for a silent service
  for (auto& thread : threads) thread.join();
  offered.reset();
  expect_nothing_left();

  std::printf("stress: %zu extension lifetimes\n%s", lifetimes.load(), tally.summary().c_str());
  EXPECT_EQ(tally.failure_count(), 0u) << tally.summary();
  EXPECT_GT(lifetimes.load(), 0u);
}

}  // namespace
