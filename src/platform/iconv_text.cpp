#include "platform/iconv_text.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

namespace platform {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);
const std::size_t ConversionFailed = static_cast<std::size_t>(-1);

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != NoConverter; }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The thread's converter from one name to another, opened on first use (also when it failed, so a
// page iconv does not know is asked about once).
Converter& converter(const std::string& to, const std::string& from) {
    thread_local std::map<std::string, std::unique_ptr<Converter>> open;
    auto& slot = open[to + '\n' + from];
    if (!slot) slot = std::make_unique<Converter>(to, from);
    return *slot;
}

// UCS-4 in the machine's order carries one character in four bytes, so an output room of four bytes
// stops the conversion after one character.
const std::string OneCharacter = "UCS-4LE";
const std::string Utf8 = "UTF-8";

// Converts in from its start; strict tells whether an irreversible conversion (one iconv reports in
// its count, a character written as another) ends the run as Invalid.
IconvRun convert(Converter& c, std::string_view in, bool strict) {
    IconvRun run;
    if (!c.ok()) {
        run.stop = IconvRun::Invalid;
        return run;
    }
    iconv(c.get(), nullptr, nullptr, nullptr, nullptr); // the initial shift state
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::string out(in.size() * 4 + 16, '\0');
    std::size_t produced = 0;
    bool flushing = false;
    for (;;) {
        char* outp = out.data() + produced;
        std::size_t outLeft = out.size() - produced;
        const std::size_t r = flushing ? iconv(c.get(), nullptr, nullptr, &outp, &outLeft)
                                       : iconv(c.get(), &inp, &inLeft, &outp, &outLeft);
        produced = static_cast<std::size_t>(outp - out.data());
        if (r == ConversionFailed && errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (r == ConversionFailed) {
            run.stop = errno == EINVAL ? IconvRun::Incomplete : IconvRun::Invalid;
            break;
        }
        if (strict && r > 0) {
            // Which character it was is not told: the whole run counts as refused.
            run.stop = IconvRun::Irreversible;
            produced = 0;
            inLeft = in.size();
            break;
        }
        if (flushing) break;
        flushing = true;
    }
    out.resize(produced);
    run.out = std::move(out);
    run.used = in.size() - inLeft;
    return run;
}

} // namespace

bool iconvKnows(const std::string& page) {
    return converter(Utf8, page).ok() && converter(page, Utf8).ok();
}

IconvRun iconvDecode(const std::string& page, std::string_view bytes) {
    return convert(converter(Utf8, page), bytes, false);
}

IconvRun iconvEncode(const std::string& page, std::string_view text) {
    return convert(converter(page, Utf8), text, true);
}

std::size_t iconvCharacterLength(const std::string& page, std::string_view bytes) {
    Converter& c = converter(OneCharacter, page);
    if (!c.ok() || bytes.empty()) return 0;
    iconv(c.get(), nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char unit[4];
    char* outp = unit;
    std::size_t outLeft = sizeof unit;
    const std::size_t r = iconv(c.get(), &inp, &inLeft, &outp, &outLeft);
    const std::size_t used = bytes.size() - inLeft;
    if (outLeft == 0) return used; // one character written (E2BIG for the next, or done)
    if (r == ConversionFailed) return errno == EINVAL ? bytes.size() + 1 : 0;
    // All taken and nothing written yet: a page that holds a character back writes it now.
    iconv(c.get(), nullptr, nullptr, &outp, &outLeft);
    return outLeft == 0 ? used : 0;
}

} // namespace platform
