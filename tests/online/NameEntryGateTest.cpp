/*
 * Builds a small scene in which a gate component sits on the name panel, then types and presses
 * the button the way a player would. While the introduction object is active, the field refuses
 * text and the button's listener is not called. Once it is inactive, or none was assigned, both
 * work.
 */
#include "online/NameEntryGate.h"

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

class GateTest : public EngineTest {
  protected:
    void Load(bool withIntroduction) {
        LoadScene([this, withIntroduction](Scene& scene) {
            SceneObject& canvas = scene.CreateObject("Canvas");
            SceneObject& intro = canvas.CreateChild("UIDialog");
            SceneObject& panel = canvas.CreateChild("InputNama");
            auto& gate = panel.AddComponent<NameEntryGate>();
            // Without this assignment the dialog still exists and is active, so the second test
            // shows that the gate follows its reference and not the scene's contents.
            if (withIntroduction) gate.introduction = intro;
            gate.inputField = panel.CreateChild("InputField").AddComponent<InputField>();
            auto& confirm = panel.CreateChild("ConfirmButton").AddComponent<Button>();
            confirm.AddListener([this] { ++confirmations; });
            gate.confirmButton = confirm;
        });
        Frames(1);
    }
    // Returns whether the field took the text; the press shows separately in `confirmations`.
    bool TypeAndConfirm(const std::string& text) {
        const bool typed = At<InputField>("Canvas/InputNama/InputField").Type(text);
        At<Button>("Canvas/InputNama/ConfirmButton").Press();
        Frames(1);
        return typed;
    }
    int confirmations = 0;
};

TEST_F(GateTest, TheNameTakesInputOnlyOnceTheIntroductionIsGone) {
    Load(true);
    EXPECT_FALSE(TypeAndConfirm("Andi"));
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(At<InputField>("Canvas/InputNama/InputField").text(), "");
    Object("Canvas/UIDialog").SetActive(false);
    Frames(1);
    EXPECT_TRUE(TypeAndConfirm("Andi"));
    EXPECT_EQ(confirmations, 1);
}

TEST_F(GateTest, WithoutAnIntroductionTheNameIsOpenAtOnce) {
    Load(false);
    EXPECT_TRUE(TypeAndConfirm("Andi"));
    EXPECT_EQ(confirmations, 1);
}

}  // namespace
}  // namespace qw::test
