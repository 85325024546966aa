/*
 * Start-up gives each token its slot index and a reference back to this controller, which the
 * token needs before it can mark itself collected. After that, a shared clock draws and advances
 * the tokens' frames, and finished ones are switched off.
 */
#include "world/TokenController.h"

#include "platform/Clock.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace qw {

void TokenController::FindAllTokensInScene() {
    tokens.clear();
    for (TokenInstance* token : sceneObject().scene().FindObjectsOfType<TokenInstance>())
        tokens.emplace_back(token);
}

void TokenController::OnCreated() {
    if (tokens.empty()) FindAllTokensInScene();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Empty slots are skipped but still counted, so tokenIndex matches the position in the
        // list.
        if (TokenInstance* token = tokens[i].get()) {
            token->tokenIndex = static_cast<int>(i);
            token->controller = Ref<TokenController>(*this);
        }
    }
}

void TokenController::OnFrame() {
    const float period = 1 / frameRate;
    if (Clock::Time() - nextFrameTime > period) {
        AnimateStep();
        nextFrameTime += period;
    }
}

void TokenController::AnimateStep() {
    for (Ref<TokenInstance>& slot : tokens) {
        TokenInstance* token = slot.get();
        // A token without frames has nothing to show and nothing to loop over.
        if (!token || token->sprites.empty()) continue;
        const int count = static_cast<int>(token->sprites.size());
        // An index outside the current list restarts at 0 before it is used to pick a sprite.
        if (token->frame < 0 || token->frame >= count) token->frame = 0;
        if (SpriteRenderer* renderer = token->_renderer.get())
            renderer->SetSprite(token->sprites[static_cast<std::size_t>(token->frame)]);
        if (token->collected && token->frame == count - 1) {
            token->sceneObject().SetActive(false);
            // Emptying the slot instead of erasing it keeps the other tokens' tokenIndex values
            // valid.
            slot.Reset();
        } else {
            // With 4 frames, index 3 wraps to 0.
            token->frame = (token->frame + 1) % count;
        }
    }
}

}  // namespace qw
