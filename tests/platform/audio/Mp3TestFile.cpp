/*
 * Encodes a generated sine or silence with LAME into memory and then writes it out as one file.
 * The order matters: samples are encoded, the encoder is flushed, and only then is the Info tag
 * fetched and copied over the start. A failing encoder step closes the encoder and returns false
 * before the file is opened.
 */
#include "Mp3TestFile.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace testing_support {

bool writeMp3(const std::string& path, double seconds, double toneHz) {
    constexpr int kRate = 44100;
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_quality(gf, 7);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const int n = static_cast<int>(std::lround(seconds * kRate));
    std::vector<short> pcm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        pcm[static_cast<size_t>(i)] =
            static_cast<short>(toneHz > 0 ? 8000.0 * std::sin(2.0 * M_PI * toneHz * i / kRate) : 0.0);
    }
    // LAME's worst case for one encode call is 1.25 times the samples plus 7200 bytes; the other
    // 16384 leave room for the flush. One second takes 78709 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * n + 7200 + 16384));
    int used = lame_encode_buffer(gf, pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()));
    if (used < 0) {
        lame_close(gf);
        return false;
    }
    int flushed = lame_encode_flush(gf, out.data() + used, static_cast<int>(out.size()) - used);
    if (flushed < 0) {
        lame_close(gf);
        return false;
    }
    out.resize(static_cast<size_t>(used + flushed));
    // The first frame was left for the Info tag (encoder delay and padding); fill it in.
    unsigned char tag[8192];
    // Fetched after the flush, when the totals are final, and before lame_close frees the encoder.
    const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof(tag));
    lame_close(gf);
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag, tag + tagSize, out.begin());

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors that show only when buffered data goes out.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testing_support
