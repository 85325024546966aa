#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sprites.h"

namespace qw {

// The player's health: a value kept between 0 and the maximum `startingHealth`. Wrong quiz
// answers take it away, the shop raises the maximum and refills it, pickups give some back. It is
// not saved: it starts full with each scene load.
class Health : public Component {
  public:
    // The maximum; scene data, then set by the shop from the health level.
    float startingHealth = 3.0f;

    float StartingHealth() const noexcept { return startingHealth; }
    // A new maximum; the current health is clamped into it.
    void StartingHealth(float value);
    float currentHealth() const noexcept { return currentHealth_; }
    // The animator on the same object, looked up when the component is created (empty when the
    // object has none); nothing in the game drives it yet.
    Ref<Animator> anim;
    // Set the first time a damage step or SetHealth leaves the health at 0; never cleared.
    bool dead() const noexcept { return dead_; }

    void TakeDamage(float _damage);
    void AddHealth(float _value);
    void SetHealth(float health);
    void ResetHealth();

    void OnCreated() override;

  private:
    float Clamp(float value) const;
    float currentHealth_ = 0.0f;
    bool dead_ = false;
};

}  // namespace qw
