#include "economy/LevelLocks.h"

#include "data/SaveData.h"
#include "platform/Format.h"

namespace qw {

std::string LevelLocks::LockText(std::int32_t price) {
    return FormatNumber(price) + " coins\nBuy at the gate";
}

void LevelLocks::Refresh() {
    for (const Level& entry : levels) {
        const bool bought = SaveData::Read(keys::LevelPurchased(entry.level));
        if (entry.button) entry.button->SetActive(bought);
        if (entry.lock) entry.lock->SetActive(!bought);
        if (entry.lockText) entry.lockText->SetText(LockText(entry.price));
    }
}

}  // namespace qw
