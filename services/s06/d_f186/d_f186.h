/*
 * Declares a data identifier whose record is a single std::uint8_t, plus a proxy and an extension
 * specialized on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f186 {

struct DataIdentifier_ActiveDiagnosticSession
    : kesto::dm::frame::Data_identifier<DataIdentifier_ActiveDiagnosticSession,
                                        kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f186::DataIdentifier_ActiveDiagnosticSession";
};

namespace proxy {
struct DataIdentifier_ActiveDiagnosticSessionProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_ActiveDiagnosticSession> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Marked final and given an empty body, so it carries exactly what Data_identifier_extension
// supplies.
class DataIdentifier_ActiveDiagnosticSession_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ActiveDiagnosticSessionProxy> {};

}  // namespace quorvel::services::diag::d_f186
