#pragma once

#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"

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

// Writes "<object> entered <other object>" and "<object> left <other object>" for every 2D
// trigger call it gets.
struct TriggerLog2D : Component {
    std::vector<std::string>* lines;
    explicit TriggerLog2D(std::vector<std::string>* l) : lines(l) {}
    void OnTriggerEntered2D(Collider2D& other) override {
        lines->push_back(name() + " entered " + other.name());
    }
    void OnTriggerLeft2D(Collider2D& other) override {
        lines->push_back(name() + " left " + other.name());
    }
};

}  // namespace qw::test
