#pragma once
// The shapes every identifier unit is declared with. A unit names its interface, its
// service name and its records; the method tags, the application error, the proxy and the
// extension follow from the shape chosen here.
//
// Method index: a method's position among its interface's method names in ascending byte
// order. Application error codes: one per method other than Cancel, in the same order, so a
// method's code is at index - 1.
#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binding/application_error.h"
#include "binding/method.h"
#include "extension/data_identifier_extension.h"
#include "extension/routine_extension.h"
#include "kesto/com/cpp_binding/rport.h"
#include "serialization/record.h"

namespace kesto::dm::frame {

using Meta = std::map<std::string, std::string>;
template <class... Members>
using Record = kesto::com::serialization::Record<Members...>;
// N record members of type T, declared once and handled as N separate members.
template <std::size_t N, class T>
using Repeated = kesto::com::serialization::Repeated<N, T>;

// The inputs of a routine's Start, in declaration order: std::uint8_t, std::uint16_t,
// std::array<std::uint8_t, N>, and at most one std::vector<std::uint8_t>, which comes last.
template <class... Ts>
struct Inputs {
  static constexpr bool sensitive = false;
};
// Inputs whose values must not reach the log (keys, secrets): the request record shows only
// their sizes.
template <class... Ts>
struct Sensitive_inputs {
  static constexpr bool sensitive = true;
};

namespace detail {

template <class T>
struct Parameter {
  using type = T const&;
};
template <>
struct Parameter<std::uint8_t> {
  using type = std::uint8_t;
};
template <>
struct Parameter<std::uint16_t> {
  using type = std::uint16_t;
};

template <class Output, class InputList>
struct Signature;
template <class Output, template <class...> class List, class... Ts>
struct Signature<Output, List<Ts...>> {
  using type = Output(Meta const&, typename Parameter<Ts>::type...);
};

}  // namespace detail

// A method of an interface other than Cancel: it may fail with the interface's application error.
template <class Self, std::uint16_t Index, class Output_, class InputList = Inputs<>>
struct Method_tag {
  static constexpr std::uint16_t index = Index;
  static constexpr bool sensitive_inputs = InputList::sensitive;
  using Output = Output_;
  using Signature = typename detail::Signature<Output_, InputList>::type;

  static std::exception_ptr GetApplicationErrorExceptionPtr(unsigned char code,
                                                            std::vector<unsigned char> const& payload) {
    return kesto::com::cpp_binding::application_error_ptr<typename Self::UDSServiceFailed>(code, payload);
  }
};

// Cancel has no application error: every return code other than 0 is a transport matter.
struct Cancel_tag {
  static constexpr std::uint16_t index = 0;
  static constexpr bool sensitive_inputs = false;
  using Output = void;
  using Signature = void(Meta const&);

  static std::exception_ptr GetApplicationErrorExceptionPtr(unsigned char, std::vector<unsigned char> const&) {
    return nullptr;
  }
};

// The proxy of an interface: the port (owned by the base) and one method member per interface
// method, in method-index order. Each method is one piece below, and a shape is the list of its
// pieces; the pieces are bases after the port's owner, so they are destroyed before the port.
template <class Svc, class M>
using Method_member = ara::com::internal::proxy::Method<M, typename M::Signature>;

using kesto::com::cpp_binding::proxy::Rport;

template <class Svc>
struct Cancel_method {
  explicit Cancel_method(Rport& port) : Cancel(port) {}
  Method_member<Svc, typename Svc::Cancel> Cancel;
};
template <class Svc>
struct Read_method {
  explicit Read_method(Rport& port) : Read(port) {}
  Method_member<Svc, typename Svc::Read> Read;
};
template <class Svc>
struct Request_results_method {
  explicit Request_results_method(Rport& port) : RequestResults(port) {}
  Method_member<Svc, typename Svc::RequestResults> RequestResults;
};
template <class Svc>
struct Start_method {
  explicit Start_method(Rport& port) : Start(port) {}
  Method_member<Svc, typename Svc::Start> Start;
};
template <class Svc>
struct Stop_method {
  explicit Stop_method(Rport& port) : Stop(port) {}
  Method_member<Svc, typename Svc::Stop> Stop;
};

template <template <class> class... Pieces>
struct Methods {};

enum class Shape : std::uint8_t { data_identifier, routine_a, routine_b, routine_c };

template <class Self, Shape S, std::size_t Method_count>
struct Interface_base {
  static constexpr Shape shape = S;
  static constexpr kesto::com::connector::Service_interface_description description = Method_count << 16;
  using UDSServiceFailed = kesto::com::cpp_binding::UDS_service_failed<Self, Method_count - 1>;
  struct Cancel : Cancel_tag {};
};

// DataIdentifier_<Name>: Cancel, Read.
template <class Self, class ReadOutput>
struct Data_identifier : Interface_base<Self, Shape::data_identifier, 2> {
  struct Read : Method_tag<Self, 1, ReadOutput> {};
  using Methods = frame::Methods<Cancel_method, Read_method>;
};

// Shape A: Cancel, Start (with a result).
template <class Self, class StartInputs, class StartOutput>
struct Routine_a : Interface_base<Self, Shape::routine_a, 2> {
  static constexpr bool has_stop = false;
  static constexpr bool has_request_results = false;
  struct Start : Method_tag<Self, 1, StartOutput, StartInputs> {};
  using Methods = frame::Methods<Cancel_method, Start_method>;
};

// Shape B: Cancel, RequestResults (with a result), Start.
template <class Self, class StartInputs, class ResultsOutput>
struct Routine_b : Interface_base<Self, Shape::routine_b, 3> {
  static constexpr bool has_stop = false;
  static constexpr bool has_request_results = true;
  struct RequestResults : Method_tag<Self, 1, ResultsOutput> {};
  struct Start : Method_tag<Self, 2, void, StartInputs> {};
  using Methods = frame::Methods<Cancel_method, Request_results_method, Start_method>;
};

// Shape C: Cancel, RequestResults (with a result), Start, Stop.
template <class Self, class StartInputs, class ResultsOutput>
struct Routine_c : Interface_base<Self, Shape::routine_c, 4> {
  static constexpr bool has_stop = true;
  static constexpr bool has_request_results = true;
  struct RequestResults : Method_tag<Self, 1, ResultsOutput> {};
  struct Start : Method_tag<Self, 2, void, StartInputs> {};
  struct Stop : Method_tag<Self, 3, void> {};
  using Methods = frame::Methods<Cancel_method, Request_results_method, Start_method, Stop_method>;
};

template <class Svc, class List>
class Proxy_of;
template <class Svc, template <class> class... Pieces>
class Proxy_of<Svc, Methods<Pieces...>> : public ara::com::internal::proxy::Proxy<Svc>, public Pieces<Svc>... {
 public:
  using Interface = Svc;
  static constexpr auto description = Svc::description;
  explicit Proxy_of(std::unique_ptr<Rport> port)
      : ara::com::internal::proxy::Proxy<Svc>(std::move(port)), Pieces<Svc>(this->port())... {}
};

template <class Svc>
class Proxy : public Proxy_of<Svc, typename Svc::Methods> {
 public:
  using Proxy_of<Svc, typename Svc::Methods>::Proxy_of;
};

template <class ProxyT>
using Data_identifier_extension = kesto::dm::extension::Data_identifier_extension<ProxyT>;
template <class ProxyT>
using Routine_extension = kesto::dm::extension::Routine_extension<ProxyT>;

}  // namespace kesto::dm::frame
