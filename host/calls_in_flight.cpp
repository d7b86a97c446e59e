#include "host/calls_in_flight.h"

#include "host/uds.h"

namespace diag_host {

namespace {

std::string hex_or_dash(Bytes const& bytes) { return bytes.empty() ? std::string("-") : to_hex(bytes); }

std::string count_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " answer" : " answers"); }

// Names at most five calls and then counts the rest; seven calls give five names followed by "and
// 2 more".
std::string names(std::vector<standin::Call_record const*> const& calls) {
  constexpr std::size_t shown = 5;
  std::string text;
  for (std::size_t i = 0; i < calls.size() && i < shown; ++i) text += (i > 0 ? ", " : "") + call_name(*calls[i]);
  if (calls.size() > shown) text += " and " + std::to_string(calls.size() - shown) + " more";
  return text;
}

}  // namespace

std::string call_name(standin::Call_record const& call) {
  return call.service + " method " + std::to_string(call.method_index) + " (" +
         (call.method.empty() ? std::string("?") : call.method) + ")";
}

// Calls of methods scripted as silent are never expected to be answered, so they are remembered by
// service and method name and excluded from waiting.
Calls_in_flight::Calls_in_flight(bool show_wire, std::vector<Service_script> const& services, Writer write)
    : show_wire_(show_wire), write_(std::move(write)) {
  for (auto const& service : services) {
    for (auto const& method : service.methods) {
      if (method.mode == Method_script::Mode::silent) silent_.emplace(service.name, method.name);
    }
  }
}

// The observers capture this; detach replaces them with empty ones.
void Calls_in_flight::attach(standin::World& world) {
  world.set_send_observer([this](standin::Call_record const& call) { sent(call); });
  world.set_handover_observer([this](standin::Call_record const& call) { handing_over(call); });
  world.set_wire_observer([this](standin::Call_record const& call) { ended(call); });
}

void Calls_in_flight::detach(standin::World& world) {
  world.set_send_observer({});
  world.set_handover_observer({});
  world.set_wire_observer({});
}

void Calls_in_flight::sent(standin::Call_record const& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keyed by call id; emplace leaves an existing entry with the same id in place.
  pending_.emplace(call.id, Call{call});
  if (show_wire_) write_("wire: " + call_name(call) + " request " + hex_or_dash(call.request) + "\n");
}

void Calls_in_flight::handing_over(standin::Call_record const& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto const found = pending_.find(call.id);
  // A handed-over call is no longer named as due, but it is still awaited until it ends.
  if (found != pending_.end()) found->second.handed_over = true;
}

void Calls_in_flight::ended(standin::Call_record const& call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto const found = pending_.find(call.id);
    if (found == pending_.end()) return;  // reported as never answered already
    if (exiting_ && !call.answered) {
      // Withdrawal releases calls in no fixed order: end_remaining reports them in the order sent.
      found->second.cut_off = true;
    } else {
      pending_.erase(found);
      if (show_wire_) {
        std::string line = "wire: " + call_name(call) + " -> ";
        if (call.answered) {
          line += "code " + to_hex(Bytes{call.code}) + " response " + hex_or_dash(call.response);
        } else {
          line += "dropped";
        }
        write_(line + "\n");
      }
    }
  }
  // Notified after the lock is released, so the waiting thread can take the lock at once.
  changed_.notify_all();
}

void Calls_in_flight::wait_for_due(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto const due = due_calls();
  if (!due.empty()) {
    message("waiting up to " + std::to_string(limit.count()) + " ms for " + count_text(due.size()) +
            " still due: " + names(due));
  }
  // Returns as soon as no expected call is pending; the predicate is rechecked on every wakeup.
  if (changed_.wait_for(lock, limit, [&] { return !awaiting(); })) return;
  auto const left = due_calls();
  // The give-up message follows only when a waiting message was written, and it names only calls
  // not yet handed over.
  if (due.empty() || left.empty()) return;
  message("gave up waiting for " + count_text(left.size()) + ": " + names(left));
}

void Calls_in_flight::set_exiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  exiting_ = true;
}

void Calls_in_flight::end_remaining() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (show_wire_) {
    for (auto const& [id, call] : pending_) {
      write_("wire: " + call_name(call.record) + " -> no answer before exit\n");
    }
  }
  pending_.clear();
}

bool Calls_in_flight::expected(Call const& call) const {
  // Cut-off calls and calls of silent methods are never waited for.
  return !call.cut_off && silent_.count({call.record.service, call.record.method}) == 0;
}

std::vector<standin::Call_record const*> Calls_in_flight::due_calls() const {
  std::vector<standin::Call_record const*> due;
  for (auto const& [id, call] : pending_) {
    if (expected(call) && !call.handed_over) due.push_back(&call.record);
  }
  return due;
}

bool Calls_in_flight::awaiting() const {
  for (auto const& [id, call] : pending_) {
    if (expected(call)) return true;
  }
  return false;
}

void Calls_in_flight::message(std::string const& text) const { write_("diag-host: " + text + "\n"); }

}  // namespace diag_host
