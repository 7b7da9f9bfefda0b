#pragma once
// A picture object: the owner of one bitmap (Handle 0 = an empty picture). Replacing or destroying
// the picture deletes its bitmap.
#include "platform/gdi/gdi.h"

#include <utility>

namespace view {

class Picture {
public:
    Picture() = default;
    explicit Picture(platform::HBITMAP owned) : handle_(owned) {}
    ~Picture() { reset(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    Picture& operator=(Picture&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }

    platform::HBITMAP Handle() const { return handle_; }
    void reset(platform::HBITMAP owned = 0) {
        if (handle_) platform::DeleteObject(handle_);
        handle_ = owned;
    }

private:
    platform::HBITMAP handle_ = 0;
};

} // namespace view
