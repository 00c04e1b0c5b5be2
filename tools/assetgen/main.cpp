// The stand-in asset pack generator: reads the manifests, plans every file they and the files
// they name need, and writes the pack into a fresh folder. The same manifests and font always give
// the same bytes.
//
//   qz_assetgen --out <folder> --font <file.ttf> <manifest.json | folder of manifests>...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AssetPack.h"
#include "AtlasWriter.h"
#include "BezierWriter.h"
#include "BitmapFontWriter.h"
#include "FontWriter.h"
#include "GltfWriter.h"
#include "LayoutWriter1.h"
#include "LayoutWriter2.h"
#include "ManifestReader.h"
#include "MessageTableWriter.h"
#include "Mp3Writer.h"
#include "ParticleWriter.h"
#include "PhysicsBodyWriter.h"
#include "PictureWriter.h"
#include "SkeletonWriter.h"
#include "SpriteSheetWriter.h"
#include "TextFileWriter.h"
#include "TmxWriter.h"

namespace fs = std::filesystem;
using namespace assetgen;

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    std::string out, font;
    std::vector<std::string> manifests;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--font") && i + 1 < argc)
            font = argv[++i];
        else
            manifests.emplace_back(argv[i]);
    }
    if (out.empty() || font.empty() || manifests.empty()) {
        std::fprintf(stderr, "usage: qz_assetgen --out <folder> --font <file.ttf> <manifest or folder>...\n");
        return 2;
    }
    // Folders stand for their *.json files, in name order, so the plan never depends on the
    // order the file system lists them in.
    std::vector<std::string> files;
    for (const std::string& m : manifests) {
        if (fs::is_directory(m)) {
            std::vector<std::string> inFolder;
            for (const auto& e : fs::directory_iterator(m))
                if (e.is_regular_file() && e.path().extension() == ".json")
                    inFolder.push_back(e.path().string());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(m);
        }
    }

    AssetPack pack(out, font);
    if (!pack.checkFont()) return 1;
    pack.addWriter(std::make_unique<PictureWriter>());
    pack.addWriter(std::make_unique<FontWriter>());
    pack.addWriter(std::make_unique<BitmapFontWriter>());
    pack.addWriter(std::make_unique<LayoutWriter2>());
    pack.addWriter(std::make_unique<LayoutWriter1>());
    pack.addWriter(std::make_unique<SkeletonWriter>());
    pack.addWriter(std::make_unique<AtlasWriter>());
    pack.addWriter(std::make_unique<ParticleWriter>());
    pack.addWriter(std::make_unique<BezierWriter>());
    pack.addWriter(std::make_unique<SpriteSheetWriter>());
    pack.addWriter(std::make_unique<PhysicsBodyWriter>());
    pack.addWriter(std::make_unique<TmxWriter>());
    pack.addWriter(std::make_unique<Mp3Writer>());
    pack.addWriter(std::make_unique<MessageTableWriter>());
    pack.addWriter(std::make_unique<TextFileWriter>());
    pack.addWriter(std::make_unique<GltfWriter>());

    bool ok = true;
    for (const std::string& f : files) ok = ManifestReader::read(f, pack) && ok;
    if (!ok) return 1;

    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    if (!pack.writeAll(std::min(8u, std::max(1u, std::thread::hardware_concurrency())))) return 1;

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files from %zu manifests in %.0f ms\n", pack.filesWritten(), files.size(), ms);
    return 0;
}
