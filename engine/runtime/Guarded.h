#pragma once

#include <exception>

#include "platform/Component.h"

// The hook guard: every engine system runs component hooks through it, so an exception that
// escapes a hook is logged with the component and the hook and the frame goes on.
namespace qw::engine {

void ReportHookException(const Component& c, const char* hook, std::exception_ptr error) noexcept;

template <class F>
void Guarded(const Component& c, const char* hook, F&& body) noexcept {
    try {
        body();
    } catch (...) {
        ReportHookException(c, hook, std::current_exception());
    }
}

}  // namespace qw::engine
