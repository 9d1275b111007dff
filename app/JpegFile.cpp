#include "app/JpegFile.h"

#include <QSaveFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kv::app {

namespace {

// libjpeg's own error exit ends the program: errors jump back here instead.
// What the jump must find again lives here, in memory, not in registers.
struct Compression {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Compression*>(cinfo->err)->jump, 1); }

// Only plain data between setjmp and the jump: no destructor is skipped.
bool Compress(const QImage& rgb, int quality, Compression& c) {
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&c.errors);
    c.errors.error_exit = JumpOut;
    if (setjmp(c.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &c.out, &c.outSize);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool WriteJpeg(const QImage& image, const QString& path, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Compression c;
    const bool compressed = Compress(rgb, quality, c);
    bool written = false;
    if (compressed) {
        // A failed write leaves an earlier file as it was.
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) &&
                  file.write(reinterpret_cast<const char*>(c.out), static_cast<qint64>(c.outSize)) ==
                      static_cast<qint64>(c.outSize) &&
                  file.commit();
    }
    std::free(c.out);
    return written;
}

}  // namespace kv::app
