#include "world/Fuzzy.h"

#include <cmath>

#include "platform/Random.h"

namespace qw {

bool Fuzzy::ValueLessThan(float value, float test, float fuzz) {
    // Drawn at every call, so a run's sequence of draws does not depend on the values.
    const float r = Random::Value();
    const float delta = value - test;
    return delta < 0 || r > delta / (test * fuzz);
}

bool Fuzzy::ValueGreaterThan(float value, float test, float fuzz) {
    const float r = Random::Value();
    const float delta = value - test;
    return delta >= 0 || r > -delta / (test * fuzz);
}

bool Fuzzy::ValueNear(float value, float test, float fuzz) {
    return std::abs(1 - value / test) < fuzz;
}

float Fuzzy::Value(float value, float fuzz) {
    const float s = Random::Range(-fuzz, fuzz);
    return value + value * s;
}

}  // namespace qw
