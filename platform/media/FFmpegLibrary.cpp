#include "platform/media/FFmpegLibrary.h"

#include "platform/core/Log.h"
#include "platform/media/FFmpegLog.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {

// The opened libraries, by the names the function list gives them.
struct FFmpegHandles {
    void* avutil = nullptr;
    void* swresample = nullptr;
    void* swscale = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;

    void closeAll() {
        for (void* handle : {avformat, avcodec, swscale, swresample, avutil})
            if (handle) dlclose(handle);
    }
};

bool openFFmpegLibrary(const std::string& soname, void*& handle, std::string& error) {
    // Resolved now, so a missing symbol of a dependency shows here and not at a first call.
    handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = dlerror();
    return handle != nullptr;
}

template <typename Function>
bool resolveFFmpegFunction(void* handle, const char* name, Function& function, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        error = std::string("no function ") + name;
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

std::atomic<const FFmpegLibrary*> loadedFFmpeg{nullptr};

} // namespace

std::optional<FFmpegLibrary> FFmpegLibrary::load(const Sonames& sonames, std::string* error) {
    FFmpegHandles handles;
    std::string reason;
    // Each library before those that depend on it.
    bool ok = openFFmpegLibrary(sonames.avutil, handles.avutil, reason) &&
              openFFmpegLibrary(sonames.swresample, handles.swresample, reason) &&
              openFFmpegLibrary(sonames.swscale, handles.swscale, reason) &&
              openFFmpegLibrary(sonames.avcodec, handles.avcodec, reason) &&
              openFFmpegLibrary(sonames.avformat, handles.avformat, reason);
    FFmpegLibrary table;
#define TAVIK_FFMPEG_RESOLVE(library, function)                                                              \
    ok = ok && resolveFFmpegFunction(handles.library, #function, table.function, reason);
    TAVIK_FFMPEG_FUNCTIONS(TAVIK_FFMPEG_RESOLVE)
#undef TAVIK_FFMPEG_RESOLVE
    if (!ok) {
        handles.closeAll();
        if (error) *error = reason;
        return std::nullopt;
    }
    table.available_ = true;
    return table;
}

const FFmpegLibrary& FFmpegLibrary::get() {
    static FFmpegLibrary table;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string reason;
        if (auto found = load(Sonames{}, &reason)) {
            table = *found;
            loadedFFmpeg.store(&table, std::memory_order_release);
            FFmpegLog::route(table);
        } else {
            TLOG_ERROR("{}: {}; movies and sound files cannot be read or written", kUnavailable, reason);
        }
    });
    return table;
}

const FFmpegLibrary* FFmpegLibrary::loaded() {
    return loadedFFmpeg.load(std::memory_order_acquire);
}

std::string FFmpegLibrary::errorText(int code) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int FFmpegLibrary::findStreamInfo(AVFormatContext* format) const {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        // Discarding alone is not enough: the picture's one packet is queued at open, and the stream
        // information decodes any stream whose codec it knows and whose size it does not.
        stream->discard = AVDISCARD_ALL;
        stream->codecpar->codec_type = AVMEDIA_TYPE_DATA;
        stream->codecpar->codec_id = AV_CODEC_ID_NONE;
    }
    return avformat_find_stream_info(format, nullptr);
}
