/*
 * Grabs a rectangle of the primary screen and writes it as a JPEG through libjpeg.
 * CaptureScreenToJpeg always produces an image, white if nothing could be grabbed, and passes it
 * to SaveImageAsJpeg, which raises when the file cannot be opened or written.
 */
#include "ui/UCaptureScreen.h"

#include "frame/base/UException.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

void SaveImageAsJpeg(const QImage &image, const QString &fileName, int quality)
{
    // Three bytes a pixel in red, green, blue order, as input_components and JCS_RGB below
    // declare.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE *out = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (!out) throw Exception(QStringLiteral("Cannot write the picture \"") + fileName + QStringLiteral("\""));
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, out);
    compressor.image_width = static_cast<JDIMENSION>(rgb.width());
    compressor.image_height = static_cast<JDIMENSION>(rgb.height());
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Needs in_color_space set already, and must precede jpeg_set_quality, whose tables it would
    // otherwise overwrite.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(compressor.next_scanline)));
        // Advances next_scanline, which ends the loop.
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    const bool failed = std::ferror(out) != 0;
    std::fclose(out);
    if (failed) throw Exception(QStringLiteral("Cannot write the picture \"") + fileName + QStringLiteral("\""));
}

void CaptureScreenToJpeg(int left, int top, int right, int bottom, const QString &fileName)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QImage image;
    // Right and bottom are exclusive: left 100 and right 740 grab 640 pixels.
    if (screen) image = screen->grabWindow(0, left, top, right - left, bottom - top).toImage();
    if (image.isNull()) {
        // Nothing to grab (no screen on this platform): an empty picture of the asked size.
        image = QImage(qMax(1, right - left), qMax(1, bottom - top), QImage::Format_RGB888);
        image.fill(Qt::white);
    }
    SaveImageAsJpeg(image, fileName, 70);
}
