/*
 * Declares one make_extension function in each row's namespace, for every row of the data and
 * routine unit lists. The generated maker of each unit defines that function, and any code that
 * includes this header can call every maker.
 */
#pragma once
// Declares the maker of every identifier unit listed in did_units.def and rid_units.def.
#include "foundation/extension.h"

#define DIAG_DID_UNIT(id_value, subsystem, ns, Interface)                        \
  namespace quorvel::services::diag::ns {                                        \
  kesto::dm::foundation::extension::Extension_data_identifier* make_extension(); \
  }
#include "frame/did_units.def"
#undef DIAG_DID_UNIT

#define DIAG_RID_UNIT(id_value, subsystem, ns, Interface)                        \
  namespace quorvel::services::diag::ns {                                        \
  kesto::dm::foundation::extension::Extension_routine_control* make_extension(); \
  }
#include "frame/rid_units.def"
#undef DIAG_RID_UNIT
