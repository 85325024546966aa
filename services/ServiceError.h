#pragma once

#include <stdexcept>
#include <string>

// A request the service turns down: the HTTP status, a stable machine code and a sentence for a
// person. Its texts never carry a token, a credential or a key.
namespace qw::services {

class ServiceError : public std::runtime_error {
  public:
    ServiceError(int status, std::string code, const std::string& message, int retryAfter = 0)
        : std::runtime_error(message),
          status_(status),
          code_(std::move(code)),
          retryAfter_(retryAfter) {}
    int status() const noexcept { return status_; }
    const std::string& code() const noexcept { return code_; }
    // Seconds a rate-limited client waits before trying again (429 only).
    int retryAfter() const noexcept { return retryAfter_; }

  private:
    int status_;
    std::string code_;
    int retryAfter_;
};

}  // namespace qw::services
