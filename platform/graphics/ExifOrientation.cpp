#include "platform/graphics/ExifOrientation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <zlib.h>

#include "platform/core/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"

namespace ExifOrientation {

namespace {

// What a block that does not read looks like is no error of the picture's: it shows as stored, and this line
// tells whoever wonders why.
void debugLine(std::string message) {
    Log::log(true, LogLevelProgram | LogFlagDebug, LogFlagDebug, 0, __FILE__, __func__, __LINE__,
             std::move(message));
}

constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

bool isJPEG(const Data& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::uint32_t bigEndian32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// libjpeg's error manager first, so that libjpeg's pointer to it leads here. libjpeg leaves a failing call
// with a long jump, so everything that needs destroying lives here, outside the frames it jumps over.
struct JPEGMarkerReader {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    jpeg_decompress_struct info{};
    bool created = false;
    Data exif; // the first APP1 segment that holds EXIF, header included

    JPEGMarkerReader() = default;
    ~JPEGMarkerReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JPEGMarkerReader(const JPEGMarkerReader&) = delete;
    JPEGMarkerReader& operator=(const JPEGMarkerReader&) = delete;
};

void markerReaderFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JPEGMarkerReader*>(info->err)->jump, 1);
}

// Warnings about the picture's data are the decoder's business; only the header is read here.
void markerReaderMessage(j_common_ptr, int) {}

// Up to `count` bytes of the segment from libjpeg's source into `into`; how many there were. The memory
// source never suspends: past the end it hands over an end marker, which leaves a block that does not read.
std::size_t readSegmentBytes(j_decompress_ptr info, std::size_t count, Data* into) {
    jpeg_source_mgr& source = *info->src;
    std::size_t read = 0;
    while (read < count) {
        if (source.bytes_in_buffer == 0 && !source.fill_input_buffer(info)) break;
        const std::size_t now = std::min(count - read, source.bytes_in_buffer);
        if (into) into->insert(into->end(), source.next_input_byte, source.next_input_byte + now);
        source.next_input_byte += now;
        source.bytes_in_buffer -= now;
        read += now;
    }
    return read;
}

// libjpeg's APP1 reader: the first segment that opens with the EXIF header is kept, every other APP1 segment
// (an XMP packet, a depth map) is skipped. libjpeg's own marker saving keeps them all: a file of a thousand
// took seconds and its own size again.
boolean readExifSegment(j_decompress_ptr info) {
    auto& reader = *static_cast<JPEGMarkerReader*>(info->client_data);
    Data length;
    if (readSegmentBytes(info, 2, &length) < 2) return TRUE;
    const std::size_t dataLength = std::max(0, (length[0] << 8 | length[1]) - 2);
    Data header;
    const std::size_t headerLength =
        readSegmentBytes(info, std::min(dataLength, sizeof kExifHeader), &header);
    const bool isExif = header.size() == sizeof kExifHeader &&
                        std::memcmp(header.data(), kExifHeader, sizeof kExifHeader) == 0;
    if (isExif && reader.exif.empty()) {
        reader.exif = std::move(header);
        readSegmentBytes(info, dataLength - headerLength, &reader.exif);
    } else if (dataLength > headerLength) {
        info->src->skip_input_data(info, long(dataLength - headerLength));
    }
    return TRUE;
}

// The Orientation value of the first APP1 segment that holds EXIF. Only the header is read, up to the first
// scan.
int jpegExifValue(const Data& bytes) {
    auto reader = std::make_unique<JPEGMarkerReader>();
    reader->info.err = jpeg_std_error(&reader->manager);
    reader->manager.error_exit = markerReaderFail;
    reader->manager.emit_message = markerReaderMessage;
    if (setjmp(reader->jump)) {
        debugLine("JPEG header unreadable for its orientation; shown as stored");
        return 1;
    }
    jpeg_create_decompress(&reader->info);
    reader->created = true;
    reader->info.client_data = reader.get();
    jpeg_mem_src(&reader->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_set_marker_processor(&reader->info, JPEG_APP0 + 1, readExifSegment);
    jpeg_read_header(&reader->info, FALSE);
    return reader->exif.empty() ? 1 : exifValueOfBlock(reader->exif.data(), reader->exif.size());
}

// An eXIf chunk holds the TIFF header and directories without the "Exif\0\0" a JPEG segment opens with,
// which libexif looks for: a copy with it, cut to what libexif reads.
int pngExifValue(const Data& bytes) {
    const auto chunk = pngExifChunk(bytes);
    if (!chunk) return 1;
    const auto [offset, length] = *chunk;
    Data block(std::begin(kExifHeader), std::end(kExifHeader));
    const std::size_t kept = std::min(length, kMaxExifBlock - block.size());
    block.insert(block.end(), bytes.begin() + std::ptrdiff_t(offset),
                 bytes.begin() + std::ptrdiff_t(offset + kept));
    return exifValueOfBlock(block.data(), block.size());
}

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

} // namespace

UIImageOrientation orientationForExifValue(int value) {
    // EXIF numbers the ways the stored rows and columns run; the platform names the turn that shows them.
    switch (value) {
    case 2:
        return UIImageOrientation::UpMirrored;
    case 3:
        return UIImageOrientation::Down;
    case 4:
        return UIImageOrientation::DownMirrored;
    case 5:
        return UIImageOrientation::LeftMirrored;
    case 6:
        return UIImageOrientation::Right;
    case 7:
        return UIImageOrientation::RightMirrored;
    case 8:
        return UIImageOrientation::Left;
    default:
        return UIImageOrientation::Up;
    }
}

int exifValueOfBlock(const std::uint8_t* block, std::size_t size) {
    if (!block || size == 0) return 1;
    std::unique_ptr<ExifData, ExifDataRelease> exif(exif_data_new());
    if (!exif) return 1;
    // Read as written: by default libexif adds the entries the standard calls mandatory as it loads a block
    // (its second option bit, which exif_data_new sets).
    constexpr auto kFixEntriesOnLoad = ExifDataOption(1 << 1);
    exif_data_unset_option(exif.get(), kFixEntriesOnLoad);
    exif_data_load_data(exif.get(), block, unsigned(std::min(size, kMaxExifBlock)));
    const ExifContent* first = exif->ifd[EXIF_IFD_0];
    if (!first || first->count == 0) {
        debugLine(fmt::format("EXIF block of {} bytes unreadable; shown as stored", size));
        return 1;
    }
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry) return 1;
    if (entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 || !entry->data) {
        debugLine("EXIF orientation not a number; shown as stored");
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    if (value < 1 || value > 8) {
        debugLine(fmt::format("EXIF orientation {} unknown; shown as stored", value));
        return 1;
    }
    return value;
}

std::optional<std::pair<std::size_t, std::size_t>> pngExifChunk(const Data& bytes) {
    if (!ImageCodec::isPNG(bytes)) return std::nullopt;
    // Each chunk: its data's length, its type, the data, and the CRC of type and data. Every step moves on
    // by at least twelve bytes, and the walk ends at the pixels.
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::size_t length = bigEndian32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (length > bytes.size() - at - 12) return std::nullopt;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return std::nullopt;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            if (crc32_z(crc32_z(0, nullptr, 0), type, length + 4) != bigEndian32(type + 4 + length)) {
                debugLine("PNG eXIf chunk damaged; shown as stored");
                return std::nullopt;
            }
            return std::pair{at + 8, length};
        }
        at += 12 + length;
    }
    return std::nullopt;
}

UIImageOrientation orientationOfData(const Data& bytes) {
    if (ImageCodec::isPNG(bytes)) return orientationForExifValue(pngExifValue(bytes));
    if (isJPEG(bytes)) return orientationForExifValue(jpegExifValue(bytes));
    return UIImageOrientation::Up;
}

} // namespace ExifOrientation
