#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace qw {

class Object;

namespace detail {
// The engine keeps one slot per live object; a slot's generation grows when its object dies.
Object* ResolveHandle(std::uint32_t index, std::uint32_t generation) noexcept;
}  // namespace detail

// Base of everything a Ref can point at: scene objects and components.
class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::uint32_t HandleIndex() const noexcept { return handleIndex_; }
    std::uint32_t HandleGeneration() const noexcept { return handleGeneration_; }
    // False once the engine has destroyed the object (its memory may still be held by a task).
    bool IsAlive() const noexcept {
        return detail::ResolveHandle(handleIndex_, handleGeneration_) == this;
    }

  protected:
    Object();

  private:
    friend void ReleaseHandle(Object&) noexcept;
    std::uint32_t handleIndex_ = 0;
    std::uint32_t handleGeneration_ = 0;
};

// Thrown when a missing reference is used as if it were set; the engine catches it around every
// hook and logs it, so a missing required reference costs one hook call, not the process.
class MissingReference : public std::logic_error {
  public:
    explicit MissingReference(const std::string& what) : std::logic_error(what) {}
};

// Generation-checked handle: reads as missing once its target has been destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) Assign(*target);
    }
    Ref(T& target) { Assign(target); }
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : index_(other.index_), generation_(other.generation_) {}

    // The target, or nullptr when the reference is empty or its target is gone.
    T* get() const noexcept {
        if (generation_ == 0) return nullptr;
        Object* o = detail::ResolveHandle(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const {
        T* t = get();
        if (!t) throw MissingReference("missing reference used");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // True when the reference was set at all, even if its target has been destroyed since.
    bool WasSet() const noexcept { return generation_ != 0; }
    void Reset() noexcept { index_ = 0, generation_ = 0; }

    template <class U>
    bool operator==(const Ref<U>& o) const noexcept {
        return index_ == o.index_ && generation_ == o.generation_;
    }
    bool operator==(std::nullptr_t) const noexcept { return get() == nullptr; }
    bool operator==(const T* p) const noexcept { return get() == p; }

  private:
    template <class U>
    friend class Ref;
    void Assign(T& target) {
        const Object& o = target;
        index_ = o.HandleIndex();
        generation_ = o.HandleGeneration();
    }
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace qw
