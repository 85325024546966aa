#pragma once

// Small randomised comparisons for behaviour code, on the engine's random source: a value just
// past a test passes sometimes, more often the nearer it is.
namespace qw {

class Fuzzy {
  public:
    Fuzzy() = delete;

    // True when value < test; otherwise true with a chance that falls as value passes test.
    static bool ValueLessThan(float value, float test, float fuzz = 0.1f);
    // True when value ≥ test; otherwise true with a chance that falls as value stays below it.
    static bool ValueGreaterThan(float value, float test, float fuzz = 0.1f);
    // Whether value is within the fraction `fuzz` of test.
    static bool ValueNear(float value, float test, float fuzz = 0.1f);
    // value changed by a random fraction in -fuzz..fuzz of itself.
    static float Value(float value, float fuzz = 0.1f);
};

}  // namespace qw
