#include "binding/method.h"

namespace kesto::com::cpp_binding::proxy {

namespace detail {

void require_connected(Rport const& port) {
  if (port.connection_state() != Rport::connected) throw Service_not_available_exception();
}

void log_request(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index,
                 Meta const& meta) {
  auto& target = logger.target();
  if (!target.is_log_enabled(log::incidents::Method_call_request_tx::level)) return;
  target.write(log::incidents::Method_call_request_tx{info, method_index}, meta);
}

Response_context response_context(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                  std::uint16_t method_index, Application_error_factory application_error) {
  return Response_context{&logger, info, method_index, application_error};
}

std::function<void()> abandonment_cleanup(Rport::Call_future call_future, fenra::com::future_detail::Completion completion,
                                          log::incidents::Method_call_request_cancelled&& incident,
                                          kesto::com::log::Generic_logger& logger) {
  auto call = std::make_shared<Rport::Call_future>(std::move(call_future));
  return [call, completion = std::move(completion), incident = std::move(incident), logger = &logger]() {
    if (completion() || call->is_ready()) return;
    logger->target().trace(incident);
  };
}

log::incidents::Method_call_request_cancelled cancelled_incident(Service_info const& info, std::uint16_t method_index) {
  return log::incidents::Method_call_request_cancelled{info, method_index};
}

Rport::Call_future send(Rport& port, std::uint16_t method_index, Meta const& meta, Input_writer inputs,
                        Rport::Response_callback callback) {
  std::shared_ptr<std::vector<std::uint8_t>> buffer = get_shared_payload(0);
  // Room for the meta map (its length field, and per entry two length fields and the texts)
  // and for inputs of usual size, so that appending byte by byte rarely reallocates.
  std::size_t expected = 4 + 64;
  for (auto const& [key, value] : meta) expected += 8 + key.size() + value.size();
  buffer->reserve(buffer->size() + expected);
  someip::serialization::Serializer const serializer(*buffer, someip::serialization::default_properties);
  serializer.serialize(meta);
  if (inputs.write != nullptr) inputs.write(serializer, inputs.inputs);
  fenra::com::runtime::Serialized_payload request{0, buffer, buffer->data(), buffer->data() + buffer->size()};
  return port.call_method(method_index, std::move(request), std::move(callback));
}

}  // namespace detail

Method_impl_base::~Method_impl_base() = default;

template fenra::com::Future<void> Method_impl_base::request<void, false>(std::uint16_t, Application_error_factory,
                                                                        Meta const&) const;

Proxy_base::~Proxy_base() = default;

}  // namespace kesto::com::cpp_binding::proxy
