#include "core/media/videolibrary.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace quillon {

namespace {

// The versions the program was built with: another major version has other structures.
void* openLibrary(const char* name, int major) {
    const std::string file = std::string(name) + ".so." + std::to_string(major);
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Function>
bool resolve(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(::dlsym(library, name));
    return into != nullptr;
}

std::optional<VideoLibrary> load() {
    void* util = openLibrary("libavutil", LIBAVUTIL_VERSION_MAJOR);
    void* codec = util ? openLibrary("libavcodec", LIBAVCODEC_VERSION_MAJOR) : nullptr;
    void* format = codec ? openLibrary("libavformat", LIBAVFORMAT_VERSION_MAJOR) : nullptr;
    if (!format) return std::nullopt;
    VideoLibrary av;
    decltype(&::av_log_set_level) setLogLevel = nullptr;
    const bool complete = resolve(util, "av_malloc", av.malloc) && resolve(util, "av_free", av.free) &&
                          resolve(util, "av_freep", av.freep) &&
                          resolve(util, "av_log_set_level", setLogLevel) &&
                          resolve(format, "avio_alloc_context", av.ioAllocContext) &&
                          resolve(format, "avio_context_free", av.ioContextFree) &&
                          resolve(format, "avformat_alloc_context", av.allocContext) &&
                          resolve(format, "avformat_open_input", av.openInput) &&
                          resolve(format, "avformat_close_input", av.closeInput) &&
                          resolve(codec, "avcodec_get_name", av.codecName);
    if (!complete) return std::nullopt;
    // Damaged files would fill the standard error of the program.
    setLogLevel(AV_LOG_QUIET);
    return av;
}

}  // namespace

const VideoLibrary* videoLibrary() {
    // Loaded once, by whichever thread comes first, and kept for the life of the program.
    static const std::optional<VideoLibrary> loaded = load();
    return loaded ? &*loaded : nullptr;
}

}  // namespace quillon
