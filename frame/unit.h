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

enum class Shape : std::uint8_t { data_identifier, routine_a, routine_b, routine_c };

template <class Self, Shape S, std::size_t Methods>
struct Interface_base {
  static constexpr Shape shape = S;
  static constexpr kesto::com::connector::Service_interface_description description = Methods << 16;
  using UDSServiceFailed = kesto::com::cpp_binding::UDS_service_failed<Self, Methods - 1>;
  struct Cancel : Cancel_tag {};
};

// DataIdentifier_<Name>: Cancel, Read.
template <class Self, class ReadOutput>
struct Data_identifier : Interface_base<Self, Shape::data_identifier, 2> {
  struct Read : Method_tag<Self, 1, ReadOutput> {};
};

// Shape A: Cancel, Start (with a result).
template <class Self, class StartInputs, class StartOutput>
struct Routine_a : Interface_base<Self, Shape::routine_a, 2> {
  static constexpr bool has_stop = false;
  static constexpr bool has_request_results = false;
  struct Start : Method_tag<Self, 1, StartOutput, StartInputs> {};
};

// Shape B: Cancel, RequestResults (with a result), Start.
template <class Self, class StartInputs, class ResultsOutput>
struct Routine_b : Interface_base<Self, Shape::routine_b, 3> {
  static constexpr bool has_stop = false;
  static constexpr bool has_request_results = true;
  struct RequestResults : Method_tag<Self, 1, ResultsOutput> {};
  struct Start : Method_tag<Self, 2, void, StartInputs> {};
};

// Shape C: Cancel, RequestResults (with a result), Start, Stop.
template <class Self, class StartInputs, class ResultsOutput>
struct Routine_c : Interface_base<Self, Shape::routine_c, 4> {
  static constexpr bool has_stop = true;
  static constexpr bool has_request_results = true;
  struct RequestResults : Method_tag<Self, 1, ResultsOutput> {};
  struct Start : Method_tag<Self, 2, void, StartInputs> {};
  struct Stop : Method_tag<Self, 3, void> {};
};

// The proxies of the four shapes: the port (owned by the base) and one method member per
// interface method, in method-index order. Members are destroyed before the port.
template <class Svc, class M>
using Method_member = ara::com::internal::proxy::Method<M, typename M::Signature>;

template <class Svc, Shape = Svc::shape>
class Proxy;

template <class Svc>
class Proxy<Svc, Shape::data_identifier> : public ara::com::internal::proxy::Proxy<Svc> {
 public:
  using Interface = Svc;
  static constexpr auto description = Svc::description;
  explicit Proxy(std::unique_ptr<kesto::com::cpp_binding::proxy::Rport> port)
      : ara::com::internal::proxy::Proxy<Svc>(std::move(port)), Cancel(this->port()), Read(this->port()) {}
  Method_member<Svc, typename Svc::Cancel> Cancel;
  Method_member<Svc, typename Svc::Read> Read;
};

template <class Svc>
class Proxy<Svc, Shape::routine_a> : public ara::com::internal::proxy::Proxy<Svc> {
 public:
  using Interface = Svc;
  static constexpr auto description = Svc::description;
  explicit Proxy(std::unique_ptr<kesto::com::cpp_binding::proxy::Rport> port)
      : ara::com::internal::proxy::Proxy<Svc>(std::move(port)), Cancel(this->port()), Start(this->port()) {}
  Method_member<Svc, typename Svc::Cancel> Cancel;
  Method_member<Svc, typename Svc::Start> Start;
};

template <class Svc>
class Proxy<Svc, Shape::routine_b> : public ara::com::internal::proxy::Proxy<Svc> {
 public:
  using Interface = Svc;
  static constexpr auto description = Svc::description;
  explicit Proxy(std::unique_ptr<kesto::com::cpp_binding::proxy::Rport> port)
      : ara::com::internal::proxy::Proxy<Svc>(std::move(port)),
        Cancel(this->port()),
        RequestResults(this->port()),
        Start(this->port()) {}
  Method_member<Svc, typename Svc::Cancel> Cancel;
  Method_member<Svc, typename Svc::RequestResults> RequestResults;
  Method_member<Svc, typename Svc::Start> Start;
};

template <class Svc>
class Proxy<Svc, Shape::routine_c> : public ara::com::internal::proxy::Proxy<Svc> {
 public:
  using Interface = Svc;
  static constexpr auto description = Svc::description;
  explicit Proxy(std::unique_ptr<kesto::com::cpp_binding::proxy::Rport> port)
      : ara::com::internal::proxy::Proxy<Svc>(std::move(port)),
        Cancel(this->port()),
        RequestResults(this->port()),
        Start(this->port()),
        Stop(this->port()) {}
  Method_member<Svc, typename Svc::Cancel> Cancel;
  Method_member<Svc, typename Svc::RequestResults> RequestResults;
  Method_member<Svc, typename Svc::Start> Start;
  Method_member<Svc, typename Svc::Stop> Stop;
};

template <class ProxyT>
using Data_identifier_extension = kesto::dm::extension::Data_identifier_extension<ProxyT>;
template <class ProxyT>
using Routine_extension = kesto::dm::extension::Routine_extension<ProxyT>;

}  // namespace kesto::dm::frame
