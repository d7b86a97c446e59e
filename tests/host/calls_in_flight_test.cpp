// diag-host's calls in flight, fed by the platform stand-in's observers, with a runtime thread
// held at a chosen point of ending a call.
#include "host/calls_in_flight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kesto/com/cpp_binding/rport.h"
#include "support/gate.h"
#include "support/world_fixture.h"

namespace {

using namespace std::chrono_literals;
using fenra::com::runtime::Serialized_payload;
using kesto::com::cpp_binding::proxy::Rport;
using Order = standin::World::Completion_order;

constexpr std::uint32_t two_methods = 0x20000;
constexpr std::uint16_t read_index = 1;
std::string const answered_service = "test::host::DataIdentifier_Answered";
std::string const late_service = "test::host::DataIdentifier_Late";

class Calls_in_flight_test : public diag_test::World_test {
 protected:
  ~Calls_in_flight_test() override {
    world.set_completion_order(Order::callback_first);
    EXPECT_TRUE(world.wait_idle());
    calls.detach(world);
  }

  // Sends a Read on the first instance of `service` with a callback that sets `answered`.
  Rport::Call_future read(std::string const& service, std::shared_ptr<diag_test::Gate> const& answered) {
    auto const handles = diag_test::find_now(service, "1");
    if (handles.empty()) {
      ADD_FAILURE() << "no instance of " << service;
      return {};
    }
    Rport port(handles.front(), two_methods);
    auto buffer = kesto::com::cpp_binding::get_shared_payload(0);
    return port.call_method(read_index, Serialized_payload{0, buffer, buffer->data(), buffer->data()},
                            [answered](std::uint8_t, Serialized_payload) { answered->open(); });
  }

  // Waits until `count` lines have been written: false after 5 s.
  bool ended_soon(std::size_t count) {
    auto const end = std::chrono::steady_clock::now() + 5000ms;
    while (written().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::vector<std::string> written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  std::mutex mutex_;
  std::vector<std::string> lines_;
  diag_host::Calls_in_flight calls{true, {}, [this](std::string const& line) {
                                     std::lock_guard<std::mutex> lock(mutex_);
                                     lines_.push_back(line);
                                   }};
};

// An answer already handed to the library is never named as still due at exit, even while the
// runtime thread that handed it over has not finished the call yet (the request may have
// printed its answer by then); an answer not given yet is named. The wire still shows the answer
// once the call has ended.
TEST_F(Calls_in_flight_test, ExitWaitNamesOnlyAnswersNotHandedOverYet) {
  for (Order const order : {Order::callback_first, Order::call_ready_first}) {
    SCOPED_TRACE(order == Order::callback_first ? "callback first" : "call ready first");
    world.reset();
    calls.attach(world);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.clear();
    }
    world.offer(answered_service, "1")->on("Read", standin::Reply{3, {}});
    world.offer(late_service, "1")->on("Read", standin::Reply{0, {7}, 60000ms});
    ASSERT_TRUE(world.wait_idle());

    // The runtime thread that ends the call stops between its two steps until `resume`.
    auto const paused = std::make_shared<diag_test::Gate>();
    auto const resume = std::make_shared<diag_test::Gate>();
    world.set_completion_order(order, [paused, resume] {
      paused->open();
      resume->wait();
    });
    auto const late_answered = std::make_shared<diag_test::Gate>();
    auto late = read(late_service, late_answered);
    auto const answered = std::make_shared<diag_test::Gate>();
    auto call = read(answered_service, answered);
    ASSERT_TRUE(paused->wait());
    EXPECT_EQ(answered->is_open(), order == Order::callback_first);

    calls.wait_for_due(100ms);
    std::size_t const after_wait = written().size();

    resume->open();
    ASSERT_TRUE(answered->wait());
    ASSERT_TRUE(ended_soon(after_wait + 1));
    calls.set_exiting();
    world.withdraw(late_service, "1");
    ASSERT_TRUE(world.wait_idle());
    calls.end_remaining();
    EXPECT_FALSE(late_answered->is_open());

    std::string const late_read = late_service + " method 1 (Read)";
    std::string const answered_read = answered_service + " method 1 (Read)";
    EXPECT_EQ(written(), (std::vector<std::string>{
                             "wire: " + late_read + " request -\n",
                             "wire: " + answered_read + " request -\n",
                             "diag-host: waiting up to 100 ms for 1 answer still due: " + late_read + "\n",
                             "diag-host: gave up waiting for 1 answer: " + late_read + "\n",
                             "wire: " + answered_read + " -> code 03 response -\n",
                             "wire: " + late_read + " -> no answer before exit\n",
                         }));
    EXPECT_EQ(after_wait, 4u) << "the wait ends before the answered call does";
    calls.detach(world);
  }
}

}  // namespace
