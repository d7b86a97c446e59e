// Every identifier unit that exists is reachable through its factory row and creates an
// object of its own class; the class's interface is the object's own address.
#include <gtest/gtest.h>

#include <functional>

#include "frame/entry_points.h"
#include "services/s01/d_0102/d_0102.h"
#include "services/s01/r_0366/r_0366.h"
#include "services/s02/d_f17c/d_f17c.h"
#include "services/s02/d_f187/d_f187.h"
#include "services/s02/d_f189/d_f189.h"
#include "services/s02/d_f190/d_f190.h"
#include "services/s02/d_f195/d_f195.h"
#include "services/s02/d_f197/d_f197.h"
#include "services/s02/d_f19e/d_f19e.h"
#include "services/s02/d_f1a2/d_f1a2.h"
#include "services/s02/d_f1aa/d_f1aa.h"

namespace {

using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

template <class Ext>
bool is_did(Extension_data_identifier* object) {
  return dynamic_cast<Ext*>(object) != nullptr && static_cast<void*>(dynamic_cast<Ext*>(object)) == object;
}
template <class Ext>
bool is_rid(Extension_routine_control* object) {
  return dynamic_cast<Ext*>(object) != nullptr && static_cast<void*>(dynamic_cast<Ext*>(object)) == object;
}

struct Did_row {
  std::uint16_t id;
  std::function<bool(Extension_data_identifier*)> is_its_class;
};
struct Rid_row {
  std::uint16_t id;
  std::function<bool(Extension_routine_control*)> is_its_class;
};

Did_row const did_rows[] = {
    {0x0102, is_did<quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus_extension>},
    {0xF187, is_did<quorvel::services::diag::d_f187::DataIdentifier_QuorvelSparePartNumber_extension>},
    {0xF189, is_did<quorvel::services::diag::d_f189::DataIdentifier_QuorvelApplicationSoftwareVersionNumber_extension>},
    {0xF190, is_did<quorvel::services::diag::d_f190::DataIdentifier_VehicleIdentificationNumber_extension>},
    {0xF195, is_did<quorvel::services::diag::d_f195::DataIdentifier_SystemSupplierECUSoftwareVersionNumber_extension>},
    {0xF197, is_did<quorvel::services::diag::d_f197::DataIdentifier_QuorvelSystemNameOrEngineType_extension>},
    {0xF19E, is_did<quorvel::services::diag::d_f19e::DataIdentifier_ASAMODXFileIdentifier_extension>},
    {0xF1A2, is_did<quorvel::services::diag::d_f1a2::DataIdentifier_ASAMODXFileVersion_extension>},
    {0xF1AA, is_did<quorvel::services::diag::d_f1aa::DataIdentifier_QuorvelWorkshopSystemName_extension>},
    {0xF17C, is_did<quorvel::services::diag::d_f17c::DataIdentifier_QuorvelGARDILIdentificationString_extension>},
};
Rid_row const rid_rows[] = {
    {0x0366, is_rid<quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions_extension>},
};

TEST(Unit_rows, FactoriesCreateEachUnitsOwnClass) {
  for (auto const& row : did_rows) {
    SCOPED_TRACE(row.id);
    Extension_data_identifier* first = construct_extension_did(row.id);
    Extension_data_identifier* second = construct_extension_did(row.id);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(row.is_its_class(first));
    EXPECT_NE(first, second);
    EXPECT_EQ(construct_extension_rid(row.id), nullptr);
    std::vector<std::uint8_t> data{1, 2};
    EXPECT_EQ(first->write({}, data), 0);  // no data identifier is writable
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2}));
    destroy_extension_did(first);
    std::vector<std::uint8_t> response;
    EXPECT_EQ(second->read({}, response), 0x10);  // the other object is unaffected
    destroy_extension_did(second);
  }
  for (auto const& row : rid_rows) {
    SCOPED_TRACE(row.id);
    Extension_routine_control* object = construct_extension_rid(row.id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(row.is_its_class(object));
    EXPECT_EQ(construct_extension_did(row.id), nullptr);
    destroy_extension_rid(object);
  }
}

}  // namespace
