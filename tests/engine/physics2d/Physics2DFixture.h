#pragma once

#include "EngineTest.h"
#include "platform/Physics2D.h"

namespace qw::test {

// A fresh engine with the 2D settings at their defaults before and after each case.
class Physics2DTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Physics2DSettings::RestoreDefaults();
    }
    void TearDown() override {
        Physics2DSettings::RestoreDefaults();
        EngineTest::TearDown();
    }
};

}  // namespace qw::test
