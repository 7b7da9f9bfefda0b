#pragma once
// The installed implementation of a service, with a built-in fallback that stands in until (and
// after) one is installed: model host, Google Earth link, map pictures. get() never returns null.

namespace platform {

template <typename Service, typename Fallback = Service> class ServiceSlot {
public:
    Service& get() { return *current_; }
    // Installs service (nullptr restores the fallback); returns the previously installed one, or
    // nullptr when the fallback was in place. The service is not owned.
    Service* install(Service* service) {
        Service* previous = current_ == &fallback_ ? nullptr : current_;
        current_ = service ? service : &fallback_;
        return previous;
    }

private:
    Fallback fallback_;
    Service* current_ = &fallback_;
};

} // namespace platform
