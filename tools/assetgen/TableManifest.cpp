// Writes the manifest of the files the compiled-in tables name (pictures, skeletons with their
// skins and slots, sounds), so that the pack follows the rows without copying them by hand.
//
//   qz_table_manifest <out.json>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/tables/SoundTemplate.h"
#include "game/tables/TableAssetFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qz_table_manifest <out.json>\n");
        return 2;
    }
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    auto text = [&](const std::string& s) { return rapidjson::Value(s.c_str(), a); };
    rapidjson::Value assets(rapidjson::kArrayType);
    for (const std::string& picture : TableAssetFiles::pictures()) {
        rapidjson::Value e(rapidjson::kObjectType);
        e.AddMember("picture", text(picture), a);
        assets.PushBack(e, a);
    }
    for (const TableAssetFiles::Skeleton& s : TableAssetFiles::skeletons()) {
        rapidjson::Value e(rapidjson::kObjectType);
        e.AddMember("skeleton", text(s.jsonFile), a);
        e.AddMember("atlas", text(s.atlasFile), a);
        rapidjson::Value slots(rapidjson::kArrayType);
        for (const std::string& slot : s.slots) slots.PushBack(text(slot), a);
        e.AddMember("slots", slots, a);
        rapidjson::Value skins(rapidjson::kObjectType);
        for (const std::string& skin : s.skins)
            if (skin != "default") skins.AddMember(text(skin), rapidjson::Value(rapidjson::kArrayType), a);
        e.AddMember("skins", skins, a);
        assets.PushBack(e, a);
    }
    // Every file of every sound row; a row's own duration, where it has one, becomes the length.
    SoundTemplate::InitData();
    std::set<std::string> sounds;
    for (const auto& entry : ConfigDataTemplate<SoundTemplate>::mapdata) {
        const std::string& files = entry.second->files;
        size_t start = 0;
        while (start < files.size()) {
            size_t end = files.find(':', start);
            if (end == std::string::npos) end = files.size();
            const std::string file = files.substr(start, end - start);
            if (!file.empty() && sounds.insert(file).second) {
                rapidjson::Value e(rapidjson::kObjectType);
                e.AddMember("mp3", text(file), a);
                if (entry.second->duration > 0)
                    e.AddMember("seconds", static_cast<double>(entry.second->duration), a);
                assets.PushBack(e, a);
            }
            start = end + 1;
        }
    }
    doc.AddMember("assets", assets, a);

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 1);
    doc.Accept(writer);
    const std::string written = std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    // An unchanged list keeps its time stamp, so rebuilding the game library does not rewrite
    // the whole pack.
    {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == written) return 0;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << written;
    if (!out) {
        std::fprintf(stderr, "qz_table_manifest: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
