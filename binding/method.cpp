#include "binding/method.h"

namespace kesto::com::cpp_binding::proxy {

namespace detail {

void require_connected(Rport const& port) {
  if (port.connection_state() != Rport::connected) throw Service_not_available_exception();
}

namespace {

// Serializes the meta map and the inputs into a new payload buffer and hands the request to
// the port; returns the port's call future.
Rport::Call_future send_payload(Rport& port, std::uint16_t method_index, Meta const& meta, Request_inputs inputs,
                                Response_handler callback) {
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

}  // namespace

}  // namespace detail

Method_impl_base::~Method_impl_base() = default;

void Method_impl_base::send(std::uint16_t method_index, Application_error_factory application_error, Meta const& meta,
                            detail::Request_inputs inputs,
                            std::shared_ptr<fenra::com::future_detail::Promise_base> promise,
                            Response_handler::Deliver deliver) const {
  Rport& port = *port_;
  Service_info const& info = port.service_info();
  kesto::com::log::Generic_logger& logger = port.logger();
  auto& target = logger.target();
  if (target.is_log_enabled(log::incidents::Method_call_request_tx::level)) {
    log::incidents::Method_call_request_tx const incident{info, method_index};
    if (inputs.log != nullptr) {
      inputs.log(target, incident, meta, inputs.inputs);
    } else {
      target.write(incident, meta);
    }
  }

  Rport::Call_future call = detail::send_payload(
      port, method_index, meta, inputs,
      Response_handler(detail::Response_context{&logger, info, method_index, application_error}, promise, deliver));

  auto shared_call = std::make_shared<Rport::Call_future>(std::move(call));
  promise->set_cleanup([call = std::move(shared_call), completion = promise->completion(),
                        incident = log::incidents::Method_call_request_cancelled{info, method_index},
                        logger = &logger]() {
    if (completion() || call->is_ready()) return;
    logger->target().trace(incident);
  });
}

template fenra::com::Future<void> Method_impl_base::request<void, false>(std::uint16_t, Application_error_factory,
                                                                        Meta const&) const;

Proxy_base::~Proxy_base() = default;

}  // namespace kesto::com::cpp_binding::proxy
