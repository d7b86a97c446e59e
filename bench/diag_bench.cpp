// Latency and throughput of one request on the platform stand-in, measured five ways in one run:
//   Bare_round_trip        a call on a port whose service answers at once, waited for with the
//                          library's future (the floor every request stands on);
//   Did_0102_read          a read through the shipped library's extension at the default log
//                          level (warn);
//   Did_0102_read_debug    the same with Debug logging on (JSON built, written to a capture sink);
//   Rid_0366_start         a routine start with its three input bytes;
//   Did_0102_read_8_threads eight host threads, each reading through its own extension.
// Each case reports the median and 99th percentile of the single request (p50_us, p99_us) and
// its throughput (items_per_second). The run's context lists the size of the stripped shipped
// library and the heap taken by constructed extensions.
//
// The shipped library is loaded with dlopen and driven through its six exported functions, the
// way the diagnostic manager drives it; the services behind it are offered by the stand-in's
// simulated world in this process.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "binding/future.h"
#include "foundation/extension.h"
#include "kesto/com/cpp_binding/rport.h"
#include "kesto/com/runtime/component_singleton.h"
#include "standin/log_control.h"
#include "standin/world.h"
#include "support/service_lookup.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using Meta = std::map<std::string, std::string>;
using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

char const did_service[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
char const rid_service[] = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";
char const instance_id[] = "bench";
std::uint8_t const read_value = 0xAB;
// The stand-in keeps a record of every call; it is emptied this often so the record list
// stays small.
constexpr std::size_t clear_calls_every = 4096;
constexpr int host_threads = 8;

// ----- the shipped library, as the host sees it ------------------------------------------------

struct Library {
  void* handle{nullptr};
  std::uint16_t const* (*get_did_info)(std::uint16_t*){nullptr};
  std::uint16_t const* (*get_rid_info)(std::uint16_t*){nullptr};
  Extension_data_identifier* (*construct_extension_did)(std::uint16_t){nullptr};
  Extension_routine_control* (*construct_extension_rid)(std::uint16_t){nullptr};
  void (*destroy_extension_did)(Extension_data_identifier*){nullptr};
  void (*destroy_extension_rid)(Extension_routine_control*){nullptr};
};

template <class F>
void look_up(void* handle, char const* name, F& function) {
  void* const symbol = dlsym(handle, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("missing entry point ") + name);
  function = reinterpret_cast<F>(symbol);
}

Library load_library() {
  Library library;
  library.handle = dlopen(DIAG_SHIPPED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) throw std::runtime_error(dlerror());
  look_up(library.handle, "get_did_info", library.get_did_info);
  look_up(library.handle, "get_rid_info", library.get_rid_info);
  look_up(library.handle, "construct_extension_did", library.construct_extension_did);
  look_up(library.handle, "construct_extension_rid", library.construct_extension_rid);
  look_up(library.handle, "destroy_extension_did", library.destroy_extension_did);
  look_up(library.handle, "destroy_extension_rid", library.destroy_extension_rid);
  return library;
}

// Everything the cases share: the loaded library, the offered services and the extensions,
// discovered once before the first case runs.
struct Setup {
  Library library;
  std::shared_ptr<standin::Offered_service> did;
  std::shared_ptr<standin::Offered_service> rid;
  std::vector<Extension_data_identifier*> readers;  // one per host thread
  Extension_routine_control* routine{nullptr};
  Meta meta{{"tester", "0x0E80"}, {"session", "extended"}};
};

Setup* setup = nullptr;

standin::World& world() { return standin::World::instance(); }

// ----- latency samples ---------------------------------------------------------------------

double percentile(std::vector<double>& samples, double fraction) {
  if (samples.empty()) return 0.0;
  auto const k = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(k), samples.end());
  return samples[k];
}

void report(benchmark::State& state, std::vector<double>& samples_us) {
  state.counters["p50_us"] = percentile(samples_us, 0.50);
  state.counters["p99_us"] = percentile(samples_us, 0.99);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.threads());
}

// Samples of all threads of one multi-threaded run: every thread adds its own, thread 0 takes
// them all once every thread has added. A run ends only when all its threads have returned, so
// the next run never meets samples of this one.
class Sample_pool {
 public:
  void add(std::vector<double> const& mine) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      merged_.insert(merged_.end(), mine.begin(), mine.end());
      ++arrived_;
    }
    arrived_cv_.notify_all();
  }
  // Empty when the other threads did not arrive within a minute.
  std::vector<double> take_all(int threads) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool const all = arrived_cv_.wait_for(lock, std::chrono::minutes(1), [&] { return arrived_ == threads; });
    arrived_ = 0;
    std::vector<double> merged = std::exchange(merged_, {});
    if (!all) merged.clear();
    return merged;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_cv_;
  std::vector<double> merged_;
  int arrived_{0};
};

Sample_pool sample_pool;

template <class Operation>
double timed_us(Operation&& operation) {
  auto const begin = Clock::now();
  operation();
  return std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
}

// ----- 1: the bare stand-in round trip ---------------------------------------------------------

std::vector<fenra::com::runtime::Service_handle> find_now(std::string const& service) {
  return diag_test::find_now(service, instance_id);
}

void Bare_round_trip(benchmark::State& state) {
  auto const handles = find_now(did_service);
  if (handles.empty()) {
    state.SkipWithError("the service was not found");
    return;
  }
  kesto::com::cpp_binding::proxy::Rport port(handles.front(), 2u << 16);
  std::vector<double> samples;
  samples.reserve(1 << 16);
  std::size_t count = 0;
  for (auto _ : state) {
    std::uint8_t answered = 0xFF;
    samples.push_back(timed_us([&] {
      auto promise = std::make_shared<fenra::com::Promise<std::uint8_t>>();
      fenra::com::Future<std::uint8_t> future = promise->get_future();
      auto buffer = kesto::com::cpp_binding::get_shared_payload(0);
      fenra::com::runtime::Serialized_payload request{0, buffer, buffer->data(), buffer->data() + buffer->size()};
      auto call = port.call_method(
          1, std::move(request),
          [promise](std::uint8_t code, fenra::com::runtime::Serialized_payload) { promise->set_value(code); });
      while (!future.is_ready()) future.wait_for(std::chrono::milliseconds(1));
      answered = future.get();
    }));
    if (answered != 0) {
      state.SkipWithError("the call was not answered");
      break;
    }
    if (++count % clear_calls_every == 0) world().clear_calls();
  }
  report(state, samples);
}

// ----- 2, 3, 5: reads through the extension --------------------------------------------------

void read_loop(benchmark::State& state, Extension_data_identifier& extension, std::vector<double>& samples,
               bool clears_calls, standin::log::Capture_sink* sink) {
  samples.reserve(1 << 16);
  Bytes response;
  response.reserve(16);
  std::size_t count = 0;
  for (auto _ : state) {
    std::uint8_t code = 0xFF;
    samples.push_back(timed_us([&] { code = extension.read(setup->meta, response); }));
    if (code != 0 || response.size() != 1 || response[0] != read_value) {
      state.SkipWithError("read did not answer the value");
      break;
    }
    response.clear();
    if (++count % clear_calls_every == 0) {
      if (clears_calls) world().clear_calls();
      if (sink != nullptr) sink->clear();
    }
  }
}

void Did_0102_read(benchmark::State& state) {
  std::vector<double> samples;
  read_loop(state, *setup->readers.front(), samples, true, nullptr);
  report(state, samples);
}

void Did_0102_read_debug(benchmark::State& state) {
  standin::log::Scoped_capture capture(ara::log::LogLevel::kDebug);
  std::vector<double> samples;
  read_loop(state, *setup->readers.front(), samples, true, &capture.sink());
  report(state, samples);
  state.counters["log_lines_kept"] = static_cast<double>(capture.sink().lines().size());
}

void Did_0102_read_8_threads(benchmark::State& state) {
  int const index = state.thread_index();
  std::vector<double> samples;
  read_loop(state, *setup->readers.at(static_cast<std::size_t>(index)), samples, index == 0, nullptr);
  sample_pool.add(samples);
  if (index == 0) {
    std::vector<double> merged = sample_pool.take_all(state.threads());
    report(state, merged);
  }
}

// ----- 4: a routine start --------------------------------------------------------------------

void Rid_0366_start(benchmark::State& state) {
  std::vector<double> samples;
  samples.reserve(1 << 16);
  Bytes request{0x01, 0x02, 0x03};
  Bytes response;
  std::size_t count = 0;
  for (auto _ : state) {
    std::uint8_t code = 0xFF;
    samples.push_back(timed_us([&] { code = setup->routine->start(request, setup->meta, response); }));
    if (code != 0 || !response.empty()) {
      state.SkipWithError("start did not succeed");
      break;
    }
    if (++count % clear_calls_every == 0) world().clear_calls();
  }
  report(state, samples);
}

BENCHMARK(Bare_round_trip)->UseRealTime();
BENCHMARK(Did_0102_read)->UseRealTime();
BENCHMARK(Did_0102_read_debug)->UseRealTime();
BENCHMARK(Rid_0366_start)->UseRealTime();
BENCHMARK(Did_0102_read_8_threads)->Threads(host_threads)->UseRealTime();

// ----- context: library size and memory per extension ------------------------------------------

long file_size(std::string const& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

std::string stripped_size() {
  std::string const copy = "/tmp/diag_bench_stripped_" + std::to_string(::getpid()) + ".so";
  std::string const command = "strip -o '" + copy + "' '" + DIAG_SHIPPED_LIBRARY + "' 2>/dev/null";
  long size = -1;
  if (std::system(command.c_str()) == 0) size = file_size(copy);
  std::remove(copy.c_str());
  return std::to_string(size) + " bytes (unstripped " + std::to_string(file_size(DIAG_SHIPPED_LIBRARY)) + ")";
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

bool settle() { return world().wait_idle(std::chrono::milliseconds(5000)); }

// Heap taken per extension: constructed (every unit the library serves), then for DID 0x0102
// with discovery running and with a proxy on a found instance.
void measure_memory(Library const& library) {
  std::uint16_t did_count = 0;
  std::uint16_t rid_count = 0;
  auto const* did_table = library.get_did_info(&did_count);
  auto const* rid_table = library.get_rid_info(&rid_count);

  settle();
  std::size_t const before = heap_in_use();
  std::vector<Extension_data_identifier*> dids;
  std::vector<Extension_routine_control*> rids;
  for (std::uint16_t i = 0; i < did_count; ++i) {
    if (auto* made = library.construct_extension_did(did_table[i])) dids.push_back(made);
  }
  for (std::uint16_t i = 0; i < rid_count; ++i) {
    if (auto* made = library.construct_extension_rid(rid_table[i])) rids.push_back(made);
  }
  std::size_t const constructed = heap_in_use() - before;
  std::size_t const units = dids.size() + rids.size();
  for (auto* made : dids) library.destroy_extension_did(made);
  for (auto* made : rids) library.destroy_extension_rid(made);

  // One DID 0x0102 extension through its life: discovering an instance that is not offered,
  // then serving one that is.
  settle();
  std::size_t const base = heap_in_use();
  auto* extension = library.construct_extension_did(0x0102);
  extension->start_find_service("not-offered");
  settle();
  std::size_t const discovering = heap_in_use() - base;
  extension->start_find_service(instance_id);
  settle();
  std::size_t const serving = heap_in_use() - base;
  extension->stop_find_service();
  library.destroy_extension_did(extension);
  settle();

  char text[256];
  std::snprintf(text, sizeof text, "%zu units, %zu bytes in all, %.0f bytes per extension (x83: %.0f bytes)", units,
                constructed, static_cast<double>(constructed) / static_cast<double>(units),
                static_cast<double>(constructed) / static_cast<double>(units) * 83.0);
  benchmark::AddCustomContext("heap_constructed_extensions", text);
  std::snprintf(text, sizeof text, "%zu bytes discovering, %zu bytes with a proxy", discovering, serving);
  benchmark::AddCustomContext("heap_did_0102_extension", text);
}

// ----- set-up ----------------------------------------------------------------------------

// Keeps the messages of the default level away from standard error.
class Null_sink : public standin::log::Sink {
 public:
  void write(ara::log::LogLevel, std::string const&, std::string const&) override {}
};

void offer_services(Setup& s) {
  standin::Reply read;
  read.payload = {read_value};
  s.did = world().offer(did_service, instance_id);
  s.did->on("Read", read);
  s.rid = world().offer(rid_service, instance_id);
  s.rid->on("Start", standin::Reply{});
}

Setup& make_setup() {
  auto* s = new Setup;
  s->library = load_library();
  offer_services(*s);
  for (int i = 0; i < host_threads; ++i) {
    auto* extension = s->library.construct_extension_did(0x0102);
    if (extension == nullptr) throw std::runtime_error("DID 0x0102 is not served");
    extension->start_find_service(instance_id);
    s->readers.push_back(extension);
  }
  s->routine = s->library.construct_extension_rid(0x0366);
  if (s->routine == nullptr) throw std::runtime_error("RID 0x0366 is not served");
  s->routine->start_find_service(instance_id);
  if (!settle()) throw std::runtime_error("discovery did not settle");
  return *s;
}

void tear_down(Setup& s) {
  for (auto* extension : s.readers) {
    extension->stop_find_service();
    s.library.destroy_extension_did(extension);
  }
  s.routine->stop_find_service();
  s.library.destroy_extension_rid(s.routine);
  world().reset();
  settle();
  // The library stays loaded: the runtime may still refer to its code until the process ends.
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  standin::log::clear_sinks();
  standin::log::add_sink(std::make_shared<Null_sink>());
  standin::log::set_threshold(ara::log::LogLevel::kWarn);
  try {
    setup = &make_setup();
    benchmark::AddCustomContext("shipped_library_stripped", stripped_size());
    measure_memory(setup->library);
  } catch (std::exception const& failure) {
    std::fprintf(stderr, "diag_bench: set-up failed: %s\n", failure.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tear_down(*setup);
  return 0;
}
