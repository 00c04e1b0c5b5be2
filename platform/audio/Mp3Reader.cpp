#include "audio/Mp3Reader.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace engine {

namespace {
struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}
}  // namespace

bool Mp3Reader::readDuration(const std::string& path, double* seconds, std::string* error) {
    initLibraryOnce();
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) {
        if (error) *error = mpg123_plain_strerror(err);
        return false;
    }
    // Without a resync limit the decoder would hunt through any file for something that looks
    // like a frame header, and a picture or a text could pass as a sound.
    mpg123_param(h.get(), MPG123_RESYNC_LIMIT, 2048, 0.0);
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) {
        if (error) *error = "cannot open the file";
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        if (error) *error = "no MPEG audio frames";
        return false;
    }
    if (mpg123_scan(h.get()) != MPG123_OK) {
        if (error) *error = mpg123_strerror(h.get());
        return false;
    }
    const off_t samples = mpg123_length(h.get());
    if (samples <= 0) {
        if (error) *error = "no samples";
        return false;
    }
    *seconds = static_cast<double>(samples) / static_cast<double>(rate);
    return true;
}

}  // namespace engine
