#pragma once
// The installed implementation of a service, with a built-in fallback that stands in until (and
// after) one is installed. get() never returns null.
//
// Every installable service is held this way, by the module that owns its interface: the shell and
// the dialogs, the Google Earth link, the model host's roles, the screen metrics, the message log's
// view, the map pictures and the map redraws. The owner offers one accessor and one setter over its
// slot (nullptr restores the fallback; the setter returns the previous service). The fallback does
// nothing or refuses, never reaches for Qt; the application installs the real services at start-up
// (app/main.cpp and the main window), tests install recorders or scripted ones.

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
