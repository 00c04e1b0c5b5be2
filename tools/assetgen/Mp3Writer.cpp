#include "Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"

namespace assetgen {

bool Mp3Writer::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const double seconds = Fields::number(entry, "seconds", 0.3);
    if (!(seconds > 0) || seconds > 600) {
        std::fprintf(stderr, "assetgen: %s: %g seconds is out of range\n", path.c_str(), seconds);
        return false;
    }
    const int rate = 22050;
    uint32_t h = 2166136261u;
    for (unsigned char c : path) h = (h ^ c) * 16777619u;
    const double frequency = Fields::number(entry, "frequency", 300 + h % 601);
    const int samples = static_cast<int>(std::lround(seconds * rate));
    std::vector<short> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[static_cast<size_t>(i)] =
            static_cast<short>(std::lround(3000 * std::sin(2 * M_PI * frequency * i / rate)));

    lame_t lame = lame_init();
    if (!lame) {
        std::fprintf(stderr, "assetgen: %s: LAME did not start\n", path.c_str());
        return false;
    }
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);  // frames large enough to carry the info tag
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 9);  // fastest; these are stand-ins
    // The info tag carries the exact length (encoder delay and padding), so decoders that honour
    // it give back the requested duration.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        std::fprintf(stderr, "assetgen: %s: LAME rejected the settings\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * samples + 7200));
    int n =
        lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, out.data(), static_cast<int>(out.size()));
    int m = n >= 0 ? lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n) : -1;
    if (n < 0 || m < 0) {
        lame_close(lame);
        std::fprintf(stderr, "assetgen: %s: encoding failed\n", path.c_str());
        return false;
    }
    out.resize(static_cast<size_t>(n + m));
    // Fill in the info tag at the start of the stream (the first frame was left for it).
    std::vector<unsigned char> tag(8192);
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size())
        std::copy(tag.begin(), tag.begin() + static_cast<long>(tagSize), out.begin());
    lame_close(lame);
    return pack.writeFile(path, out);
}

}  // namespace assetgen
