/*
 * Clamps each computed health to 0 through startingHealth, while creation and reset copy the
 * maximum directly.
 */
#include "quiz/Health.h"

#include "platform/SceneObject.h"

namespace qw {

void Health::OnCreated() {
    currentHealth_ = startingHealth;
    anim = GetComponent<Animator>();
}

float Health::Clamp(float value) const {
    if (value < 0) return 0;
    if (value > startingHealth) return startingHealth;
    return value;
}

void Health::StartingHealth(float value) {
    startingHealth = value;
    // Lowering the maximum cuts the current health, so 5 of 5 becomes 3 of 3; raising it leaves
    // the current health as it was.
    currentHealth_ = Clamp(currentHealth_);
}

void Health::TakeDamage(float _damage) {
    currentHealth_ = Clamp(currentHealth_ - _damage);
    if (!(currentHealth_ > 0) && !dead_) dead_ = true;
}

void Health::AddHealth(float _value) {
    currentHealth_ = Clamp(currentHealth_ + _value);
}

void Health::SetHealth(float health) {
    currentHealth_ = Clamp(health);
    if (currentHealth_ == 0 && !dead_) dead_ = true;
}

void Health::ResetHealth() {
    currentHealth_ = startingHealth;
}

}  // namespace qw
