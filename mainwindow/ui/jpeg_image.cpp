#include "mainwindow/ui/jpeg_image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace strandly::mainwindow {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// libjpeg only warns about a truncated file and pads the picture with grey; a picture of
// ours that is cut short is damaged, so a warning fails the decoding as an error does.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) {
    ErrorExit(info);
  }
}

// Everything between setjmp and a possible longjmp lives in this function, which holds only
// objects without destructors: jumping back over them is then well defined.
bool DecodeInto(const QByteArray& data, QImage* image, ErrorManager* errors) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors->base);
  errors->base.error_exit = ErrorExit;
  errors->base.emit_message = EmitMessage;
  errors->message[0] = '\0';
  if (setjmp(errors->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);

  QImage::Format format = QImage::Format_RGB888;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      format = QImage::Format_Grayscale8;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_RGB;
      break;
    default:
      std::snprintf(errors->message, sizeof errors->message,
                    "Unsupported JPEG colour space (CMYK or YCCK)");
      jpeg_destroy_decompress(&info);
      return false;
  }
  jpeg_start_decompress(&info);
  *image =
      QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), format);
  if (image->isNull()) {
    std::snprintf(errors->message, sizeof errors->message,
                  "Not enough memory for a %u x %u picture", info.output_width, info.output_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data, QString* error) {
  QImage image;
  ErrorManager errors{};
  if (!DecodeInto(data, &image, &errors)) {
    if (error != nullptr) {
      *error = QString::fromLatin1(errors.message);
      if (error->isEmpty()) {
        *error = QStringLiteral("The JPEG picture cannot be decoded");
      }
    }
    return QImage();
  }
  if (error != nullptr) {
    error->clear();
  }
  return image;
}

}  // namespace strandly::mainwindow
