#pragma once
// The service method calls diag-host has sent and not seen end: the wire view (--show-wire) and
// the bounded wait at exit for answers still due.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/services_file.h"
#include "standin/world.h"

namespace diag_host {

// "<discovery name> method <index> (<Method>)"
std::string call_name(standin::Call_record const& call);

// Prints the wire view: one line when a call is sent and one when it ends, so that every call
// shows; the calls the exit cuts off are listed last, in the order sent.
class Calls_in_flight {
 public:
  // Takes each whole line this object writes (a wire line or a message, with its line break).
  using Writer = std::function<void(std::string const& line)>;

  Calls_in_flight(bool show_wire, std::vector<Service_script> const& services, Writer write);

  // Feeds this object from the world's observers; `detach` removes them again, before this
  // object is destroyed.
  void attach(standin::World& world);
  void detach(standin::World& world);

  // Send observer: runs on the caller's thread before the call can end.
  void sent(standin::Call_record const& call);
  // Hand-over observer: runs on a runtime thread just before the call's answer (or its release)
  // reaches the library. From then on the answer is no longer due: the library may have handled
  // it, and the request printed it, before the call has ended here.
  void handing_over(standin::Call_record const& call);
  // End observer: runs on a runtime thread once the call is answered or released.
  void ended(standin::Call_record const& call);

  // Waits at most `limit` for the answers still due (calls to a method that is not scripted
  // silent whose answer has not reached the library), naming them first. Calls whose answer the
  // library has already are waited for within the same limit, without being named, so that the
  // library is done with them when the wait ends.
  void wait_for_due(std::chrono::milliseconds limit);
  // From now on a call that ends unanswered was cut off by the exit; end_remaining reports it.
  void set_exiting();
  // Reports every call cut off by the exit or never ended as unanswered at exit, in the order
  // sent.
  void end_remaining();

 private:
  struct Call {
    standin::Call_record record;
    bool handed_over{false};  // its answer or release is on the way to the library
    bool cut_off{false};      // ended unanswered after the exit began; not reported yet
  };

  bool expected(Call const& call) const;
  std::vector<standin::Call_record const*> due_calls() const;
  bool awaiting() const;
  void message(std::string const& text) const;

  bool const show_wire_;
  Writer const write_;
  std::set<std::pair<std::string, std::string>> silent_;  // (discovery name, method)
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Call> pending_;  // by call number, in the order sent
  bool exiting_{false};
};

}  // namespace diag_host
