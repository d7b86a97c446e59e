#pragma once
// Service_info is declared in logging/ so that the incident records can hold it without
// logging/ depending on binding/; the binding keeps reaching it under this name.
#include "logging/service_info.h"
