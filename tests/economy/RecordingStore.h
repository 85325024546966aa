#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Store.h"

// A save store that remembers what each save made durable: after every Save it records the
// whole stored contents. A process killed between two saves keeps exactly one of these records.
namespace qw::test {

class RecordingStore final : public SaveStore {
  public:
    explicit RecordingStore(std::unique_ptr<SaveStore> inner) : inner_(std::move(inner)) {}

    std::int32_t GetInt(std::string_view key, std::int32_t d) const override {
        return inner_->GetInt(key, d);
    }
    float GetFloat(std::string_view key, float d) const override {
        return inner_->GetFloat(key, d);
    }
    std::string GetString(std::string_view key, std::string_view d) const override {
        return inner_->GetString(key, d);
    }
    void SetInt(std::string_view key, std::int32_t v) override { inner_->SetInt(key, v); }
    void SetFloat(std::string_view key, float v) override { inner_->SetFloat(key, v); }
    void SetString(std::string_view key, std::string_view v) override { inner_->SetString(key, v); }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    void Save() override {
        inner_->Save();
        saves.push_back(inner_->Entries());
    }
    std::vector<Entry> Entries() const override { return inner_->Entries(); }

    std::vector<std::vector<Entry>> saves;

  private:
    std::unique_ptr<SaveStore> inner_;
};

}  // namespace qw::test
