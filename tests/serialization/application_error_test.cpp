// Binding exceptions and the generic application error of a service interface.
#include "binding/application_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "binding/exceptions.h"
#include "serialization/someip.h"

namespace {

using kesto::com::cpp_binding::Application_error_exception;
using kesto::com::cpp_binding::UDS_service_failed;
using kesto::com::someip::serialization::Serializer;
using Bytes = std::vector<std::uint8_t>;

// Interfaces as a generated unit declares them: the qualified name as a constexpr array or
// as a constexpr pointer.
struct Basic_settings_status {
  // Declared as an array; what() for this interface keeps only the final name component and drops
  // every namespace before it.
  static constexpr char const service_name[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
};
struct Reset_of_all_adaptions {
  // Declared as a pointer rather than an array, so the binding must accept both forms of
  // service_name.
  static constexpr char const* service_name = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";
};
struct Two_code_routine {
  static constexpr char const service_name[] = "quorvel::services::diag::r_0202::RoutineService_TwoCodes";
};
struct Unqualified {
  // Has no `::` at all, so what() uses the whole name unchanged.
  static constexpr char const service_name[] = "Plain";
};

// ---- Binding exceptions ---------------------------------------------------------------------

TEST(BindingExceptions, TransportExceptionCarriesItsCode) {
  // The code passed to the constructor comes back unchanged from code(), and what() has a fixed
  // text that does not depend on the code.
  kesto::com::Transport_exception const e(0x82);
  EXPECT_STREQ(e.what(), "Transport exception");
  EXPECT_EQ(e.code(), 0x82);
  // Reading what() through a base reference checks that the text is the same whichever static type
  // the caller holds.
  kesto::com::Infrastructure_exception const& base = e;
  EXPECT_STREQ(base.what(), "Transport exception");
  // These asserts pin the hierarchy: infrastructure errors are std::logic_error, while application
  // errors sit on a separate branch, so a handler for one kind never catches the other.
  static_assert(std::is_base_of_v<std::logic_error, kesto::com::Infrastructure_exception>);
  static_assert(std::is_base_of_v<kesto::com::Infrastructure_exception, kesto::com::Transport_exception>);
  static_assert(std::is_base_of_v<kesto::com::Infrastructure_exception, kesto::com::Service_not_available_exception>);
  static_assert(!std::is_base_of_v<Application_error_exception, kesto::com::Transport_exception>);
}

TEST(BindingExceptions, ServiceNotAvailableAndInfrastructureMessages) {
  EXPECT_STREQ(kesto::com::Service_not_available_exception().what(), "Service not available exception");
  EXPECT_STREQ(kesto::com::Infrastructure_exception("some failure").what(), "some failure");
  EXPECT_STREQ(kesto::com::Infrastructure_exception(std::string("text")).what(), "text");
  // Catching as std::logic_error and then downcasting checks that the dynamic type and its code
  // survive the throw.
  try {
    throw kesto::com::Transport_exception(0x8A);
  } catch (std::logic_error const& e) {
    auto const* transport = dynamic_cast<kesto::com::Transport_exception const*>(&e);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->code(), 0x8A);
  }
}

// ---- UDS_service_failed, for every code count -----------------------------------------------

template <class Interface, std::size_t N>
struct Shape {
  using Error = UDS_service_failed<Interface, N>;
  // Mirrors N so the typed tests can size their loops and index sequences from the type alone.
  static constexpr std::size_t count = N;
};

template <class T>
class UdsServiceFailed : public ::testing::Test {};
using Shapes = ::testing::Types<Shape<Basic_settings_status, 1>, Shape<Two_code_routine, 2>,
                                Shape<Reset_of_all_adaptions, 3>>;
// Each typed test below runs three times, once each for one, two and three codes.
TYPED_TEST_SUITE(UdsServiceFailed, Shapes);

// Expands to one constructor argument per index, starting at 0x21; for N = 3 this calls
// Error(0x21, 0x22, 0x23).
template <class Error, std::size_t... I>
Error from_codes(std::index_sequence<I...>) {
  return Error(static_cast<std::uint8_t>(0x21 + I)...);
}

TYPED_TEST(UdsServiceFailed, CodesFromTheConstructorInOrder) {
  using Error = typename TypeParam::Error;
  constexpr std::size_t n = TypeParam::count;
  Error const e = from_codes<Error>(std::make_index_sequence<n>{});
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(e.code(i), 0x21 + i);
  // code(n) is one past the last valid index and must throw std::out_of_range rather than read
  // outside the codes.
  EXPECT_THROW(static_cast<void>(e.code(n)), std::out_of_range);
  // error() returns 2 for every shape, independent of the codes given.
  EXPECT_EQ(e.error(), 2);
}

TYPED_TEST(UdsServiceFailed, PayloadExactlyAndWithSurplus) {
  using Error = typename TypeParam::Error;
  constexpr std::size_t n = TypeParam::count;
  // Five bytes is more than the largest N of 3, so `longer` always carries surplus bytes that must
  // be ignored.
  Bytes payload{0x22, 0x00, 0xFF, 0x7E, 0x13};  // 0x00 passes unchanged
  Error const exact(Bytes(payload.begin(), payload.begin() + n));
  Error const longer(payload);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(exact.code(i), payload[i]);
    EXPECT_EQ(longer.code(i), payload[i]);
  }
}

TYPED_TEST(UdsServiceFailed, PayloadShorterThanTheCodesFails) {
  using Error = typename TypeParam::Error;
  constexpr std::size_t n = TypeParam::count;
  // Every size from 0 up to N - 1 must fail.
  for (std::size_t size = 0; size < n; ++size) {
    SCOPED_TRACE(size);
    try {
      Error const e{Bytes(size, 0x31)};
      ADD_FAILURE() << "no exception";
    } catch (std::exception const& e) {
      // typeid compares the dynamic type, so a class derived from std::out_of_range would fail
      // this check.
      EXPECT_EQ(typeid(e), typeid(std::out_of_range));
      EXPECT_STREQ(e.what(), "Read beyond the end of the data buffer");
    }
  }
}

TYPED_TEST(UdsServiceFailed, SerializeAppendsTheCodesWithoutLengthField) {
  using Error = typename TypeParam::Error;
  constexpr std::size_t n = TypeParam::count;
  Bytes const payload{0x22, 0x31, 0x33};
  Error const e(payload);
  // The leading 0xEE shows that serialize appends to the buffer and leaves earlier content alone.
  Bytes out{0xEE};
  Serializer s(out);
  Application_error_exception const& base = e;
  // Called through the base reference, so the derived override is the one that writes the codes.
  base.serialize(s);
  Bytes expected{0xEE};
  // Only the first n payload bytes are expected, with no length field; for N = 2 that is {0xEE,
  // 0x22, 0x31}.
  expected.insert(expected.end(), payload.begin(), payload.begin() + n);
  EXPECT_EQ(out, expected);
  // What serialize writes, the payload constructor reads back.
  Error const again(Bytes(out.begin() + 1, out.end()));
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(again.code(i), e.code(i));
}

TYPED_TEST(UdsServiceFailed, CopiesSurviveAnExceptionPointer) {
  using Error = typename TypeParam::Error;
  // The payload bytes are 0x10 * (i + 1), so the last code for count 3 is 0x30; the fourth byte is
  // surplus for every shape.
  auto const ptr = kesto::com::cpp_binding::application_error_ptr<Error>(2, Bytes{0x10, 0x20, 0x30, 0x40});
  ASSERT_TRUE(ptr);
  try {
    std::rethrow_exception(ptr);
  } catch (Error const& e) {
    EXPECT_EQ(e.code(0), 0x10);
    EXPECT_EQ(e.code(TypeParam::count - 1), 0x10 * TypeParam::count);
  }
}

// ---- what() -----------------------------------------------------------------------------------

TEST(UdsServiceFailedText, InterfaceNameWithoutNamespaces) {
  UDS_service_failed<Basic_settings_status, 1> const did(0x31);
  UDS_service_failed<Reset_of_all_adaptions, 3> const rid(1, 2, 3);
  UDS_service_failed<Unqualified, 1> const plain(0);
  EXPECT_STREQ(did.what(), "DataIdentifier_BasicSettingsStatus::UDSServiceFailed::2");
  EXPECT_STREQ(rid.what(), "RoutineService_ResetOfAllAdaptions::UDSServiceFailed::2");
  EXPECT_STREQ(plain.what(), "Plain::UDSServiceFailed::2");
  // One text per interface, shared by every object: nothing is built per call.
  UDS_service_failed<Basic_settings_status, 1> const other(0x22);
  // Compares pointers, not text, so both objects must return the same storage.
  EXPECT_EQ(did.what(), other.what());
  Application_error_exception const& base = did;
  EXPECT_STREQ(base.what(), "DataIdentifier_BasicSettingsStatus::UDSServiceFailed::2");
}

// ---- Distinct types -----------------------------------------------------------------------

TEST(UdsServiceFailedTypes, OneInterfaceNeverCatchesAnothersError) {
  using Did_error = UDS_service_failed<Basic_settings_status, 1>;
  using Other_error = UDS_service_failed<Unqualified, 1>;
  static_assert(!std::is_same_v<Did_error, Other_error>);
  static_assert(std::is_base_of_v<Application_error_exception, Did_error>);
  static_assert(std::is_base_of_v<std::exception, Did_error>);
  static_assert(!std::is_base_of_v<std::logic_error, Did_error>);

  // An error of one interface is rethrown to check that a handler for a different interface's
  // error with the same code count does not match it.
  auto const ptr = kesto::com::cpp_binding::application_error_ptr<Other_error>(2, Bytes{0x33});
  bool caught_as_own = false;
  bool caught_as_base = false;
  // The inner handler must not match, so the exception must reach the outer handler for the common
  // base.
  try {
    try {
      std::rethrow_exception(ptr);
    } catch (Did_error const&) {
      caught_as_own = true;
    }
  } catch (Application_error_exception const& e) {
    caught_as_base = true;
    EXPECT_EQ(e.error(), 2);
    EXPECT_STREQ(e.what(), "Plain::UDSServiceFailed::2");
  }
  EXPECT_FALSE(caught_as_own);
  EXPECT_TRUE(caught_as_base);
}

// ---- application_error_ptr ----------------------------------------------------------------

TEST(ApplicationErrorPtr, OnlyReturnCodeTwoYieldsTheError) {
  using Error = UDS_service_failed<Reset_of_all_adaptions, 3>;
  // Every code from 0 to 0xFF except 2 must give a null pointer, even with an empty payload that
  // would be too short for three codes.
  for (int code = 0; code <= 0xFF; ++code) {
    if (code == 2) continue;
    // The payload is not looked at for other codes, even when it is too short.
    EXPECT_FALSE(kesto::com::cpp_binding::application_error_ptr<Error>(static_cast<std::uint8_t>(code), Bytes{}))
        << code;
  }
  auto const ptr = kesto::com::cpp_binding::application_error_ptr<Error>(2, Bytes{0x22, 0x31, 0x33});
  ASSERT_TRUE(ptr);
  try {
    std::rethrow_exception(ptr);
  } catch (Error const& e) {
    EXPECT_EQ(e.code(0), 0x22);
    EXPECT_EQ(e.code(1), 0x31);
    EXPECT_EQ(e.code(2), 0x33);
  }
}

// For code 2 a short payload throws out of application_error_ptr itself instead of being stored in
// the returned pointer.
TEST(ApplicationErrorPtr, ShortPayloadThrowsOutOfTheCall) {
  using Error = UDS_service_failed<Reset_of_all_adaptions, 3>;
  EXPECT_THROW(kesto::com::cpp_binding::application_error_ptr<Error>(2, Bytes{0x22, 0x31}), std::out_of_range);
  using One_code = UDS_service_failed<Basic_settings_status, 1>;
  EXPECT_THROW(kesto::com::cpp_binding::application_error_ptr<One_code>(2, Bytes{}), std::out_of_range);
}

}  // namespace
