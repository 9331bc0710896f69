// Draws the two pictures of the Help menu's reference windows, "Ambiguous Code" and
// "Codon Table", and writes them as JPEG files for the program's resources.
//
// Rerun after changing a picture (from the repository's top folder):
//   g++ -std=c++20 -fPIC tools/draw_reference_pictures.cpp $(pkg-config --cflags --libs Qt6Gui)
//       -ljpeg -o /tmp/draw_reference_pictures     (one command line)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_reference_pictures mainwindow/ui/pictures
// and commit mainwindow/ui/pictures/ambiguous_code.jpg and codon_table.jpg.
//
// The JPEGs are written through libjpeg directly, not through Qt's image writer, so that
// the colour planes are not subsampled: coloured letters stay sharp at this size.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>

#include <array>
#include <cstdio>
#include <string_view>

#include <jpeglib.h>

namespace {

constexpr int kJpegQuality = 92;

bool WriteJpeg(const QImage& source, const QString& path) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (file == nullptr) {
    return false;
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

QFont PixelFont(const QString& family, int pixels, bool bold = false, bool condensed = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  if (condensed) {
    font.setStretch(QFont::Condensed);
  }
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

const QColor kInk(0x26, 0x32, 0x38);
const QColor kGrid(0x9e, 0xa7, 0xad);
const QColor kAccent(0x15, 0x57, 0xb0);
const QColor kHeaderFill(0xe3, 0xec, 0xf7);

// ---- Ambiguous Code: 218 x 124 ----

QImage DrawAmbiguousCodes() {
  QImage image(218, 124, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // Title band.
  const QRect title(0, 0, 218, 20);
  painter.fillRect(title, kHeaderFill);
  painter.setPen(kGrid);
  painter.drawLine(0, 20, 217, 20);
  painter.setPen(kInk);
  painter.setFont(PixelFont("DejaVu Sans", 12, true));
  painter.drawText(title, Qt::AlignCenter, "IUPAC Ambiguity Codes");

  // Two columns: the two-base codes on the left, the three- and four-base codes on the
  // right, each "code = bases".
  struct Entry {
    const char* code;
    const char* bases;
  };
  const std::array<Entry, 6> left{
      {{"R", "A, G"}, {"Y", "C, T"}, {"M", "A, C"}, {"K", "G, T"}, {"S", "C, G"}, {"W", "A, T"}}};
  const std::array<Entry, 5> right{{{"H", "A, C, T"},
                                    {"B", "C, G, T"},
                                    {"V", "A, C, G"},
                                    {"D", "A, G, T"},
                                    {"N", "A, C, G, T"}}};

  const QFont codeFont = PixelFont("DejaVu Sans Mono", 14, true);
  const QFont textFont = PixelFont("DejaVu Sans", 13);
  const int rowTop = 24;
  const int rowPitch = 16;
  auto drawColumn = [&](const auto& entries, int x) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const int y = rowTop + static_cast<int>(i) * rowPitch;
      const QRect codeBox(x, y, 12, rowPitch);
      painter.setFont(codeFont);
      painter.setPen(kAccent);
      painter.drawText(codeBox, Qt::AlignCenter, entries[i].code);
      painter.setFont(textFont);
      painter.setPen(kInk);
      painter.drawText(QRect(x + 14, y, 96, rowPitch), Qt::AlignLeft | Qt::AlignVCenter,
                       QString("= ") + entries[i].bases);
    }
  };
  drawColumn(left, 14);
  drawColumn(right, 112);
  painter.setPen(kGrid);
  painter.drawLine(104, 26, 104, 118);
  painter.drawRect(QRectF(0.5, 0.5, 217, 123));
  return image;
}

// ---- Codon Table: 318 x 370 ----

constexpr std::string_view kBases = "UCAG";

// Standard genetic code, indexed [first][second][third] in the order U, C, A, G.
constexpr std::string_view kResidues =
    "FFLLSSSSYY**CC*W"
    "LLLLPPPPHHQQRRRR"
    "IIIMTTTTNNKKSSRR"
    "VVVVAAAADDEEGGGG";

const char* ThreeLetterName(char residue) {
  switch (residue) {
    case 'A':
      return "Ala";
    case 'R':
      return "Arg";
    case 'N':
      return "Asn";
    case 'D':
      return "Asp";
    case 'C':
      return "Cys";
    case 'Q':
      return "Gln";
    case 'E':
      return "Glu";
    case 'G':
      return "Gly";
    case 'H':
      return "His";
    case 'I':
      return "Ile";
    case 'L':
      return "Leu";
    case 'K':
      return "Lys";
    case 'M':
      return "Met";
    case 'F':
      return "Phe";
    case 'P':
      return "Pro";
    case 'S':
      return "Ser";
    case 'T':
      return "Thr";
    case 'W':
      return "Trp";
    case 'Y':
      return "Tyr";
    case 'V':
      return "Val";
    default:
      return "Stop";
  }
}

QImage DrawCodonTable() {
  constexpr int kWidth = 318, kHeight = 370;
  constexpr int kLeft = 24;                   // first-base column
  constexpr int kTop = 32;                    // second-base header
  constexpr int kCellW = 68;                  // one second-base column
  constexpr int kRowH = 21;                   // one codon row
  constexpr int kRight = kLeft + 4 * kCellW;  // third-base column starts here

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);

  const QFont headFont = PixelFont("DejaVu Sans", 9);
  const QFont baseFont = PixelFont("DejaVu Sans", 15, true);
  const QFont codonFont = PixelFont("DejaVu Sans Mono", 10);
  const QFont nameFont = PixelFont("DejaVu Sans", 12, true, true);

  // Header band and the two label columns.
  painter.fillRect(QRect(0, 0, kWidth, kTop), kHeaderFill);
  painter.fillRect(QRect(0, kTop, kLeft, kHeight - kTop), kHeaderFill);
  painter.fillRect(QRect(kRight, kTop, kWidth - kRight, kHeight - kTop), kHeaderFill);

  painter.setPen(kInk);
  painter.setFont(headFont);
  painter.drawText(QRect(kLeft, 1, 4 * kCellW, 12), Qt::AlignCenter, "2nd base");
  painter.drawText(QRect(0, 1, kLeft, 30), Qt::AlignCenter, "1st");
  painter.drawText(QRect(kRight, 1, kWidth - kRight, 30), Qt::AlignCenter, "3rd");
  painter.setFont(baseFont);
  painter.setPen(kAccent);
  for (int s = 0; s < 4; ++s) {
    painter.drawText(QRect(kLeft + s * kCellW, 12, kCellW, 20), Qt::AlignCenter,
                     QString(QChar(kBases[s])));
  }

  for (int f = 0; f < 4; ++f) {
    const int blockTop = kTop + f * 4 * kRowH;
    painter.setFont(baseFont);
    painter.setPen(kAccent);
    painter.drawText(QRect(0, blockTop, kLeft, 4 * kRowH), Qt::AlignCenter,
                     QString(QChar(kBases[f])));
    for (int t = 0; t < 4; ++t) {
      painter.setFont(PixelFont("DejaVu Sans", 12, true));
      painter.drawText(QRect(kRight, blockTop + t * kRowH, kWidth - kRight, kRowH), Qt::AlignCenter,
                       QString(QChar(kBases[t])));
    }
    for (int s = 0; s < 4; ++s) {
      for (int t = 0; t < 4; ++t) {
        const char residue = kResidues[static_cast<std::size_t>(f * 16 + s * 4 + t)];
        const bool firstInBlock =
            t == 0 || kResidues[static_cast<std::size_t>(f * 16 + s * 4 + t - 1)] != residue;
        const QRect cell(kLeft + s * kCellW, blockTop + t * kRowH, kCellW, kRowH);
        if (residue == '*') {
          painter.fillRect(cell, QColor(0xfd, 0xe8, 0xe4));
        } else if (residue == 'M') {
          painter.fillRect(cell, QColor(0xe3, 0xf4, 0xe1));
        }
        const QString codon = QString(QChar(kBases[f])) + QChar(kBases[s]) + QChar(kBases[t]);
        painter.setFont(codonFont);
        painter.setPen(QColor(0x6b, 0x77, 0x7d));
        painter.drawText(cell.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, codon);
        QString name = ThreeLetterName(residue);
        if (firstInBlock && residue != '*') {
          name += QString(" (%1)").arg(QChar(residue));
        }
        painter.setFont(nameFont);
        painter.setPen(residue == '*' ? QColor(0xb7, 0x1c, 0x1c) : kInk);
        painter.drawText(cell.adjusted(25, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
      }
    }
  }

  // Grid: thin lines between codons, strong lines around the 4 x 4 blocks.
  painter.setPen(QPen(QColor(0xd5, 0xda, 0xdd), 1));
  for (int r = 1; r < 16; ++r) {
    if (r % 4 != 0) {
      const int y = kTop + r * kRowH;
      painter.drawLine(kLeft, y, kWidth - 1, y);
    }
  }
  painter.setPen(QPen(kGrid, 1));
  for (int s = 0; s <= 4; ++s) {
    const int x = kLeft + s * kCellW;
    painter.drawLine(x, kTop, x, kTop + 16 * kRowH);
  }
  for (int f = 0; f <= 4; ++f) {
    const int y = kTop + f * 4 * kRowH;
    painter.drawLine(0, y, kWidth - 1, y);
  }
  painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("mainwindow/ui/pictures"));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
    if (!QFontDatabase::hasFamily(family)) {
      std::fprintf(stderr, "font %s is not installed (fonts-dejavu-core)\n", family);
      return 1;
    }
  }
  const struct {
    QImage image;
    const char* name;
  } pictures[] = {{DrawAmbiguousCodes(), "ambiguous_code.jpg"},
                  {DrawCodonTable(), "codon_table.jpg"}};
  for (const auto& picture : pictures) {
    const QString path = folder.filePath(picture.name);
    if (!WriteJpeg(picture.image, path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s %dx%d\n", qPrintable(path), picture.image.width(), picture.image.height());
  }
  return 0;
}
