/*
 * Each refresh rereads a level's purchase key and sets its button and lock to opposite states,
 * skipping references that are empty.
 */
#include "economy/LevelLocks.h"

#include "data/SaveData.h"
#include "platform/Format.h"

namespace qw {

void LevelLocks::Refresh() {
    for (const Level& entry : levels) {
        const bool bought = SaveData::Read(keys::LevelPurchased(entry.level));
        if (entry.button) entry.button->SetActive(bought);
        if (entry.lock) entry.lock->SetActive(!bought);
        if (entry.priceText) entry.priceText->SetText(FormatNumber(entry.price));
    }
}

}  // namespace qw
