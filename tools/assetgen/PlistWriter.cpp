/*
 * Prints a JSON tree as an XML property list. write() adds the fixed header and footer around
 * emit(), which calls itself for members and items and appends to one shared string. escape() is
 * public because other writers use it for XML attributes as well.
 */
#include "PlistWriter.h"

#include <cstdio>

namespace assetgen {

namespace {
// Two spaces for each level; a member's value is printed at depth + 1 and so lines up under its
// key.
void emit(const rapidjson::Value& v, std::string& out, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    if (v.IsObject()) {
        out += pad + "<dict>\n";
        for (const auto& m : v.GetObject()) {
            out += pad + "  <key>" + PlistWriter::escape(m.name.GetString()) + "</key>\n";
            emit(m.value, out, depth + 1);
        }
        out += pad + "</dict>\n";
    } else if (v.IsArray()) {
        out += pad + "<array>\n";
        for (const auto& item : v.GetArray()) emit(item, out, depth + 1);
        out += pad + "</array>\n";
    } else if (v.IsString()) {
        out += pad + "<string>" + PlistWriter::escape(v.GetString()) + "</string>\n";
    } else if (v.IsBool()) {
        out += pad + (v.GetBool() ? "<true/>\n" : "<false/>\n");
    } else if (v.IsInt64()) {
        // Must come before the IsNumber() test, which is true for integers too. The stored type
        // decides, not the value: a double 2.0 is written as the real 2.
        out += pad + "<integer>" + std::to_string(v.GetInt64()) + "</integer>\n";
    } else if (v.IsNumber()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9g", v.GetDouble());
        out += pad + "<real>" + buf + "</real>\n";
    } else {
        out += pad + "<string></string>\n";
    }
}
}  // namespace

// Works in one pass, so the "&" of an inserted "&lt;" is not escaped again. Text that is already
// escaped does change: "&amp;" becomes "&amp;amp;". Quotes are covered for use inside attributes.
std::string PlistWriter::escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PlistWriter::write(const rapidjson::Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    emit(root, out, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace assetgen
