// The PDF module: the pages of a printout drawn with cairo, in the font
// files of DejaVu Sans Mono opened directly with FreeType (their paths found
// when the program was built, so that no font search runs), and the system's
// paper through libpaper.
#include "printout/pdf_module.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <paper.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace quorvel {
namespace {

// Drawing units are the printer's (1/1080 inch); a point is 15 of them.
constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
constexpr double kMargin = 18;  // points: what office printers leave blank
// The character matrix: capitals 7 dots tall, descenders 2 more.
constexpr double kCapHeight = 7 * kUnitsPerInch / 72.0;
constexpr double kLine = 10;  // a box-drawing line, about one printer dot

// The arms of box-drawing characters 179-218: up, down, left, right; 1 a
// single line, 2 a double one.
constexpr std::array<std::array<uint8_t, 4>, 40> kArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

bool drawnAsShape(uint8_t byte) { return byte >= 176 && byte <= 223; }

struct Rect {
  double x0, y0, x1, y1;
};

// Half the thickness of a band of lines of `style` (0 none, 1, 2).
double half(int style) { return style == 2 ? 1.5 * kLine : style == 1 ? 0.5 * kLine : 0; }

// One axis of a box character seen from an arm: how far toward the centre
// the arm's lines reach. `side`, `opposite`: the arm's style and that of the
// arm across the centre; `perpA`, `perpB`: the two perpendicular arms.
// Returns the black extension past the centre and the white one (the gap of
// a double arm), both measured from the centre toward the far side.
struct Reach {
  double black, white;
};
Reach reach(int side, int opposite, int perpA, int perpB) {
  const bool perpDouble = perpA == 2 || perpB == 2;
  const bool perpSingle = perpA == 1 || perpB == 1;
  const bool perpThrough = perpA == 2 && perpB == 2;
  const bool selfThrough = side == 2 && opposite == 2;
  Reach r{std::max(half(perpA), half(perpB)), 0.5 * kLine};
  // A single arm meeting a double band that runs on past it stops at the
  // band's near line.
  if (side == 1 && perpThrough && opposite == 0) r.black = -0.5 * kLine;
  if (side == 2) {
    if (perpDouble) {
      r.white = 0.5 * kLine;
    } else if (perpSingle) {
      // Single lines cross the gap unless they end at the band (a tee).
      const bool tee = selfThrough && (perpA == 0 || perpB == 0);
      r.white = tee ? 0.5 * kLine : -0.5 * kLine;
    }
  }
  return r;
}

// The shapes of one box-drawing or block character in its cell.
void shapeRects(const PrintedGlyph& g, double height, std::vector<Rect>& black,
                std::vector<Rect>& white, std::vector<std::pair<Rect, double>>& shades) {
  const double x0 = g.x, x1 = g.x + g.width, y0 = g.y, y1 = g.y + height;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  switch (g.byte) {
    case 176:
    case 177:
    case 178:
      shades.push_back({{x0, y0, x1, y1}, 1.0 - 0.25 * (g.byte - 175)});
      return;
    case 219:
      black.push_back({x0, y0, x1, y1});
      return;
    case 220:
      black.push_back({x0, cy, x1, y1});
      return;
    case 221:
      black.push_back({x0, y0, cx, y1});
      return;
    case 222:
      black.push_back({cx, y0, x1, y1});
      return;
    case 223:
      black.push_back({x0, y0, x1, cy});
      return;
    default:
      break;
  }
  const auto& arms = kArms[g.byte - 179];
  const int up = arms[0], down = arms[1], left = arms[2], right = arms[3];
  if (left) {
    Reach r = reach(left, right, up, down);
    black.push_back({x0, cy - half(left), cx + r.black, cy + half(left)});
    if (left == 2) white.push_back({x0, cy - 0.5 * kLine, cx + r.white, cy + 0.5 * kLine});
  }
  if (right) {
    Reach r = reach(right, left, up, down);
    black.push_back({cx - r.black, cy - half(right), x1, cy + half(right)});
    if (right == 2) white.push_back({cx - r.white, cy - 0.5 * kLine, x1, cy + 0.5 * kLine});
  }
  if (up) {
    Reach r = reach(up, down, left, right);
    black.push_back({cx - half(up), y0, cx + half(up), cy + r.black});
    if (up == 2) white.push_back({cx - 0.5 * kLine, y0, cx + 0.5 * kLine, cy + r.white});
  }
  if (down) {
    Reach r = reach(down, up, left, right);
    black.push_back({cx - half(down), cy - r.black, cx + half(down), y1});
    if (down == 2) white.push_back({cx - 0.5 * kLine, cy - r.white, cx + 0.5 * kLine, y1});
  }
}

// Joins rectangles that continue one another along a line (the arms of a
// row of box characters, the lines of a column of them): the same area in
// far fewer shapes.
void joinRects(std::vector<Rect>& rects) {
  auto join = [&rects](auto key, auto start, auto end, auto extend) {
    std::sort(rects.begin(), rects.end(), [&](const Rect& a, const Rect& b) {
      return key(a) != key(b) ? key(a) < key(b) : start(a) < start(b);
    });
    std::vector<Rect> joined;
    for (const Rect& r : rects) {
      if (!joined.empty() && key(joined.back()) == key(r) && start(r) <= end(joined.back())) {
        extend(joined.back(), r);
      } else {
        joined.push_back(r);
      }
    }
    rects = std::move(joined);
  };
  join([](const Rect& r) { return std::pair(r.y0, r.y1); }, [](const Rect& r) { return r.x0; },
       [](const Rect& r) { return r.x1; },
       [](Rect& a, const Rect& b) { a.x1 = std::max(a.x1, b.x1); });
  join([](const Rect& r) { return std::pair(r.x0, r.x1); }, [](const Rect& r) { return r.y0; },
       [](const Rect& r) { return r.y1; },
       [](Rect& a, const Rect& b) { a.y1 = std::max(a.y1, b.y1); });
}

void fillRects(cairo_t* cr, const std::vector<Rect>& rects) {
  for (const Rect& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  cairo_fill(cr);
}

// The height of a glyph's cell: its line spacing, or the print head's height
// where the lines overlap or stand far apart.
double cellHeight(const PrintedGlyph& g) {
  return g.height >= kHeadHeight / 2 && g.height <= 3 * kHeadHeight ? g.height : kHeadHeight;
}

// The two faces of the font (regular and bold) and what every PDF needs of
// them: opened at the first PDF of a run and kept for the rest of it.
struct Font {
  std::array<cairo_font_face_t*, 2> faces{};
  std::array<std::array<unsigned long, 256>, 2> index{};  // the glyph of each byte
  std::array<std::string, 256> utf8;                      // the text of each byte
  double advance = 0.6;                                   // the width of a character at size 1
  std::string error;                                      // why the font could not be opened
};

constexpr const char* kFontFiles[2] = {QUORVEL_FONT_REGULAR, QUORVEL_FONT_BOLD};

// A FreeType face of `file`, or null.
FT_Face openFace(const char* file) {
  static FT_Library library = nullptr;
  if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  return FT_New_Face(library, file, 0, &face) == 0 ? face : nullptr;
}

const Font& theFont() {
  static const Font* const opened = [] {
    auto* f = new Font;
    for (int bold = 0; bold < 2; ++bold) {
      FT_Face face = openFace(kFontFiles[bold]);
      if (face == nullptr) {
        f->error = std::string("cannot open the font ") + kFontFiles[bold] +
                   " (the package fonts-dejavu-core installs it)";
        return f;
      }
      f->faces[bold] = cairo_ft_font_face_create_for_ft_face(face, 0);
      cairo_matrix_t identity;
      cairo_matrix_init_identity(&identity);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
      cairo_scaled_font_t* font =
          cairo_scaled_font_create(f->faces[bold], &identity, &identity, options);
      cairo_font_options_destroy(options);
      for (int byte = 0; byte < 256; ++byte) {
        f->utf8[byte] = cp437ToUtf8(std::string(1, static_cast<char>(byte)));
        // From the font's character map alone: asking cairo would load all
        // 256 glyphs of both faces in the first PDF of a run, most of them
        // never printed.
        f->index[bold][byte] = FT_Get_Char_Index(face, cp437Glyph(static_cast<uint8_t>(byte)));
      }
      cairo_text_extents_t extents;
      cairo_scaled_font_text_extents(font, "M", &extents);
      f->advance = extents.x_advance > 0 ? extents.x_advance : 0.6;
      cairo_scaled_font_destroy(font);
    }
    return f;
  }();
  return *opened;
}

class PageWriter {
 public:
  PageWriter(cairo_t* cr, const Font& font) : cr_(cr), font_(font) {}

  void page(const PrintedPage& page) {
    // The box and block characters as text in white first: found by a search
    // and copied with the rest, hidden under the shapes drawn later.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    text(page, true);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    text(page, false);
    std::vector<Rect> black, white, underlines;
    std::vector<std::pair<Rect, double>> shades;
    for (const PrintedGlyph& g : page.glyphs) {
      const double height = cellHeight(g);
      if (drawnAsShape(g.byte)) shapeRects(g, height, black, white, shades);
      if (g.style & kUnderline) {
        const double base = baseline(g) + kUnitsPerInch / 72.0;
        underlines.push_back({double(g.x), base, double(g.x + g.width), base + 0.8 * kLine});
      }
    }
    for (const auto& [rect, gray] : shades) {
      cairo_set_source_rgb(cr_, gray, gray, gray);
      fillRects(cr_, {rect});
    }
    joinRects(black);
    joinRects(white);
    joinRects(underlines);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    fillRects(cr_, black);
    fillRects(cr_, underlines);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    fillRects(cr_, white);
  }

 private:
  // Where the characters of a line stand: where the print head prints them,
  // its 9 dots from the top of the line down, whatever the line spacing; the
  // baseline under the seventh.
  static double baseline(const PrintedGlyph& g) { return g.y + kCapHeight; }

  // Shows the glyphs that are (or are not) drawn as shapes, in runs of one
  // font, width and line.
  void text(const PrintedPage& page, bool shapes) {
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    const PrintedGlyph* first = nullptr;
    auto flush = [&] {
      if (glyphs.empty()) return;
      const int bold = first->style & kBold ? 1 : 0;
      cairo_set_font_face(cr_, font_.faces[bold]);
      cairo_matrix_t matrix;
      cairo_matrix_init_scale(&matrix, first->width / font_.advance, kCapHeight / 0.729);
      cairo_set_font_matrix(cr_, &matrix);
      cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
      utf8.clear();
      glyphs.clear();
      clusters.clear();
    };
    for (const PrintedGlyph& g : page.glyphs) {
      if (drawnAsShape(g.byte) != shapes || g.byte == ' ') continue;
      if (first && ((first->style & kBold) != (g.style & kBold) || first->width != g.width ||
                    baseline(*first) != baseline(g))) {
        flush();
      }
      if (glyphs.empty()) first = &g;
      const int bold = g.style & kBold ? 1 : 0;
      glyphs.push_back({font_.index[bold][g.byte], double(g.x), baseline(g)});
      utf8 += font_.utf8[g.byte];
      clusters.push_back({static_cast<int>(font_.utf8[g.byte].size()), 1});
    }
    flush();
  }

  cairo_t* cr_;
  const Font& font_;
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool knownPaper(const char* name) {
  paperinit();
  const bool known = *name != '\0' && paperinfo(name) != nullptr;
  paperdone();
  return known;
}

// The paper named in the system's paper file (PAPERCONF or /etc/papersize),
// or libpaper's default: what PAPERSIZE would have overridden.
char* filePaperName() {
  std::string name;
  if (const char* file = systempapersizefile()) {
    if (std::FILE* f = std::fopen(file, "r")) {
      char line[256];
      while (name.empty() && std::fgets(line, sizeof line, f)) {
        char word[64];
        if (line[0] != '#' && std::sscanf(line, "%63s", word) == 1) name = word;
      }
      std::fclose(f);
    }
  }
  if (name.empty() && defaultpapername()) name = defaultpapername();
  return strdup(name.c_str());
}

PaperSize paperOfSystem() {
  PaperSize size;
  const char* setting = std::getenv("PAPERSIZE");
  const bool passOver = setting && !knownPaper(setting);
  paperinit();
  char* name = passOver ? filePaperName() : systempapername();
  if (const struct paper* info = name ? paperinfo(name) : nullptr) {
    const double width = paperpswidth(info), height = paperpsheight(info);
    // Anything from A5 to Legal and A3 is taken as it is.
    if (width >= 400 && height >= 560 && width <= 900 && height <= 1200) size = {width, height};
  }
  std::free(name);
  paperdone();
  return size;
}

std::string drawPdf(const PageSource& source, int32_t pageLength, const PaperSize& paper,
                    std::string_view title, std::string& out) {
  const Font& font = theFont();
  if (!font.error.empty()) return font.error;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendBytes, &out, paper.width, paper.height);
  const std::string titleText(title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, titleText.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "QUORVEL");
  cairo_t* cr = cairo_create(surface);
  {
    const double length = pageLength / kUnitsPerPoint;
    const double carriage = kCarriageWidth / kUnitsPerPoint;
    const double scale = std::min(
        {1.0, (paper.width - 2 * kMargin) / carriage, (paper.height - 2 * kMargin) / length});
    PageWriter writer(cr, font);
    size_t pages = 0;
    auto draw = [&](PrintedPage& page) {
      cairo_save(cr);
      cairo_translate(cr, (paper.width - carriage * scale) / 2,
                      (paper.height - length * scale) / 2);
      cairo_scale(cr, scale / kUnitsPerPoint, scale / kUnitsPerPoint);
      writer.page(page);
      cairo_restore(cr);
      cairo_show_page(cr);
      ++pages;
    };
    source(draw);
    PrintedPage blank;
    if (pages == 0) draw(blank);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::string("cannot make the PDF: ") + cairo_status_to_string(status);
  }
  return {};
}

}  // namespace

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::PdfModule quorvel_pdf_module = {
    quorvel::drawPdf, quorvel::paperOfSystem, quorvel::knownPaper};
