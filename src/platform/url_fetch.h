#pragma once
// Fetching a document by its address into bytes: the start scripts of layers, and documents the
// exchange formats read from the web. Callers go through fetchUrl(), which refuses every scheme
// but http, https and file before any service sees the address, and any answer beyond the size
// cap. The application installs the Qt Network implementation (url_fetch_qt.h); tests install a
// FakeUrlFetch or a Qt fetch against a loopback server. Until one is installed every fetch fails.
//
// This header is free of Qt. Addresses and error texts are UTF-8.
#include <cstddef>
#include <map>
#include <string>

namespace platform {

// What a fetch may take: the whole answer within timeoutMs (from the request to the last byte)
// and at most maxBytes of body.
struct UrlFetchLimits {
    int timeoutMs = 30000;
    std::size_t maxBytes = std::size_t{1} << 20;
};

struct UrlFetchResult {
    bool ok = false;
    std::string bytes; // the body, when ok
    std::string error; // why it failed, when not ok
};

class UrlFetch {
public:
    virtual ~UrlFetch() = default;
    // Fetches url (already checked by fetchUrl) within the limits; blocks until done.
    virtual UrlFetchResult fetch(const std::string& url, const UrlFetchLimits& limits) = 0;
};

// The fallback: nothing can be fetched.
class NoUrlFetch final : public UrlFetch {
public:
    UrlFetchResult fetch(const std::string& url, const UrlFetchLimits& limits) override;
};

UrlFetch& urlFetch();
// Installs a service (not owned; nullptr restores the fallback); returns the previous one.
UrlFetch* setUrlFetch(UrlFetch* service);

// The scheme of url in lower case ("" when it has none).
std::string urlScheme(const std::string& url);
// Fetches url through the installed service: the address is trimmed, only http, https and file
// are accepted, and a body larger than limits.maxBytes is refused whatever the service returned.
UrlFetchResult fetchUrl(const std::string& url, const UrlFetchLimits& limits = {});

// A service for tests: answers from a table of address -> body; any other address fails with
// "not found". Counts the requests.
class FakeUrlFetch : public UrlFetch {
public:
    UrlFetchResult fetch(const std::string& url, const UrlFetchLimits& limits) override;
    std::map<std::string, std::string> documents;
    int requests = 0;
};

// Installs a service for the lifetime of the guard and restores the previous one.
class ScopedUrlFetch {
public:
    explicit ScopedUrlFetch(UrlFetch& service) : previous_(setUrlFetch(&service)) {}
    ~ScopedUrlFetch() { setUrlFetch(previous_); }
    ScopedUrlFetch(const ScopedUrlFetch&) = delete;
    ScopedUrlFetch& operator=(const ScopedUrlFetch&) = delete;

private:
    UrlFetch* previous_;
};

} // namespace platform
