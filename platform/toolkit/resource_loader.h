#pragma once

#include "velmora/net/url.h"

#include <atomic>
#include <optional>
#include <string>

namespace velmora::toolkit {

/// Fetches a web page and what it refers to: files, and `data`, `http` and `https` URLs. Internal to the toolkit.
class resource_loader {
public:
    /// Waits for the whole resource. None when it cannot be read, or is too large to be part of a page; `failure`, if
    /// given, then says why.
    std::optional<std::string> load(const net::url& location, std::string* failure = nullptr) const;
    /// Makes the current and every later `load` fail. Any thread.
    void cancel() { m_cancelled = true; }
    bool is_cancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled = false;
};

}  // namespace velmora::toolkit
