/*
 * Guards document fetches on both sides of a replaceable service. fetchUrl trims the address,
 * checks its scheme, calls the service the slot holds at that moment and then checks the answer.
 * The slot is shared by the whole program, so setUrlFetch changes the service for all later calls.
 */
#include "platform/url_fetch.h"

#include "platform/service_slot.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {
ServiceSlot<UrlFetch, NoUrlFetch> fetchSlot;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

UrlFetchResult NoUrlFetch::fetch(const std::string&, const UrlFetchLimits&) {
    return {false, {}, "no fetch service"};
}

UrlFetch& urlFetch() {
    return fetchSlot.get();
}

UrlFetch* setUrlFetch(UrlFetch* service) {
    return fetchSlot.install(service);
}

std::string urlScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    // The casts to unsigned char matter: the cctype functions are undefined for negative values,
    // which bytes above 7F can be as plain char. "HTTP:x" yields "http", while "1a:x" yields ""
    // because a scheme starts with a letter.
    const bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0 &&
                       std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                           return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
                       });
    if (!valid) return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

UrlFetchResult fetchUrl(const std::string& url, const UrlFetchLimits& limits) {
    const std::string address = trimmed(url);
    const std::string scheme = urlScheme(address);
    if (scheme != "http" && scheme != "https" && scheme != "file")
        return {false, {}, "only http, https and file addresses can be fetched"};
    UrlFetchResult r = urlFetch().fetch(address, limits);
    if (r.ok && r.bytes.size() > limits.maxBytes) {
        r = {false, {}, "the document is larger than " + std::to_string(limits.maxBytes) + " bytes"};
    }
    // Brings all failures to one form, no bytes and a non-empty error, even if the service left a
    // partial body or gave no reason.
    if (!r.ok) {
        r.bytes.clear();
        if (r.error.empty()) r.error = "the document could not be fetched";
    }
    return r;
}

UrlFetchResult FakeUrlFetch::fetch(const std::string& url, const UrlFetchLimits&) {
    ++requests;
    // The lookup is exact, so a key must equal the address as fetchUrl passes it on: trimmed,
    // letter case kept.
    auto it = documents.find(url);
    if (it == documents.end()) return {false, {}, "not found"};
    return {true, it->second, {}};
}

} // namespace platform
