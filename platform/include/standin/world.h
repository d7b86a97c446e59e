#pragma once
// Test and host control of the simulated service world behind the runtime stand-in.
// Services are offered under their discovery name (the namespace-qualified interface name) and
// an instance id; the service finder reports matching instances; ports call the offered
// service, which answers on a runtime thread as scripted here.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform_api.h"

namespace standin {

// How one method answers a call.
struct Reply {
  enum class Mode : std::uint8_t {
    answer,         // call the response callback with code and payload (after delay)
    silent,         // never answer; the callback is kept until the instance is withdrawn
    drop,           // release the callback without calling it (the caller sees a broken promise)
    before_return,  // answer on a runtime thread and wait for it before call_method returns
  };
  std::uint8_t code{0};
  std::vector<std::uint8_t> payload;
  std::chrono::milliseconds delay{0};
  Mode mode{Mode::answer};
};

// One recorded method call, as seen on the wire.
struct Call_record {
  std::uint64_t id{0};  // running number of the call in this process, from 1
  std::string service;
  std::string instance;
  std::string method;  // method name resolved from the index and the interface's method count
  std::uint16_t method_index{0};
  std::vector<std::uint8_t> request;  // request payload bytes
  bool answered{false};
  std::uint8_t code{0};
  std::vector<std::uint8_t> response;  // response payload bytes
};

using Method_handler = std::function<Reply(Call_record const& call)>;

// One offered instance. Methods without a reply answer code 0 with an empty payload.
class PLATFORM_API Offered_service {
 public:
  virtual ~Offered_service();
  // A fixed reply for every call of the method (by name: "Read", "Start", "Cancel", ...).
  virtual void on(std::string const& method, Reply reply) = 0;
  // A computed reply, called on a runtime thread for every call of the method.
  virtual void on(std::string const& method, Method_handler handler) = 0;
  // Connection state of ports built on this instance from now on and of live ones (2 = connected).
  virtual void set_connection_state(std::uint8_t state) = 0;
  // Makes the constructor of ports on this instance throw std::runtime_error.
  virtual void set_port_constructor_throws(bool throws) = 0;
  virtual std::string const& service_name() const = 0;
  virtual std::string const& instance() const = 0;
};

class PLATFORM_API World {
 public:
  static World& instance();

  // Offers a new instance and makes the finder report it to matching subscriptions. Offering
  // the same name and instance id twice gives two distinct instances: reports then list both,
  // the older first.
  virtual std::shared_ptr<Offered_service> offer(std::string const& service_name, std::string const& instance) = 0;
  // Withdraws every instance of that name and id; subscribers get a new report without them,
  // and calls still waiting on them are released unanswered (broken promise). Answers scripted
  // with a delay and not yet given are discarded: their callbacks never run.
  virtual void withdraw(std::string const& service_name, std::string const& instance) = 0;
  // Withdraws everything and clears every hook and record (tests call it between cases).
  virtual void reset() = 0;

  // Blocks until every report due has been delivered to its callback and the thread pool has
  // no queued or running task. Returns false when that did not happen within the timeout.
  virtual bool wait_idle(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) = 0;

  // The most recent calls (at most kept_calls_limit), in the order they were sent. Older
  // records are let go, so that a long run does not grow with the number of calls.
  static constexpr std::size_t kept_calls_limit = 4096;
  virtual std::vector<Call_record> calls() const = 0;
  virtual void clear_calls() = 0;
  // Called after each call has been answered (or released), on the runtime thread that did it.
  virtual void set_wire_observer(std::function<void(Call_record const&)> observer) = 0;
  // Called for each call as the runtime is about to hand its end to the caller: before the
  // response callback runs (or, for a call released unanswered, is let go of) and before the
  // call future is ready, on the runtime thread that ends the call. The record holds the answer.
  virtual void set_handover_observer(std::function<void(Call_record const&)> observer) = 0;
  // Called for each call when it is sent, on the caller's thread, before the call can end.
  virtual void set_send_observer(std::function<void(Call_record const&)> observer) = 0;
  // Called for each search the finder starts (discovery name, instance id), on the searcher's
  // thread.
  virtual void set_find_observer(std::function<void(std::string const&, std::string const&)> observer) = 0;

  // The order in which the runtime finishes a call. By default it runs the response callback
  // (or, for a call it releases unanswered, lets go of it) and then makes the call future ready;
  // call_ready_first makes the call future ready first. `between`, when set, runs on the runtime thread between the two
  // steps (tests use it to act in that gap). reset restores the default.
  enum class Completion_order : std::uint8_t { callback_first, call_ready_first };
  virtual void set_completion_order(Completion_order order, std::function<void()> between = {}) = 0;

  // Resources alive right now (for leak checks in tests).
  virtual std::size_t live_ports() const = 0;
  virtual std::size_t live_subscriptions() const = 0;
  virtual std::size_t live_calls() const = 0;  // calls whose callback the runtime still holds

 protected:
  virtual ~World();
};

}  // namespace standin
