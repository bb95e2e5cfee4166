/*
 * Decodes JPEG bytes with libjpeg into an RGB888 QImage. The library's fatal-error hook is
 * replaced by a longjmp back into DecodeInto, which destroys the decompressor and reports failure;
 * libjpeg's message output is silenced. LoadJpegImage only reads the file and hands the bytes to
 * DecodeJpegImage.
 */
#include "platform/jpeg/JpegImage.h"

#include "Common/RegularFile.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg calls this in place of its default error_exit. The error manager is the first member of
// JpegErrorManager, so the cast recovers the jump buffer.
[[noreturn]] void JumpOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool DecodeInto(const QByteArray& data, QImage& image)
{
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.output_message = IgnoreMessage;
    // setjmp returns 0 on the first pass and 1 when JumpOnError fires.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK are decoded as four-channel CMYK and converted below. Every other colour space
    // is requested as RGB, whose three bytes per pixel match the image's rows directly.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    // A separate buffer is needed only for CMYK, because four bytes per pixel do not fit an RGB888
    // row.
    JSAMPLE* rowBuffer = cmyk ? new JSAMPLE[info.output_width * 4] : nullptr;
    while (info.output_scanline < info.output_height) {
        uchar* line = image.scanLine(static_cast<int>(info.output_scanline));
        JSAMPROW row = cmyk ? rowBuffer : line;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) {
            // Photoshop writes inverted CMYK; Adobe's convention is what libjpeg returns.
            for (JDIMENSION x = 0; x < info.output_width; ++x) {
                const int c = rowBuffer[x * 4], m = rowBuffer[x * 4 + 1], y = rowBuffer[x * 4 + 2],
                          k = rowBuffer[x * 4 + 3];
                // Each channel is scaled by k: for c = 200 and k = 128, the red byte is 200 * 128
                // / 255 = 100.
                line[x * 3] = static_cast<uchar>(c * k / 255);
                line[x * 3 + 1] = static_cast<uchar>(m * k / 255);
                line[x * 3 + 2] = static_cast<uchar>(y * k / 255);
            }
        }
    }
    delete[] rowBuffer;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpegImage(const QByteArray& data)
{
    QImage image;
    // An empty array skips libjpeg entirely.
    if (data.isEmpty() || !DecodeInto(data, image))
        return QImage();
    return image;
}

QImage LoadJpegImage(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFileForReading(file))
        return QImage();
    return DecodeJpegImage(file.readAll());
}
