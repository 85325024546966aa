#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"

namespace qw::test {

// Writes "<object> entered <other object>" and "<object> left <other object>" for every trigger
// call it gets, from the 2D world and from the 3D world alike.
struct TriggerLog : Component {
    std::vector<std::string>* lines;
    explicit TriggerLog(std::vector<std::string>* l) : lines(l) {}
    void OnTriggerEntered2D(Collider2D& other) override { Add("entered", other); }
    void OnTriggerLeft2D(Collider2D& other) override { Add("left", other); }
    void OnTriggerEntered3D(Collider3D& other) override { Add("entered", other); }
    void OnTriggerLeft3D(Collider3D& other) override { Add("left", other); }

  private:
    void Add(const char* what, const Component& other) {
        lines->push_back(name() + " " + what + " " + other.name());
    }
};

}  // namespace qw::test
