// gauge_artwork: draws the gauge bitmaps named in bitmaps.list and writes
// them as palette DIBs, plus an optional contact sheet.
//
//   gauge_artwork --list FILE --out DIR [--sheet PNG] [--fonts DIR]
//
// The list names each bitmap's id, file, width, height and bits per pixel;
// every id must be one this program draws, at the size and depth it draws.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "drawing.h"
#include "gauge/resources/bitmap_list.h"
#include "image.h"
#include "sheet.h"

namespace fs = std::filesystem;
using namespace artwork;

namespace {

// The list and the drawings must agree exactly: same ids, sizes and depths.
void checkList(const std::vector<ListedBitmap>& list, const fs::path& path) {
    // Index the drawings by id, so each list entry can be matched without scanning artworks()
    // again.
    std::map<uint32_t, const Artwork*> known;
    for (const Artwork& a : artworks()) known[a.id] = &a;
    std::set<uint32_t> ids;
    std::set<std::string> files;
    const char* module = nullptr;  // the module the list is of: its first bitmap's
    // regex_match has to cover the whole name, so a slash, a space or an upper case letter is
    // refused and each file lands directly in the output directory.
    const std::regex fileName("[a-z0-9_]+\\.bmp");
    for (const ListedBitmap& e : list) {
        const std::string where = path.string() + ":" + std::to_string(e.line) + ": ";
        // The id is looked up first because the later messages name the drawing it belongs to.
        auto it = known.find(e.id);
        if (it == known.end()) throw std::runtime_error(where + "no artwork is drawn for this id");
        const Artwork& a = *it->second;
        // The first entry fixes the module; each later entry has to belong to the same one.
        if (module == nullptr) module = a.module;
        if (std::string_view(a.module) != module)
            throw std::runtime_error(where + a.what + " is of " + a.module + ", the list of " + module);
        if (a.width != e.width || a.height != e.height || a.bits != e.bits)
            throw std::runtime_error(where + a.what + " is drawn " + std::to_string(a.width) + " x " +
                                     std::to_string(a.height) + " at " + std::to_string(a.bits) + " bits");
        if (!ids.insert(e.id).second) throw std::runtime_error(where + "id listed twice");
        if (!std::regex_match(e.file, fileName))
            throw std::runtime_error(where + "file name must be lower case letters, digits, '_' and end in .bmp");
        if (!files.insert(e.file).second) throw std::runtime_error(where + "file listed twice");
    }
    // The loop above proves that each listed bitmap is drawn; this one proves the reverse, that
    // each drawing of the module is listed. An empty list leaves module null, so nothing counts as
    // missing and the check passes.
    for (const Artwork& a : artworks())
        if (module != nullptr && std::string_view(a.module) == module && !ids.count(a.id)) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%04X", static_cast<unsigned>(a.id));
            throw std::runtime_error(path.string() + ": " + a.what + " (" + id + ") is missing");
        }
}

// The caller must release the result with cairo_font_face_destroy. Cairo does not take over a
// FreeType face handed to it, so the FT_Face is attached as user data and closed by the callback
// once the last reference to the cairo face is gone.
cairo_font_face_t* loadFont(FT_Library library, const fs::path& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) throw std::runtime_error("cannot load font " + file.string());
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo identifies user data by the key's address, not its contents, so the key has to be
    // static.
    static const cairo_user_data_key_t key{};
    cairo_font_face_set_user_data(cairoFace, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return cairoFace;
}

// Returns 2, which tells a bad command line apart from a failed run, which exits with 1.
int usage() {
    std::fprintf(stderr, "usage: gauge_artwork --list FILE --out DIR [--sheet PNG] [--fonts DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path listPath, outDir, sheetPath, fontDir = "/usr/share/fonts/truetype/liberation";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument in last place is an error whatever it says.
        // This test also keeps argv[++i] below within argc.
        if (i + 1 >= argc) return usage();
        if (arg == "--list") listPath = argv[++i];
        else if (arg == "--out") outDir = argv[++i];
        else if (arg == "--sheet") sheetPath = argv[++i];
        else if (arg == "--fonts") fontDir = argv[++i];
        else return usage();
    }
    if (listPath.empty() || outDir.empty()) return usage();

    try {
        // The list is checked before fonts are loaded or directories made, so a bad list leaves
        // the output untouched.
        const std::vector<ListedBitmap> list = readBitmapList(listPath);
        checkList(list, listPath);

        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
        Fonts fonts;
        fonts.sans = loadFont(library, fontDir / "LiberationSans-Bold.ttf");
        fonts.mono = loadFont(library, fontDir / "LiberationMono-Bold.ttf");

        std::map<uint32_t, const Artwork*> known;
        for (const Artwork& a : artworks()) known[a.id] = &a;

        fs::create_directories(outDir);
        std::vector<IndexedImage> images;
        // The sheet items keep pointers into images, so the vector must not reallocate while the
        // loop appends. Reserving one slot per entry guarantees that.
        images.reserve(list.size());
        std::vector<SheetItem> sheet;
        for (const ListedBitmap& e : list) {
            // at() finds the id because checkList has already rejected unknown ones.
            const Artwork& a = *known.at(e.id);
            images.push_back(quantise(a.make(fonts), a.bits));
            const std::vector<uint8_t> bytes = encodeBmp(images.back());
            const fs::path file = outDir / e.file;
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // One test covers a failed open as well as a failed write: either leaves the stream in
            // a failed state, which shows here.
            if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
            sheet.push_back({e.id, e.file, &images.back()});
        }
        if (!sheetPath.empty()) {
            // A bare file name such as sheet.png has no parent directory to create.
            if (sheetPath.has_parent_path()) fs::create_directories(sheetPath.parent_path());
            writeContactSheet(sheet, fonts, sheetPath.string());
        }
        cairo_font_face_destroy(fonts.sans);
        cairo_font_face_destroy(fonts.mono);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gauge_artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
