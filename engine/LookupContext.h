#pragma once

// What the lookup steps of a row (the site search, the detail page) need from the run that calls
// them.

#include <filesystem>
#include <functional>
#include <string>

namespace quorrel {

class AreaCityStore;

class LookupContext {
public:
    virtual ~LookupContext() = default;

    // The run has been asked to stop; polled between the lines of a page and during requests.
    virtual bool Terminated() const = 0;
    // Runs step on the front end's thread and waits for it; its exceptions come back here.
    virtual void Synchronize(const std::function<void()>& step) = 0;
    // Only to be used inside a step handed to Synchronize.
    virtual AreaCityStore& Store() = 0;
    virtual const std::string& SiteCookie() const = 0;
    // Receives the body of every request.
    virtual const std::filesystem::path& ScratchFile() const = 0;
};

// What became of the requests of one row.
enum class SiteAnswer {
    NoRequest,  // nothing was asked of the site
    Answered,   // the row's last request got a complete response
    Unanswered, // the site responded to a request of the row, but its last request got no complete
                // response: the row keeps its values
    NoAnswer,   // requests went out and none got any HTTP response
};

} // namespace quorrel
