#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the message codes.
#include <jerror.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include "platform/graphics/BoxScaler.h"
#include "platform/graphics/BoxScalerThread.h"
#include "platform/graphics/HugePages.h"
#include "platform/graphics/ParallelBands.h"
#include "platform/graphics/PassBoxScaler.h"

namespace ImageCodec {

bool isPNG(const Data& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

bool isJPEG(const Data& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool sizeAcceptable(std::int64_t width, std::int64_t height, std::int64_t maxPixels = kMaxPixels) {
    return width > 0 && height > 0 && width * height <= maxPixels;
}

// Whether a file of `fileSize` bytes can hold `units` of a picture whose coder packs at most `unitsPerByte`
// of them into a byte. A header that declares more than its file could hold is refused before a buffer of its
// size is made: a file of a few kilobytes would otherwise cost the quarter gigabyte its header names.
bool fileCanHold(std::int64_t units, std::int64_t unitsPerByte, std::size_t fileSize) {
    return units <= std::int64_t(fileSize) * unitsPerByte;
}

// Deflate packs at most 1032 bytes into one, and a PNG row takes a filter byte and at least a bit a pixel.
constexpr std::int64_t kMaxDeflateRatio = 1032;

bool rowsFit(std::int64_t width, std::int64_t height, std::size_t fileSize) {
    return fileCanHold(height * (1 + (width + 7) / 8), kMaxDeflateRatio, fileSize);
}

// The size `width` x `height` takes inside the box with its aspect ratio kept; unchanged when it fits.
void fitInside(std::int64_t width, std::int64_t height, int maxWidth, int maxHeight, int& fitWidth,
               int& fitHeight) {
    if (width <= maxWidth && height <= maxHeight) {
        fitWidth = int(width);
        fitHeight = int(height);
    } else if (width * maxHeight >= height * maxWidth) {
        fitWidth = maxWidth;
        fitHeight = int(std::max<std::int64_t>(1, (height * maxWidth + width / 2) / width));
    } else {
        fitHeight = maxHeight;
        fitWidth = int(std::max<std::int64_t>(1, (width * maxHeight + height / 2) / height));
    }
}

// A bitmap of the size, on huge pages where it is large.
Bitmap makeBitmap(int width, int height) {
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    resizeOnHugePages(bitmap.pixels, std::size_t(width) * std::size_t(height) * 4);
    return bitmap;
}

// libpng's own working memory for one picture, beside the pixels it hands over: its structures, a row or two,
// the inflater and the chunks it keeps (a palette, transparency, the gamma, the EXIF block). A chunk that
// would take more is dropped; a file whose reading would, refused.
constexpr std::size_t kMaxPNGWorkBytes = std::size_t(16) << 20;
// The longest chunk libpng keeps: far over any EXIF block a camera or editor writes. A longer one is dropped.
constexpr png_alloc_size_t kMaxPNGChunkBytes = png_alloc_size_t(8) << 20;
// The most ancillary chunks libpng keeps (those it reads and stores); the rest are dropped with a warning.
constexpr png_uint_32 kMaxPNGKeptChunks = 32;
// The chunks read besides the ones libpng always reads (header, palette, transparency, pixels, end): the
// gamma, and the EXIF block for the picture's orientation. Text, colour profiles and the rest are skipped
// unread: a zTXt chunk would otherwise be inflated to be checked, a megabyte from a kilobyte of file.
constexpr png_byte kPNGChunksRead[] = "gAMA\0sRGB\0eXIf";

std::atomic<std::uint64_t> pngAllocated{0};

// A PNG read row by row. libpng leaves a failing call with a long jump, so everything that needs
// destroying lives here, outside the frames it jumps over.
struct PNGReader {
    const Data& bytes;
    std::size_t offset = 0;
    std::string message;
    std::size_t heldBytes = 0; // what libpng holds now, by its allocator
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    bool straight = false; // the bitmap's pixels are straight, still to premultiply
    Bitmap bitmap;
    std::vector<std::uint8_t> row;
    std::optional<BoxScalerThread> scaler; // after the bitmap it writes, so that it ends first
    std::optional<PassBoxScaler> passes;

    explicit PNGReader(const Data& data) : bytes(data) {}
    ~PNGReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PNGReader(const PNGReader&) = delete;
    PNGReader& operator=(const PNGReader&) = delete;
};

void pngFail(png_structp png, png_const_charp message) {
    static_cast<PNGReader*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Warnings (a bad checksum in an ancillary chunk, say) leave a usable picture.
void pngWarn(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PNGReader*>(png_get_io_ptr(png));
    if (length > reader->bytes.size() - reader->offset) png_error(png, "the data ends early");
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

// libpng's allocations, each with its size before it, counted against kMaxPNGWorkBytes: null past it, which
// libpng takes as a chunk it cannot keep (dropped) or, where it must have the memory, as a failure.
constexpr std::size_t kPNGBlockHeader = alignof(std::max_align_t);

png_voidp pngAllocate(png_structp png, png_alloc_size_t size) {
    auto* reader = static_cast<PNGReader*>(png_get_mem_ptr(png));
    if (size > kMaxPNGWorkBytes - reader->heldBytes) return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kPNGBlockHeader + size));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    reader->heldBytes += size;
    pngAllocated.fetch_add(size, std::memory_order_relaxed);
    return block + kPNGBlockHeader;
}

void pngFree(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    auto* block = static_cast<std::uint8_t*>(pointer) - kPNGBlockHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<PNGReader*>(png_get_mem_ptr(png))->heldBytes -= size;
    std::free(block);
}

// What libpng reads of a file beyond its pixels, and how much of it it may hold.
void limitPNGMetadata(png_structp png) {
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    png_set_chunk_cache_max(png, kMaxPNGKeptChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kPNGChunksRead, 3);
}

// Opens a libpng reader on reader.bytes and reads the header, then hands on to `read`, which libpng may leave
// with a long jump: it keeps what needs destroying in the reader. False with `error` set when libpng fails,
// the picture holds more than `maxPixels` or more than its file could, or `read` fails (its reason in
// reader.message).
template <typename Read>
bool readPNG(PNGReader& reader, std::int64_t maxPixels, std::string* error, Read&& read) {
    reader.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reader, pngFail, pngWarn, &reader,
                                          pngAllocate, pngFree);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.info) {
        setError(error, "PNG: no decoder");
        return false;
    }
    if (setjmp(png_jmpbuf(reader.png))) {
        setError(error, "PNG: " + reader.message);
        return false;
    }
    limitPNGMetadata(reader.png);
    // The inflater's checksum over every pixel byte took some 40% of a large picture's decode; each chunk of
    // the file still has its own checksum, which libpng checks.
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_read_fn(reader.png, &reader, pngRead);
    png_read_info(reader.png, reader.info);
    reader.width = png_get_image_width(reader.png, reader.info);
    reader.height = png_get_image_height(reader.png, reader.info);
    reader.interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
    if (!sizeAcceptable(reader.width, reader.height, maxPixels)) {
        setError(error, "PNG: image too large");
        return false;
    }
    if (!rowsFit(reader.width, reader.height, reader.bytes.size())) {
        setError(error, "PNG: too short for its size");
        return false;
    }
    if (read(reader)) return true;
    setError(error, "PNG: " + reader.message);
    return false;
}

// Whatever the format, rows of 8-bit straight RGBA in sRGB (16-bit samples scaled to 8 bits as each row
// comes), whole rows of an interlaced picture when `combinePasses`. False for libpng's rows of another
// size, which would not fit the buffers made for them.
bool setRGBA8Rows(PNGReader& reader, bool combinePasses) {
    png_structp png = reader.png;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, reader.info, &gamma) && gamma > 0)
        png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, gamma);
    if (combinePasses) png_set_interlace_handling(png);
    png_read_update_info(png, reader.info);
    if (png_get_rowbytes(png, reader.info) == std::size_t(reader.width) * 4) return true;
    reader.message = "unexpected row format";
    return false;
}

// The whole picture, straight, into reader.bitmap.
bool readWholePNG(PNGReader& reader) {
    if (!setRGBA8Rows(reader, true)) return false;
    reader.bitmap = makeBitmap(int(reader.width), int(reader.height));
    reader.straight = true;
    const int passes = reader.interlaced ? 7 : 1;
    const std::size_t stride = std::size_t(reader.width) * 4;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < reader.height; ++y)
            png_read_row(reader.png, reader.bitmap.pixels.data() + y * stride, nullptr);
    return true;
}

// An interlaced picture's passes each cover the whole picture, so no target row is done before the last pass.
// Its pixels are summed into the target's as each pass gives them (PassBoxScaler), rather than held whole
// until then: at 8192 x 8192 the whole 8-bit picture takes 256 MB beside the 64 MB of the 4096 x 4096 a pick
// fits it to, where the sums take 128 MB and become those pixels. Each pass could instead be decoded alone
// at a fraction of the cost, but its pixels are samples, not means: fine detail would alias.
void readPNGPasses(PNGReader& reader) {
    reader.passes.emplace(int(reader.width), int(reader.height), reader.bitmap);
    reader.row.resize(std::size_t(reader.width) * 4);
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(reader.width, pass);
        const png_uint_32 rows = PNG_PASS_ROWS(reader.height, pass);
        if (columns == 0 || rows == 0) continue; // libpng skips an empty pass
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(reader.png, reader.row.data(), nullptr);
            const auto y = int(PNG_PASS_START_ROW(pass) + r * PNG_PASS_ROW_OFFSET(pass));
            reader.passes->addPixels(y, PNG_PASS_START_COL(pass), PNG_PASS_COL_OFFSET(pass),
                                     reader.row.data(), int(columns));
        }
    }
    reader.passes->finish();
}

// The picture fitted into the box, premultiplied, into reader.bitmap: whole when it fits, else its rows
// averaged down as they come.
bool readFittedPNG(PNGReader& reader, int maxWidth, int maxHeight) {
    if (reader.width <= png_uint_32(maxWidth) && reader.height <= png_uint_32(maxHeight))
        return readWholePNG(reader);
    if (!setRGBA8Rows(reader, false)) return false;
    int fitWidth = 0, fitHeight = 0;
    fitInside(reader.width, reader.height, maxWidth, maxHeight, fitWidth, fitHeight);
    if (reader.interlaced) {
        reader.bitmap.width = fitWidth;
        reader.bitmap.height = fitHeight;
        readPNGPasses(reader);
        return true;
    }
    reader.bitmap = makeBitmap(fitWidth, fitHeight);
    // A large picture's rows are averaged on a thread of their own while the next are decoded.
    reader.scaler.emplace(int(reader.width), int(reader.height), reader.bitmap, false);
    const std::size_t stride = std::size_t(reader.width) * 4;
    for (png_uint_32 y = 0; y < reader.height;) {
        std::uint8_t* batch = reader.scaler->batch();
        int read = 0;
        for (; read < BoxScalerThread::kBatchRows && y < reader.height; ++read, ++y)
            png_read_row(reader.png, batch + std::size_t(read) * stride, nullptr);
        reader.scaler->submit(read);
    }
    reader.scaler->finish();
    return true;
}

// The picture whole (maxWidth 0) or fitted into the box; nothing after its pixels is read.
std::optional<Bitmap> decodePNG(const Data& bytes, int maxWidth, int maxHeight, std::string* error) {
    auto reader = std::make_unique<PNGReader>(bytes);
    const bool fit = maxWidth > 0;
    const bool read = readPNG(*reader, fit ? kMaxScaledSourcePixels : kMaxPixels, error, [&](PNGReader& r) {
        return fit ? readFittedPNG(r, maxWidth, maxHeight) : readWholePNG(r);
    });
    if (!read) return std::nullopt;
    if (reader->straight) premultiply(reader->bitmap.pixels);
    return std::move(reader->bitmap);
}

std::optional<Bitmap> readPNGSize(const Data& bytes, std::string* error) {
    PNGReader reader(bytes);
    if (!readPNG(reader, kMaxPixels, error, [](PNGReader&) { return true; })) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = int(reader.width);
    bitmap.height = int(reader.height);
    return bitmap;
}

struct TurboHandle {
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
};

// libjpeg's working memory for one picture. A progressive JPEG keeps all its coefficients, 144 MB for a
// 48-megapixel photo; a larger one is refused rather than held.
constexpr long kJPEGWorkMemory = 160l << 20;

// libjpeg's error manager first, so that libjpeg's pointer to it leads here. `refusal`, when set, is the
// error a failure reports instead of libjpeg's message: a refusal of ours rather than one of libjpeg's.
struct JPEGErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const char* refusal;
};

// Every scan of a progressive JPEG passes over all of its blocks, so a small file of many near-empty scans
// costs tens of seconds of decoding (hundreds of scans over 8000 x 8000). Encoders write about ten;
// libjpeg-turbo's own tools advise a limit against such files.
constexpr int kMaxJPEGScans = 100;

// A JPEG read row by row. libjpeg leaves a failing call with a long jump, so everything that needs
// destroying lives here, outside the frames it jumps over.
struct JPEGRowReader {
    jpeg_decompress_struct info{};
    JPEGErrors errors{};
    jpeg_progress_mgr progress{};
    int scan = 0;                   // the last scan the progress monitor saw
    unsigned scannedComponents = 0; // a bit for each component some scan carried
    Data padded;                    // an arithmetic-coded file as decoded (see padArithmeticScans)
    bool created = false;
    Bitmap bitmap;
    std::optional<BoxScalerThread> scaler; // after the bitmap it writes, so that it ends first

    JPEGRowReader() = default;
    ~JPEGRowReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JPEGRowReader(const JPEGRowReader&) = delete;
    JPEGRowReader& operator=(const JPEGRowReader&) = delete;
};

void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JPEGErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// The warnings after which some pixels are made up rather than decoded: the data ends early (libjpeg fills
// the rest of the picture with grey) or is garbled (a code no table has, a restart marker out of its place, a
// scan out of order). Other warnings leave every pixel decoded: bytes between a scan's end and the next
// marker (some cameras pad there), an unknown JFIF revision or colour transform.
bool losesPixels(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

// A warning that loses pixels fails the decode; the others are counted, as libjpeg does.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (losesPixels(info->err->msg_code)) jpegFail(info);
    ++info->err->num_warnings;
}

// Fails the decode with a refusal of ours (a static string) rather than one of libjpeg's messages.
[[noreturn]] void jpegRefuse(j_common_ptr info, const char* refusal) {
    auto* errors = reinterpret_cast<JPEGErrors*>(info->err);
    errors->refusal = refusal;
    std::longjmp(errors->jump, 1);
}

// Walks a JPEG's segments from `at`, where its first scan's coded data begins: a scan's coded data runs to
// the next marker (it stuffs a zero after every 0xFF, and its restart markers stay inside it), every other
// segment gives its length. Calls `scanEnd` with the scan's header (from its SOS marker; null for the first
// scan) and where its coded data ends (before any fill bytes 0xFF), and gives the number of scans, counting
// up to one past `maxScans`. Stops at the end marker or what does not read, which libjpeg then finds.
template <typename ScanEnd>
int walkJPEGScans(const std::uint8_t* at, const std::uint8_t* end, int maxScans, ScanEnd&& scanEnd) {
    int scans = 1;
    bool inScan = true;
    const std::uint8_t* header = nullptr;
    const std::uint8_t* fill = nullptr; // where a run of 0xFF before a marker began
    while (scans <= maxScans) {
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(at, 0xFF, std::size_t(end - at)));
        if (!found || end - found < 2) break;
        if (!fill || found != at) fill = found;
        at = found;
        const std::uint8_t marker = at[1];
        if (marker == 0xFF ||
            (inScan && (marker == 0x00 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)))) {
            ++at;
            if (marker != 0xFF) fill = nullptr;
            continue;
        }
        if (inScan) scanEnd(header, fill);
        fill = nullptr;
        if (marker == JPEG_EOI || end - at < 4) break;
        const std::size_t length = std::size_t(at[2]) << 8 | at[3];
        if (std::size_t(end - at) < 2 + length) break;
        inScan = marker == 0xDA;
        if (inScan) ++scans, header = at;
        at += 2 + length;
    }
    return scans;
}

// The arithmetic decoder, unlike the Huffman one, does not warn when a scan's data ends before its last row:
// it decodes zeros in place of the missing bytes and so makes up the rest of the picture. An honest scan's
// data may end early too, as its encoder leaves out the zero bytes that would end it: a few where the picture
// is flat, but up to a bit a block in a scan refining DC values (coded at an even chance, so an unchanging
// bit costs a whole one). So the file is decoded from a copy with zero bytes put before the marker that ends
// each scan's data, as many as its encoder could have left out: the copy decodes as the file does, and a
// scan that reads through them and meets its marker with rows still to decode was cut (see jpegProgress).
constexpr std::size_t kArithmeticPadding = 256;

void padArithmeticScans(JPEGRowReader& reader, const Data& bytes) {
    const jpeg_decompress_struct& info = reader.info;
    std::size_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::size_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    // Whether the scan whose header starts at `sos` (the first scan when null) refines DC values.
    auto refinesDC = [&](const std::uint8_t* sos) {
        if (!sos) return info.Ss == 0 && info.Ah != 0;
        const std::size_t length = std::size_t(sos[2]) << 8 | sos[3];
        if (length < 3) return false;
        const std::size_t components = sos[4];
        return length >= 6 + 2 * components && sos[5 + 2 * components] == 0 &&
               (sos[7 + 2 * components] >> 4) != 0;
    };
    // Encoders refine DC values in a scan or two; a file of many such scans gets no more than four scans'
    // padding, so that a small file cannot make a large copy.
    std::size_t refinementPadding = blocks / 2;
    jpeg_source_mgr& source = *reader.info.src;
    const std::uint8_t* start = source.next_input_byte;
    const std::uint8_t* copied = bytes.data();
    reader.padded.reserve(bytes.size() + 4096);
    walkJPEGScans(start, bytes.data() + bytes.size(), kMaxJPEGScans,
                  [&](const std::uint8_t* sos, const std::uint8_t* scanEnd) {
                      reader.padded.insert(reader.padded.end(), copied, scanEnd);
                      const std::size_t refinement =
                          refinesDC(sos) ? std::min(blocks / 8, refinementPadding) : 0;
                      refinementPadding -= refinement;
                      reader.padded.insert(reader.padded.end(), kArithmeticPadding + refinement, 0);
                      copied = scanEnd;
                  });
    reader.padded.insert(reader.padded.end(), copied, bytes.data() + bytes.size());
    source.next_input_byte = reader.padded.data() + (start - bytes.data());
    source.bytes_in_buffer = reader.padded.size() - std::size_t(start - bytes.data());
}

// Called by libjpeg before each row of blocks it reads from a scan and each row it gives out.
void jpegProgress(j_common_ptr common) {
    auto& reader = *static_cast<JPEGRowReader*>(common->client_data);
    const jpeg_decompress_struct& info = reader.info;
    if (info.input_scan_number > kMaxJPEGScans) jpegRefuse(common, "JPEG: more than 100 scans");
    if (info.input_scan_number != reader.scan) {
        reader.scan = info.input_scan_number;
        for (int i = 0; i < info.comps_in_scan; ++i)
            reader.scannedComponents |= 1u << info.cur_comp_info[i]->component_index;
    }
    // The arithmetic decoder has met a marker, past the padding, with rows of the scan left. A restart marker
    // met early is the end of one interval, which the decoder checks when the next begins.
    const int marker = info.unread_marker;
    if (info.arith_code && marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) &&
        info.input_iMCU_row < info.total_iMCU_rows)
        jpegRefuse(common, "JPEG: data ends before the last row");
}

// Huffman coding spends at least a bit on every 8 x 8 block of every component (the code of its DC value),
// so a file holds at most eight blocks a byte. Arithmetic coding can spend far less on a flat picture and has
// no such floor; its pixels stay bounded by kMaxPixels and the box a picture is fitted to.
constexpr std::int64_t kMaxHuffmanBlocksPerByte = 8;

// Whether the file can hold the blocks its header declares (read with jpeg_read_header, which sizes them).
bool blocksFit(const jpeg_decompress_struct& info, std::size_t fileSize) {
    if (info.arith_code) return true;
    std::int64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::int64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return fileCanHold(blocks, kMaxHuffmanBlocksPerByte, fileSize);
}

// After jpeg_read_header: false with `error` set for a picture over `maxPixels` or larger than its file.
bool acceptJPEGHeader(const jpeg_decompress_struct& info, std::size_t fileSize, std::int64_t maxPixels,
                      std::string* error) {
    if (!sizeAcceptable(info.image_width, info.image_height, maxPixels)) {
        setError(error, "JPEG: image too large");
        return false;
    }
    if (!blocksFit(info, fileSize)) {
        setError(error, "JPEG: too short for its size");
        return false;
    }
    return true;
}

// Whether the scans read gave every coefficient of every component: a progressive picture's in full (the
// last bit of each), a sequential one's in some scan.
bool scansComplete(const JPEGRowReader& reader) {
    const jpeg_decompress_struct& info = reader.info;
    if (!info.progressive_mode) return reader.scannedComponents == (1u << info.num_components) - 1;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0) return false;
    return true;
}

// A row of CMYK pixels to RGBA, in place. Adobe's CMYK (the common kind, from Photoshop) stores each ink
// inverted, 255 for none, so that there a colour is the product of its ink and the black; plain CMYK is
// inverted first.
void cmykToRGBA(std::uint8_t* row, int width, bool adobe) {
    for (int x = 0; x < width; ++x, row += 4) {
        unsigned ink[4] = {row[0], row[1], row[2], row[3]};
        if (!adobe)
            for (unsigned& v : ink)
                v = 255 - v;
        for (int k = 0; k < 3; ++k)
            row[k] = std::uint8_t((ink[k] * ink[3] + 127) / 255);
        row[3] = 255;
    }
}

// Reads the rows into reader.bitmap: the whole picture, or fitted into the box (when maxWidth > 0) through
// the smallest of libjpeg's scales n/8 that gives twice its size, averaged down from there. Twice: a scaled
// pixel is the mean of its DCT block, and averaging two or more of them a side hides where the blocks fall.
bool readJPEGRows(JPEGRowReader& reader, const Data& bytes, int maxWidth, int maxHeight, std::string* error) {
    jpeg_decompress_struct& info = reader.info;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    info.client_data = &reader;
    reader.progress.progress_monitor = jpegProgress;
    info.progress = &reader.progress;
    info.mem->max_memory_to_use = kJPEGWorkMemory;
    jpeg_read_header(&info, TRUE);
    const std::int64_t width = info.image_width, height = info.image_height;
    const bool fit = maxWidth > 0;
    if (!acceptJPEGHeader(info, bytes.size(), fit ? kMaxScaledSourcePixels : kMaxPixels, error)) return false;
    // Counted before any is decoded, a scan bomb costs nothing; libjpeg's count (see jpegProgress) holds
    // whatever this one misses.
    if (walkJPEGScans(info.src->next_input_byte, bytes.data() + bytes.size(), kMaxJPEGScans,
                      [](const std::uint8_t*, const std::uint8_t*) {}) > kMaxJPEGScans) {
        setError(error, "JPEG: more than 100 scans");
        return false;
    }
    if (info.arith_code) padArithmeticScans(reader, bytes);
    int fitWidth = int(width), fitHeight = int(height);
    if (fit) fitInside(width, height, maxWidth, maxHeight, fitWidth, fitHeight);
    info.scale_num = 8;
    info.scale_denom = 8;
    for (unsigned n = 1; n < 8 && (fitWidth < width || fitHeight < height); ++n) {
        if ((width * n + 7) / 8 >= 2 * fitWidth && (height * n + 7) / 8 >= 2 * fitHeight) {
            info.scale_num = n;
            break;
        }
    }
    // libjpeg gives a CMYK or YCCK picture out only as CMYK; its rows are turned to RGBA as they come.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // Every scan is read by now; with some missing, parts of the picture would be made up.
    if (jpeg_has_multiple_scans(&info) && !scansComplete(reader)) {
        setError(error, "JPEG: scans missing");
        return false;
    }
    const int rowWidth = int(info.output_width), rows = int(info.output_height);
    reader.bitmap = makeBitmap(fitWidth, fitHeight);
    const std::size_t rowBytes = std::size_t(rowWidth) * 4;
    // Rows read into `into` (up to `most`), turned to RGBA; how many. Not jpeg_finish_decompress after the
    // last: nothing after the rows is wanted.
    auto readRows = [&](std::uint8_t* into, JDIMENSION most) {
        JDIMENSION read = 0;
        while (read < most && info.output_scanline < info.output_height) {
            JSAMPROW row = into + read * rowBytes;
            read += jpeg_read_scanlines(&info, &row, 1);
            if (cmyk) cmykToRGBA(row, rowWidth, info.saw_Adobe_marker);
        }
        return int(read);
    };
    if (rowWidth == fitWidth && rows == fitHeight) {
        readRows(reader.bitmap.pixels.data(), info.output_height);
        return true;
    }
    // A large picture's rows are averaged on a thread of their own while the next are decoded.
    reader.scaler.emplace(rowWidth, rows, reader.bitmap, true);
    while (info.output_scanline < info.output_height) {
        std::uint8_t* batch = reader.scaler->batch();
        reader.scaler->submit(readRows(batch, BoxScalerThread::kBatchRows));
    }
    reader.scaler->finish();
    return true;
}

std::optional<Bitmap> decodeJPEG(const Data& bytes, int maxWidth, int maxHeight, std::string* error) {
    auto reader = std::make_unique<JPEGRowReader>();
    reader->info.err = jpeg_std_error(&reader->errors.manager);
    reader->errors.manager.error_exit = jpegFail;
    reader->errors.manager.emit_message = jpegMessage;
    if (setjmp(reader->errors.jump)) {
        // Out of working memory, libjpeg asks for a backing store on disk, which it does not have.
        const bool tooLarge = reader->errors.manager.msg_code == JERR_NO_BACKING_STORE;
        if (reader->errors.refusal)
            setError(error, reader->errors.refusal);
        else
            setError(error, tooLarge ? "JPEG: progressive image too large"
                                     : std::string("JPEG: ") + reader->errors.message);
        return std::nullopt;
    }
    jpeg_create_decompress(&reader->info);
    reader->created = true;
    if (!readJPEGRows(*reader, bytes, maxWidth, maxHeight, error)) return std::nullopt;
    return std::move(reader->bitmap);
}

// The size read from the header as decoding reads it, so that a picture named by its size decodes at that
// size (TurboJPEG's header reader refuses some pictures libjpeg decodes).
std::optional<Bitmap> readJPEGSize(const Data& bytes, std::string* error) {
    auto reader = std::make_unique<JPEGRowReader>();
    reader->info.err = jpeg_std_error(&reader->errors.manager);
    reader->errors.manager.error_exit = jpegFail;
    reader->errors.manager.emit_message = jpegMessage;
    if (setjmp(reader->errors.jump)) {
        setError(error, std::string("JPEG: ") + reader->errors.message);
        return std::nullopt;
    }
    jpeg_create_decompress(&reader->info);
    reader->created = true;
    jpeg_mem_src(&reader->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&reader->info, TRUE);
    if (!acceptJPEGHeader(reader->info, bytes.size(), kMaxPixels, error)) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = int(reader->info.image_width);
    bitmap.height = int(reader->info.image_height);
    return bitmap;
}

bool validBitmap(const Bitmap& bitmap, std::string* error) {
    if (!sizeAcceptable(bitmap.width, bitmap.height) ||
        bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height) * 4) {
        setError(error, "invalid bitmap");
        return false;
    }
    return true;
}

// The straight value of premultiplied `v` under alpha `a`, rounded, for every pair: a division per channel
// would cost more than the compression of the row.
const std::array<std::array<std::uint8_t, 256>, 256>& unpremultiplied() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned v = 0; v < 256; ++v)
                t[a][v] = std::uint8_t(std::min(255u, (v * 255u + a / 2) / a));
        return t;
    }();
    return table;
}

void unpremultiplyPixels(std::uint8_t* rgba, std::size_t count) {
    const auto& table = unpremultiplied();
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        const auto& row = table[a];
        rgba[0] = row[rgba[0]];
        rgba[1] = row[rgba[1]];
        rgba[2] = row[rgba[2]];
    }
}

// The PNG signature and chunks are written here: the rows are filtered and deflated in bands on several
// threads, which libpng's writer (one zlib stream, row after row) cannot do.
constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// zlib level 2: on a photo with soft alpha (whose straight colours carry rounding noise) libpng's default
// level 6 takes four times as long for a file a sixth smaller; flat pictures stay small either way.
constexpr int kPNGCompressionLevel = 2;

void appendBigEndian(Data& out, std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 8), std::uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk: its length, type and data (appended by `fill`), and the CRC of its type and data.
template <class Fill> void appendChunk(Data& out, const char (&type)[5], Fill fill) {
    const std::size_t start = out.size();
    appendBigEndian(out, 0);
    out.insert(out.end(), type, type + 4);
    fill();
    const std::size_t length = out.size() - start - 8;
    for (int i = 0; i < 4; ++i)
        out[start + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
    const std::uint8_t* typeAndData = out.data() + start + 4;
    appendBigEndian(out, std::uint32_t(crc32_z(crc32(0, nullptr, 0), typeAndData, length + 4)));
}

// The sum of the filtered bytes' signed distances from zero, the measure libpng picks a row's filter by.
unsigned long filteredCost(const std::uint8_t* bytes, std::size_t count) {
    unsigned long cost = 0;
    for (std::size_t i = 0; i < count; ++i)
        cost += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return cost;
}

// Filters `row` (straight RGBA) against `above` (zeros for the first row) with each of the five filters into
// `candidates` (type byte first) and answers the one whose bytes lie nearest zero. One loop per filter, each
// simple enough for the compiler to vectorise; the first pixel has nothing on its left.
const std::uint8_t* filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                              std::array<std::vector<std::uint8_t>, 5>& candidates) {
    std::uint8_t* none = candidates[0].data() + 1;
    std::uint8_t* sub = candidates[1].data() + 1;
    std::uint8_t* up = candidates[2].data() + 1;
    std::uint8_t* average = candidates[3].data() + 1;
    std::uint8_t* paeth = candidates[4].data() + 1;
    std::memcpy(none, row, stride);
    for (std::size_t i = 0; i < stride; ++i)
        up[i] = std::uint8_t(row[i] - above[i]);
    for (std::size_t i = 0; i < 4 && i < stride; ++i) {
        sub[i] = row[i];
        average[i] = std::uint8_t(row[i] - (above[i] >> 1));
        paeth[i] = std::uint8_t(row[i] - above[i]); // the predictor is the pixel above
    }
    for (std::size_t i = 4; i < stride; ++i) {
        sub[i] = std::uint8_t(row[i] - row[i - 4]);
        average[i] = std::uint8_t(row[i] - ((unsigned(row[i - 4]) + above[i]) >> 1));
    }
    for (std::size_t i = 4; i < stride; ++i) {
        const int left = row[i - 4], upper = above[i], upperLeft = above[i - 4];
        const int pa = std::abs(upper - upperLeft), pb = std::abs(left - upperLeft);
        const int pc = std::abs(left + upper - 2 * upperLeft);
        const int predicted = pa <= pb && pa <= pc ? left : pb <= pc ? upper : upperLeft;
        paeth[i] = std::uint8_t(row[i] - predicted);
    }
    std::size_t best = 0;
    unsigned long bestCost = ~0ul;
    for (std::size_t f = 0; f < 5; ++f) {
        const unsigned long cost = filteredCost(candidates[f].data() + 1, stride);
        if (cost < bestCost) {
            best = f;
            bestCost = cost;
        }
    }
    candidates[best][0] = std::uint8_t(best);
    return candidates[best].data();
}

// Rows [begin, end) made straight, filtered and deflated as one raw deflate stream: flushed to a byte
// boundary so that the next band's stream follows it, or finished when it holds the last row. Also the
// Adler-32 of the filtered bytes, which the zlib stream ends with.
struct DeflatedBand {
    Data bytes;
    uLong adler = adler32(0, nullptr, 0);
    std::size_t filteredLength = 0;
    bool ok = false;
};

DeflatedBand deflateRows(int width, int height, const std::uint8_t* rgba, int begin, int end) {
    DeflatedBand band;
    z_stream z{};
    if (deflateInit2(&z, kPNGCompressionLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return band;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> above(stride, 0), row(stride);
    std::array<std::vector<std::uint8_t>, 5> candidates;
    for (auto& c : candidates)
        c.resize(stride + 1);
    if (begin > 0) {
        std::memcpy(above.data(), rgba + std::size_t(begin - 1) * stride, stride);
        unpremultiplyPixels(above.data(), std::size_t(width));
    }
    band.bytes.resize(std::max<std::size_t>(1024, (std::size_t(end - begin) * stride) / 4));
    std::size_t written = 0;
    bool ok = true;
    for (int y = begin; y < end && ok; ++y) {
        std::memcpy(row.data(), rgba + std::size_t(y) * stride, stride);
        unpremultiplyPixels(row.data(), std::size_t(width));
        const std::uint8_t* filtered = filterRow(row.data(), above.data(), stride, candidates);
        band.adler = adler32(band.adler, filtered, uInt(stride + 1));
        band.filteredLength += stride + 1;
        z.next_in = const_cast<std::uint8_t*>(filtered);
        z.avail_in = uInt(stride + 1);
        const int flush = y + 1 < end ? Z_NO_FLUSH : (end == height ? Z_FINISH : Z_SYNC_FLUSH);
        for (;;) {
            if (written == band.bytes.size()) band.bytes.resize(band.bytes.size() * 2);
            z.next_out = band.bytes.data() + written;
            z.avail_out = uInt(std::min<std::size_t>(band.bytes.size() - written, 1u << 30));
            const int status = deflate(&z, flush);
            written = std::size_t(z.next_out - band.bytes.data());
            if (status == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // Done with this row once its input is taken and the flush left room to spare.
            if (z.avail_in == 0 && z.avail_out > 0 && (flush != Z_FINISH || status == Z_STREAM_END)) break;
        }
        std::swap(row, above);
    }
    deflateEnd(&z);
    band.bytes.resize(written);
    band.ok = ok;
    return band;
}

// Premultiplied RGBA rows as a PNG of straight RGBA, every row with its own adaptive filter. Bands of rows go
// to several threads; each decoder sees one zlib stream.
bool writePNG(int width, int height, const std::uint8_t* rgba, Data* out, std::string* message) {
    std::mutex lock;
    std::map<int, DeflatedBand> bands;
    ParallelBands::forEachBand(height, double(width) * 40, [&](int begin, int end) {
        DeflatedBand band;
        try {
            band = deflateRows(width, height, rgba, begin, end);
        } catch (const std::bad_alloc&) {
            band.ok = false;
        }
        const std::lock_guard<std::mutex> guard(lock);
        bands.emplace(begin, std::move(band));
    });
    std::size_t deflated = 0;
    for (const auto& [begin, band] : bands) {
        if (!band.ok) {
            *message = "deflate failed";
            return false;
        }
        deflated += band.bytes.size();
    }
    try {
        out->reserve(deflated + 64);
    } catch (const std::bad_alloc&) {
        *message = "out of memory";
        return false;
    }
    out->insert(out->end(), kPNGSignature, kPNGSignature + 8);
    appendChunk(*out, "IHDR", [&] {
        appendBigEndian(*out, std::uint32_t(width));
        appendBigEndian(*out, std::uint32_t(height));
        // 8 bits a sample, RGBA; deflate, adaptive filters, no interlacing.
        const std::uint8_t format[5] = {8, 6, 0, 0, 0};
        out->insert(out->end(), format, format + 5);
    });
    // One zlib stream: its header (32K window, a fast level), the bands, and the Adler-32 of them all.
    appendChunk(*out, "IDAT", [&] {
        const unsigned header = (0x78u << 8) | (1u << 6);
        out->push_back(std::uint8_t(header >> 8));
        out->push_back(std::uint8_t((header + 31 - header % 31) & 0xFF));
        uLong adler = adler32(0, nullptr, 0);
        for (const auto& [begin, band] : bands) {
            out->insert(out->end(), band.bytes.begin(), band.bytes.end());
            adler = adler32_combine(adler, band.adler, z_off_t(band.filteredLength));
        }
        appendBigEndian(*out, std::uint32_t(adler));
    });
    appendChunk(*out, "IEND", [] {});
    return true;
}

} // namespace

Bitmap shrink(const std::uint8_t* rgba, int sourceWidth, int sourceHeight, int width, int height) {
    Bitmap shrunk;
    shrunk.width = width;
    shrunk.height = height;
    shrunk.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    BoxScaler scaler(sourceWidth, sourceHeight, shrunk);
    for (int y = 0; y < sourceHeight; ++y)
        scaler.addRow(rgba + std::size_t(y) * std::size_t(sourceWidth) * 4, true);
    return shrunk;
}

void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k)
            rgba[i + k] = std::uint8_t((rgba[i + k] * a + 127) / 255);
    }
}

void unpremultiply(std::vector<std::uint8_t>& rgba) {
    unpremultiplyPixels(rgba.data(), rgba.size() / 4);
}

std::optional<Bitmap> decode(const Data& bytes, std::string* error) {
    if (isPNG(bytes)) return decodePNG(bytes, 0, 0, error);
    if (isJPEG(bytes)) return decodeJPEG(bytes, 0, 0, error);
    setError(error, bytes.empty() ? "empty data" : "unknown image format");
    return std::nullopt;
}

std::optional<Bitmap> decodeToFit(const Data& bytes, int maxWidth, int maxHeight, std::string* error) {
    if (!sizeAcceptable(maxWidth, maxHeight)) {
        setError(error, "invalid size to fit in");
        return std::nullopt;
    }
    if (isPNG(bytes)) return decodePNG(bytes, maxWidth, maxHeight, error);
    if (isJPEG(bytes)) return decodeJPEG(bytes, maxWidth, maxHeight, error);
    setError(error, bytes.empty() ? "empty data" : "unknown image format");
    return std::nullopt;
}

std::optional<Bitmap> readSize(const Data& bytes, std::string* error) {
    if (isPNG(bytes)) return readPNGSize(bytes, error);
    if (isJPEG(bytes)) return readJPEGSize(bytes, error);
    setError(error, bytes.empty() ? "empty data" : "unknown image format");
    return std::nullopt;
}

std::uint64_t pngAllocatedBytes() {
    return pngAllocated.load(std::memory_order_relaxed);
}

Data encodePNG(const Bitmap& bitmap, std::string* error) {
    if (!validBitmap(bitmap, error)) return {};
    return encodePNG(bitmap.width, bitmap.height, bitmap.pixels.data(), error);
}

Data encodePNG(int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (!rgba || !sizeAcceptable(width, height)) {
        setError(error, "invalid bitmap");
        return {};
    }
    Data out;
    std::string message;
    if (!writePNG(width, height, rgba, &out, &message)) {
        setError(error, "PNG: " + message);
        return {};
    }
    return out;
}

Data encodeJPEG(const Bitmap& bitmap, double quality, std::string* error) {
    if (!validBitmap(bitmap, error)) return {};
    TurboHandle encoder(tjInitCompress());
    if (!encoder.handle) {
        setError(error, "JPEG: no encoder");
        return {};
    }
    if (!std::isfinite(quality)) quality = 1;
    const int jpegQuality = std::clamp(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.handle, bitmap.pixels.data(), bitmap.width, bitmap.width * 4, bitmap.height,
                    TJPF_RGBX, &buffer, &size, TJSAMP_420, jpegQuality, 0) != 0) {
        setError(error, std::string("JPEG: ") + tjGetErrorStr2(encoder.handle));
        if (buffer) tjFree(buffer);
        return {};
    }
    Data out(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

} // namespace ImageCodec
