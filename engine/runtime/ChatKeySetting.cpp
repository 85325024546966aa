/*
 * Finds the chat API key: a non-empty setting wins over the environment, and an empty result means
 * none.
 */
#include <cstdlib>

#include "platform/ChatCompletion.h"
#include "platform/Settings.h"

namespace qw {

std::string ChatApiKeySetting() {
    if (auto key = Settings::Get("chat.api_key"); key && !key->empty()) return *key;
    if (const char* key = std::getenv("OPENAI_API_KEY"); key && *key) return key;
    return {};
}

}  // namespace qw
