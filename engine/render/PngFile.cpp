/*
 * Encodes and decodes 8-bit RGBA bitmaps with libpng on top of C stdio streams. Both directions
 * open the file first, then create the libpng structs with a PngErrorState attached, and hand
 * libpng an array of pointers into the bitmap's own pixels, so rows are not copied through a
 * second image buffer. A libpng failure stores its text through OnPngError and jumps back to the
 * setjmp set beforehand, where the caller turns it into a false or empty result.
 */
#include "engine/render/PngFile.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/BoundedFile.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose, while
// each early return after a successful one closes the stream.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports through longjmp; the message is kept so the error line can say what went wrong.
struct PngErrorState {
    std::string message;
};

// libpng requires an error handler not to return. The message is copied before the jump, which
// makes setjmp return 1 in WriteRows or Read.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state) state->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {
// The part libpng may longjmp out of: only plain values live in this frame, so nothing is
// clobbered and no destructor is skipped.
bool WriteRows(png_structp png, png_infop info, FILE* file, int width, int height, png_const_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written mid-run: a fast level keeps the frame short at a modest size cost.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows), png_uint_32(height));
    // The null info means no further metadata chunks are written after the pixels.
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

bool PngFile::Write(const std::string& path, const Bitmap& image) {
    // Guards the row pointers built below: a 2x3 image must hold exactly 24 bytes. Widening to
    // size_t first keeps the product from overflowing int.
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        Log::Error("Cannot write PNG '" + path + "': the image is empty or its size does not match");
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        Log::Error("Cannot write PNG '" + path + "': " + std::strerror(errno));
        return false;
    }
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        Log::Error("Cannot write PNG '" + path + "': libpng could not start");
        return false;
    }
    std::vector<png_const_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = &image.rgba[size_t(y) * size_t(image.width) * 4];
    const bool written = WriteRows(png, info, file.get(), image.width, image.height, rows.data());
    // Runs before the result is checked so both outcomes free the structs; the message survives
    // because it lives in state.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        Log::Error("Cannot write PNG '" + path + "': " + state.message);
        return false;
    }
    // Pushes out what stdio still buffers, so a full disk can still turn into a false return.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        Log::Error("Cannot write PNG '" + path + "': " + std::strerror(errno));
        return false;
    }
    return true;
}

std::optional<Bitmap> PngFile::Read(const std::string& path) {
    int fd = -1;
    if (std::string cause = OpenBoundedFile(path, kMediaFile, fd); !cause.empty()) {
        Log::Error("Cannot read PNG '" + path + "': " + cause);
        return std::nullopt;
    }
    // On success the stream owns fd and fclose closes it; on failure fd is still ours to close,
    // after errno has been read.
    FilePtr file(::fdopen(fd, "rb"));
    if (!file) {
        Log::Error("Cannot read PNG '" + path + "': " + std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        Log::Error("Cannot read PNG '" + path + "': not a PNG file");
        return std::nullopt;
    }
    PngErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        Log::Error("Cannot read PNG '" + path + "': libpng could not start");
        return std::nullopt;
    }
    // Owned by a pointer declared before setjmp so a longjmp out of libpng still frees it.
    auto image = std::make_unique<Bitmap>();
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        Log::Error("Cannot read PNG '" + path + "': " + state.message);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    // The signature check already consumed these 8 bytes; without this call libpng would look for
    // the signature at the ninth byte.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Checked before allocating: the largest accepted image takes 16384 * 16384 * 4 bytes, which
    // is 1 GiB.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        Log::Error("Cannot read PNG '" + path + "': unsupported size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return std::nullopt;
    }
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Opaque alpha is added only when neither an alpha channel nor tRNS supplies one, so plain RGB
    // grows from 3 to 4 bytes per pixel.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the conversions requested above, so the row size read next describes the output.
    png_read_update_info(png, info);
    // png_read_image fills whole rows of this size, so a width of 100 must give exactly 400 bytes
    // or rows would not match the bitmap.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        Log::Error("Cannot read PNG '" + path + "': unsupported pixel format");
        return std::nullopt;
    }
    *image = Bitmap(int(width), int(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &image->rgba[size_t(y) * size_t(width) * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(*image);
}

}  // namespace engine
