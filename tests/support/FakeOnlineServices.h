#pragma once

#include "engine/runtime/FakeOnlineServices.h"

namespace qw::test {
using engine::FakeOnlineServices;
}  // namespace qw::test
