#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace quillon {

// FFmpeg's libraries, loaded when the first video is read. Linked in, they and the hundred libraries they
// need would cost every start of the programs some 25 ms, most of a catalog's update.
struct VideoLibrary {
    decltype(&::av_malloc) malloc = nullptr;
    decltype(&::av_free) free = nullptr;
    decltype(&::av_freep) freep = nullptr;
    decltype(&::avio_alloc_context) ioAllocContext = nullptr;
    decltype(&::avio_context_free) ioContextFree = nullptr;
    decltype(&::avformat_alloc_context) allocContext = nullptr;
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
    decltype(&::avcodec_get_name) codecName = nullptr;
};

// The loaded libraries, quiet; null when they cannot be loaded, and videos then go without details.
const VideoLibrary* videoLibrary();

}  // namespace quillon
