#pragma once
// Screen captures for the error report, saved as JPEG.
#include <QImage>
#include <QString>

// Writes the image as a JPEG file of that quality (0-100); raises an Exception naming the file
// when it cannot be written.
void SaveImageAsJpeg(const QImage &image, const QString &fileName, int quality);
// Captures the screen rectangle into a JPEG file of quality 70.
void CaptureScreenToJpeg(int left, int top, int right, int bottom, const QString &fileName);
