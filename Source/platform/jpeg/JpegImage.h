#pragma once
#include <QImage>
#include <QString>

// Decodes a JPEG file with libjpeg into a QImage (RGB888). Returns a null image when the file
// cannot be read or is not a JPEG: libjpeg's default error handler would end the process, so
// errors are turned into a failed load. Greyscale and CMYK pictures are converted to RGB.
QImage LoadJpegImage(const QString& path);
QImage DecodeJpegImage(const QByteArray& data);
