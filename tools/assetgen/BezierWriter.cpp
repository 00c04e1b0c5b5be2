/*
 * Writes a path as a property list of texts, one per point and one per curve. Points and curves
 * are first gathered as numbers, from the entry or from defaults, then checked and formatted. The
 * file is written last, so a bad point or index leaves nothing behind.
 */
#include "BezierWriter.h"

#include <cstdio>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"
#include "PlistWriter.h"

namespace assetgen {

namespace {
// %g drops trailing zeros and keeps six significant digits: 100.0 gives "100" and 1234567 gives
// "1.23457e+06".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

bool BezierWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    std::vector<std::vector<double>> points;
    std::vector<std::vector<int>> curves;
    if (const rapidjson::Value* p = Fields::list(entry, "points")) {
        for (const auto& point : p->GetArray()) {
            std::vector<double> v;
            if (point.IsArray())
                for (const auto& n : point.GetArray())
                    if (n.IsNumber()) v.push_back(n.GetDouble());
            // Items that are not numbers were skipped above, so [1, 2, "x", 4, 5, 6] arrives with
            // five values and is refused.
            if (v.size() != 6) {
                std::fprintf(stderr, "assetgen: %s: a point needs six numbers\n", path.c_str());
                return false;
            }
            points.push_back(v);
        }
    } else {
        points = {
            {100, 100, 50, 100, 150, 100}, {300, 300, 250, 300, 350, 300}, {500, 100, 450, 100, 550, 100}};
    }
    if (const rapidjson::Value* c = Fields::list(entry, "curves")) {
        for (const auto& curve : c->GetArray()) {
            std::vector<int> indices;
            // A curve that is not an array becomes an empty text. IsInt() rejects 1.0, so indices
            // must be written as whole numbers without a fraction.
            if (curve.IsArray())
                for (const auto& n : curve.GetArray())
                    if (n.IsInt()) indices.push_back(n.GetInt());
            curves.push_back(indices);
        }
    } else {
        // Without curves, one curve visits all points in order, also when the points came from the
        // entry: four points give "0,1,2,3".
        std::vector<int> all;
        for (size_t i = 0; i < points.size(); ++i) all.push_back(static_cast<int>(i));
        curves.push_back(all);
    }
    rapidjson::Document plist(rapidjson::kObjectType);
    auto& a = plist.GetAllocator();
    rapidjson::Value pointTexts(rapidjson::kArrayType), curveTexts(rapidjson::kArrayType);
    for (const auto& p : points) {
        // The first default point comes out as "{100,100}|{50,100}|{150,100}".
        const std::string s = "{" + number(p[0]) + "," + number(p[1]) + "}|{" + number(p[2]) + "," +
                              number(p[3]) + "}|{" + number(p[4]) + "," + number(p[5]) + "}";
        pointTexts.PushBack(rapidjson::Value(s.c_str(), a), a);
    }
    for (const auto& c : curves) {
        std::string s;
        for (int index : c) {
            // Checked before formatting, since the reader of the file looks points up by these
            // numbers.
            if (index < 0 || index >= static_cast<int>(points.size())) {
                std::fprintf(stderr, "assetgen: %s: curve index %d is outside the points\n", path.c_str(),
                             index);
                return false;
            }
            s += (s.empty() ? "" : ",") + std::to_string(index);
        }
        curveTexts.PushBack(rapidjson::Value(s.c_str(), a), a);
    }
    plist.AddMember("points", pointTexts, a);
    plist.AddMember("curves", curveTexts, a);
    return pack.writeFile(path, PlistWriter::write(plist));
}

}  // namespace assetgen
