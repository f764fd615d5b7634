/*
 * Supplies the report engine with pictures and draws one of them into a cell. ProgramPictures
 * builds two lookups, one for resources and one for files, which share a single cache of decoded
 * bitmaps for the whole process. PrintPicture asks the resource lookup first and the file lookup
 * only when that gives nothing. An empty bitmap means failure throughout and is not cached, so a
 * later request tries again.
 */
#include "print/print_picture.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "print/pictures.h"
#include "store/ansi.h"
#include "store/text.h"
#include "print/surface.h"
#include "ui/messages.h"

namespace tallux {

namespace {

// The pictures decoded in this process: a closing picture under every entry
// letter is decoded once. A picture file is taken again when its size or
// time of change is not what it was.
struct DecodedPictures {
    struct Entry {
        std::string key;
        // Part of the key: a picture asked for both with and without a decoder has two entries.
        bool withDecoder = false;
        int64_t size = -1, changed = 0;
        // Shared, so a bitmap handed out by find stays valid after the lock is released, even if
        // its entry is dropped meanwhile.
        std::shared_ptr<const Bitmap> bitmap;
    };
    std::mutex mutex;
    std::vector<Entry> entries;

    std::shared_ptr<const Bitmap> find(const std::string& key, bool withDecoder, int64_t size, int64_t changed) {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto& e : entries)
            if (e.key == key && e.withDecoder == withDecoder && e.size == size && e.changed == changed) return e.bitmap;
        return nullptr;
    }
    void keep(std::string key, bool withDecoder, int64_t size, int64_t changed, const Bitmap& b) {
        const std::lock_guard<std::mutex> lock(mutex);
        // Drops the entry of an older file state, so a key and decoder choice has at most one
        // entry.
        std::erase_if(entries, [&](const Entry& e) { return e.key == key && e.withDecoder == withDecoder; });
        // The entry kept longest ago goes first; find does not reorder, so recent use does not
        // save it.
        if (entries.size() >= 64) entries.erase(entries.begin());
        entries.push_back({std::move(key), withDecoder, size, changed, std::make_shared<const Bitmap>(b)});
    }
};

DecodedPictures& decodedPictures() {
    static DecodedPictures d;
    return d;
}

}  // namespace

// The returned functions hold ui by reference and decoder as a bare pointer, so both must outlive
// the PictureSource.
PictureSource ProgramPictures(Ui& ui, BitmapDecoder* decoder) {
    PictureSource p;
    p.resource = [decoder](std::string_view name) {
        if (!HasPictureResource(name)) return Bitmap{};
        // The prefix keeps resources and files of the same name apart.
        const std::string key = "resource:" + UpperText(name);
        if (auto b = decodedPictures().find(key, decoder != nullptr, 0, 0)) return *b;
        Bitmap b = DecodeBmp(PictureResource(name), decoder);
        if (!b.empty()) decodedPictures().keep(key, decoder != nullptr, 0, 0, b);
        return b;
    };
    p.file = [&ui, decoder](std::string_view path) {
        struct stat st {};
        const std::string fsPath = ansiToUtf8(path);
        if (::stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadBmpFile(path, ui, decoder);
        // Nanoseconds: 2 s and 5 ns become 2000000005.
        const int64_t changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const std::string key = "file:" + fsPath;
        if (auto b = decodedPictures().find(key, decoder != nullptr, st.st_size, changed)) {
            // A cache hit skips ReadBmpFile, so the reading message is given here.
            ui.statusLine(Text("Läser bitmapfilen "_ansi) + Text(path));
            return *b;
        }
        Bitmap b = ReadBmpFile(path, ui, decoder);
        if (!b.empty()) decodedPictures().keep(key, decoder != nullptr, st.st_size, changed, b);
        return b;
    };
    return p;
}

bool PrintPicture(Surface& surface, int left, int top, int right, int bottom, std::string_view name,
                  const PictureSource& pictures, Ui& ui) {
    Bitmap b;
    if (pictures.resource) b = pictures.resource(name);
    if (b.empty() && pictures.file) b = pictures.file(name);
    if (b.empty()) {
        ShowAnsiMessage(ui, 0, "Kan ej ladda bitmapfile \"" + Text(name) + "\"");
        return false;
    }
    // A cell 10, 20, 110, 70 is drawn at 11, 21, 100 wide and 50 high.
    surface.picture(left + 1, top + 1, right - left, bottom - top, b);
    return true;
}

}  // namespace tallux
