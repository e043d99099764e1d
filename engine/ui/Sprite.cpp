/*
 * Turns a sprite name into a Sprite, trying three sources in order: a "shape:" prefix, an entry in
 * the JSON catalogue, then a PNG file of that name. Sprite::Load asks Resources, which calls
 * LoadSprite through the loaders registered at start-up; LoadSprite in turn fetches the catalogue
 * through Resources, so both go through the same asset cache. Only a PNG's header is read here,
 * for its size; the sprite just records the file's path. Problems are logged, and a faulty
 * catalogue entry still yields a sprite, whereas an unknown name yields null.
 */
#include "engine/ui/Sprite.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using json = nlohmann::json;

constexpr const char* kCatalogKind = "SpriteCatalog";
constexpr const char* kCatalogPath = "Sprites";

// The parsed catalogue, cached like any asset so Resources::ClearCache re-reads it.
struct SpriteCatalog {
    json entries = json::object();
};

// Each failure returns an empty catalogue instead of null, so shapes and PNG files keep working
// without it.
std::shared_ptr<void> LoadCatalog(const std::string& path) {
    auto catalog = std::make_shared<SpriteCatalog>();
    const std::string file = Resources::FilePath(path, ".json");
    std::string text;
    if (std::string err = ReadBoundedFile(file, kDocumentFile, text); !err.empty()) {
        // No catalogue: every sprite is a file or a shape. One that is there but cannot be read
        // is worth a word.
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone counts as present
        // and is reported, while a plainly absent file stays silent.
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
            Log::Error(file + ": " + err + "; no sprite catalogue");
        return catalog;
    }
    json doc;
    if (std::string err; !ParseJson(text, doc, err)) {
        Log::Error(file + ": " + err);
        return catalog;
    }
    if (!doc.is_object()) {
        Log::Error(file + ": the sprite catalogue must be an object of sprite names");
        return catalog;
    }
    catalog->entries = std::move(doc);
    return catalog;
}

bool ParseShape(const std::string& text, SpriteShape& out) {
    const auto& names = EnumNames<SpriteShape>::Get();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) {
            // The position in the name list is the enum value, so the names must stay in the order
            // of the enumerators. On failure `out` is left untouched, which lets FromEntry pass
            // the sprite's own shape and keep its default.
            out = static_cast<SpriteShape>(i);
            return true;
        }
    return false;
}

// Needs exactly n finite numbers. A failure at a later element leaves the earlier ones already
// written, so callers read into a local and copy it over only on success.
bool ReadVec(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// One catalogue entry. Bad values are reported and left at their defaults: a wrong colour still
// gives a visible sprite.
std::shared_ptr<Sprite> FromEntry(const std::string& name, const json& e) {
    const std::string where = Resources::FilePath(kCatalogPath, ".json") + ": sprite \"" + name + "\": ";
    auto s = std::make_shared<Sprite>();
    s->name = name;
    if (!e.is_object()) {
        Log::Error(where + "expected an object");
        return s;
    }
    // A size written in the entry beats the PNG's own, whichever key is visited first. With an
    // 800x600 image and "size" [200, 150] the sprite is 200x150; without "size" it is 800x600.
    bool sizeGiven = false;
    for (const auto& [key, v] : e.items()) {
        if (key == "size") {
            vec2 size;
            if (!ReadVec(v, &size[0], 2) || size.x <= 0 || size.y <= 0)
                Log::Error(where + "\"size\" must be [width, height], both positive");
            else
                s->size = size, sizeGiven = true;
        } else if (key == "color") {
            Color c;
            if (!v.is_string() || !Color::Parse(v.get<std::string>(), c))
                Log::Error(where + "\"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\"");
            else
                s->color = c;
        } else if (key == "shape") {
            if (!v.is_string() || !ParseShape(v.get<std::string>(), s->shape))
                Log::Error(where + "\"shape\" must be rect, roundedRect, circle or triangle");
        } else if (key == "border") {
            vec4 b;
            if (!ReadVec(v, &b[0], 4) || b.x < 0 || b.y < 0 || b.z < 0 || b.w < 0)
                Log::Error(where + "\"border\" must be [left, bottom, right, top], none negative");
            else
                s->border = b;
        } else if (key == "image") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                Log::Error(where + "\"image\" must be a file path under assets/");
                continue;
            }
            if (std::string problem = Resources::PathProblem(v.get<std::string>()); !problem.empty()) {
                Log::Error(where + "image \"" + v.get<std::string>() + "\" refused: " + problem);
                continue;
            }
            const std::string file = Resources::FilePath(v.get<std::string>(), "");
            vec2 size;
            if (!Sprite::ReadPngSize(file, size)) {
                Log::Error(where + "image " + file + " is missing or not a PNG; drawing its shape instead");
                continue;
            }
            // Reached only once the PNG header has been read, so a bad image leaves imageFile
            // unset and the size unchanged.
            s->imageFile = file;
            if (!sizeGiven) s->size = size;
        } else {
            Log::Error(where + "unknown key \"" + key + "\"");
        }
    }
    return s;
}

std::shared_ptr<void> LoadSprite(const std::string& name) {
    if (name.starts_with("shape:")) {
        SpriteShape shape;
        if (!ParseShape(name.substr(6), shape)) {
            Log::Error("sprite \"" + name + "\": unknown shape (rect, roundedRect, circle, triangle)");
            return nullptr;
        }
        // Built-in shapes need no file: they start at 100x100 in the default colour.
        return Sprite::Create(name, {100, 100}, {}, shape);
    }
    auto catalog = std::static_pointer_cast<SpriteCatalog>(Resources::LoadRaw(kCatalogKind, kCatalogPath));
    // The catalogue wins over a PNG of the same name, even when the entry is malformed. The
    // contains check must come first, because operator[] on a non-const json object would insert a
    // null entry into the shared catalogue.
    if (catalog && catalog->entries.contains(name)) return FromEntry(name, catalog->entries[name]);
    const std::string png = Resources::FilePath(name, ".png");
    std::error_code ec;
    if (std::filesystem::exists(png, ec)) {
        vec2 size;
        if (!Sprite::ReadPngSize(png, size)) {
            Log::Error("sprite \"" + name + "\": " + png + " is not a readable PNG");
            return nullptr;
        }
        auto s = Sprite::Create(name, size);
        s->imageFile = png;
        return s;
    }
    Log::Error("sprite \"" + name + "\": not in " + Resources::FilePath(kCatalogPath, ".json") + " and no file " + png);
    return nullptr;
}

// Initialising this constant registers both loaders during static initialisation, so sprites can
// only be loaded after that has run.
const bool kLoaders = [] {
    Resources::RegisterLoader(kCatalogKind, LoadCatalog);
    Resources::RegisterLoader(AssetTraits<Sprite>::kKind, LoadSprite);
    return true;
}();

}  // namespace

// Mirrors the lookup order of LoadSprite without building a sprite or logging an unknown name. It
// does not validate what it finds: a malformed entry or an unreadable PNG still counts as
// existing.
bool Sprite::Exists(const std::string& name) {
    if (name.empty()) return false;
    if (name.starts_with("shape:")) {
        SpriteShape shape;
        return ParseShape(name.substr(6), shape);
    }
    auto catalog = std::static_pointer_cast<SpriteCatalog>(Resources::LoadRaw(kCatalogKind, kCatalogPath));
    if (catalog && catalog->entries.contains(name)) return true;
    std::error_code ec;
    return std::filesystem::exists(Resources::FilePath(name, ".png"), ec);
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, vec2 size, Color color, SpriteShape shape) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->size = size;
    s->color = color;
    s->shape = shape;
    return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& name) { return Resources::Load<Sprite>(name); }

bool Sprite::ReadPngSize(const std::string& file, vec2& size) {
    int fd = -1;
    if (!OpenBoundedFile(file, kMediaFile, fd).empty()) return false;
    // The first 24 bytes of a PNG hold the 8-byte signature, the IHDR chunk's length and type (4
    // bytes each), then width and height (4 bytes each).
    unsigned char h[24];
    std::size_t got = 0;
    // read may deliver fewer bytes than asked or be interrupted by a signal, hence the loop. End
    // of file or a real error stops it, and a short header is then rejected.
    while (got < sizeof h) {
        const ssize_t n = ::read(fd, h + got, sizeof h - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < sizeof h) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature, kSignature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return false;
    // PNG integers are big-endian: bytes 00 00 02 80 give 2 * 256 + 128 = 640. Widening before the
    // shift keeps a high top byte from overflowing a signed int.
    auto be32 = [&](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | uint32_t(h[at + 3]);
    };
    const uint32_t w = be32(16), hgt = be32(20);
    // `size` is written only after every check has passed, so a caller's value survives a failure.
    if (w == 0 || hgt == 0) return false;
    size = {static_cast<float>(w), static_cast<float>(hgt)};
    return true;
}

}  // namespace engine
