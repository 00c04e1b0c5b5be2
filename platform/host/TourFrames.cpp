/*
 * Collects the timing of frames as they run and turns it into a Markdown table and two CSV texts.
 * Frames outside a change go straight into their scene's row; those of a change gather in one
 * pending record that joins a row only when changeEnded names the scene. Frames over a goal are
 * also kept one by one in a list of slow frames. Medians and worst values are worked out from the
 * stored frames each time a report is asked for, so a change still open then is in no row.
 */
#include "TourFrames.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

#include "engine/base/Log.h"

namespace host {

namespace {

// Picks the nearest rank and never interpolates, so the result is a value that was really
// measured. For four values and q = 0.5 the rank is 0.5 * 3 + 0.5 = 2, the upper of the two middle
// ones; q = 1 gives the largest. The vector is taken by value because sorting must not reorder the
// caller's data.
double quantile(std::vector<double> values, double q) {
    // Without this, size() - 1 would wrap round to a huge index. A scene with no frames or no
    // changes therefore reads as 0.
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(values.size() - 1, at)];
}

// Callers spell out T, as in each<Frame>, because it cannot be deduced from a lambda passed for a
// std::function parameter.
template <typename T>
std::vector<double> each(const std::vector<T>& items, const std::function<double(const T&)>& value) {
    std::vector<double> out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(value(item));
    return out;
}

// The pattern must take exactly one double. Text beyond 31 characters is cut off, not overrun.
std::string format(const char* pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

}  // namespace

// One row's summary, filled by figures() and read by both table() and csv(), so the two reports
// cannot disagree on a number.
struct TourFrames::Figures {
    size_t frames = 0, changes = 0;
    double wallMedian = 0, wallWorst = 0, cpuMedian = 0, cpuWorst = 0, gpuMedian = 0, gpuWorst = 0;
    double updateMedian = 0, visitMedian = 0, batchingMedian = 0;
    double glMedian = 0, glWorst = 0;
    double threadCpuMedian = 0, threadCpuWorst = 0;
    double shownMedian = 0, shownWorst = 0, longestMedian = 0, longestWorst = 0;
    std::string missed;  // the goals not met, comma-separated
};

// Finds or creates the row. A new name is also added to _order, which keeps the reports in the
// order the scenes were first seen and lets them look up each name with at().
TourFrames::Row& TourFrames::row(const std::string& scene) {
    auto found = _rows.find(scene);
    if (found != _rows.end()) return found->second;
    _order.push_back(scene);
    return _rows[scene];
}

// One goal missed is enough, and a frame exactly on a goal is not slow.
bool TourFrames::isSlow(const Frame& frame) {
    return frame.wallMs() > kFrameGoalMs || frame.cpuMs() > kCpuGoalMs;
}

void TourFrames::sceneFrame(const std::string& scene, const Frame& frame, const std::string& input) {
    std::vector<Frame>& frames = row(scene).frames;
    // Must come before the push: the size is then this frame's own zero-based index, counted over
    // all visits to the scene.
    if (isSlow(frame)) _slow.push_back(Slow{scene, false, frames.size(), frame, input});
    frames.push_back(frame);
}

void TourFrames::changeFrame(const Frame& frame, const std::string& input) {
    // The first frame after a finished change opens the next one; no separate start call exists.
    if (!_changing) {
        _change = Change();
        _changing = true;
    }
    // The scene is left empty because it is known only once the change ends; changeEnded fills it
    // in. The index counts within this change.
    if (isSlow(frame)) _slow.push_back(Slow{"", true, _change.frames.size(), frame, input});
    _change.frames.push_back(frame);
    _change.longestMs = std::max(_change.longestMs, frame.wallMs());
}

// Ignored while no change is open, so it has to follow the change's first changeFrame and precede
// changeEnded.
void TourFrames::changeShown(double afterMs) {
    if (_changing) _change.shownMs = afterMs;
}

void TourFrames::changeEnded(const std::string& scene) {
    if (!_changing) return;
    _changing = false;
    // Walks back from the newest slow frame and stops at the first one already named, so earlier
    // changes keep their scenes.
    for (auto it = _slow.rbegin(); it != _slow.rend() && it->scene.empty(); ++it) it->scene = scene;
    row(scene).changes.push_back(std::move(_change));
    // The move leaves the old record's contents unspecified, so a fresh one replaces it.
    _change = Change();
}

// Each median is taken on its own, so the update, visit and batching medians need not add up to
// the CPU median.
TourFrames::Figures TourFrames::figures(const Row& row) const {
    Figures f;
    f.frames = row.frames.size();
    const std::vector<double> wall = each<Frame>(row.frames, [](const Frame& x) { return x.wallMs(); });
    const std::vector<double> cpu = each<Frame>(row.frames, [](const Frame& x) { return x.cpuMs(); });
    const std::vector<double> gpu = each<Frame>(row.frames, [](const Frame& x) { return x.gpuMs(); });
    const std::vector<double> gl = each<Frame>(row.frames, [](const Frame& x) { return x.glMs(); });
    f.wallMedian = quantile(wall, 0.5);
    f.wallWorst = quantile(wall, 1);
    f.cpuMedian = quantile(cpu, 0.5);
    f.cpuWorst = quantile(cpu, 1);
    f.gpuMedian = quantile(gpu, 0.5);
    f.gpuWorst = quantile(gpu, 1);
    f.glMedian = quantile(gl, 0.5);
    f.glWorst = quantile(gl, 1);
    f.updateMedian = quantile(each<Frame>(row.frames, [](const Frame& x) { return x.updateCpuMs(); }), 0.5);
    f.visitMedian = quantile(each<Frame>(row.frames, [](const Frame& x) { return x.visitCpuMs(); }), 0.5);
    f.batchingMedian = quantile(each<Frame>(row.frames, [](const Frame& x) { return x.batchingMs(); }), 0.5);
    const std::vector<double> own = each<Frame>(row.frames, [](const Frame& x) { return x.threadCpuMs; });
    f.threadCpuMedian = quantile(own, 0.5);
    f.threadCpuWorst = quantile(own, 1);
    f.changes = row.changes.size();
    const std::vector<double> shown = each<Change>(row.changes, [](const Change& c) { return c.shownMs; });
    const std::vector<double> longest =
        each<Change>(row.changes, [](const Change& c) { return c.longestMs; });
    f.shownMedian = quantile(shown, 0.5);
    f.shownWorst = quantile(shown, 1);
    f.longestMedian = quantile(longest, 0.5);
    f.longestWorst = quantile(longest, 1);
    // Joins the missed goals with commas, for example "frame > 16.7 ms, CPU > 1 ms".
    auto miss = [&f](const char* goal) { f.missed += (f.missed.empty() ? "" : ", ") + std::string(goal); };
    // The frame goal also covers the longest frame of the changes into the scene, while the CPU
    // goal below looks only at the scene's own frames. The limits are written out in the texts,
    // which must be kept in step with the constants.
    if (f.wallWorst > kFrameGoalMs || f.longestWorst > kFrameGoalMs) miss("frame > 16.7 ms");
    if (f.cpuWorst > kCpuGoalMs) miss("CPU > 1 ms");
    if (f.shownWorst > kShownGoalMs) miss("load past the floor");
    return f;
}

std::string TourFrames::table() const {
    std::string out =
        "| scene | frames | frame median / worst (ms) | CPU side median / worst | "
        "GPU side (GL calls + finish) median / worst | CPU side: update / visit / batching (median) | "
        "changes into it | shown after (median / worst) | "
        "change's longest frame (median / worst) | goals missed |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const std::string& scene : _order) {
        const Figures f = figures(_rows.at(scene));
        out += "| " + scene + " | " + std::to_string(f.frames) + " | " + format("%.1f", f.wallMedian) +
               " / " + format("%.1f", f.wallWorst) + " | " + format("%.2f", f.cpuMedian) + " / " +
               format("%.1f", f.cpuWorst) + " | " + format("%.1f", f.gpuMedian) + " / " +
               format("%.1f", f.gpuWorst) + " | " + format("%.2f", f.updateMedian) + " / " +
               format("%.2f", f.visitMedian) + " / " + format("%.2f", f.batchingMedian) + " | " +
               std::to_string(f.changes) + " | ";
        // With no changes the figures are zeros that would read as measurements, so dashes stand
        // in; csv() keeps the zeros so its columns stay numeric.
        if (f.changes)
            out += format("%.0f", f.shownMedian) + " / " + format("%.0f", f.shownWorst) + " ms | " +
                   format("%.1f", f.longestMedian) + " / " + format("%.1f", f.longestWorst) + " | ";
        else
            out += "– | – | ";
        out += (f.missed.empty() ? std::string("–") : f.missed) + " |\n";
    }
    return out;
}

std::string TourFrames::csv() const {
    std::string out =
        "scene,frames,median_frame_ms,worst_frame_ms,median_cpu_ms,worst_cpu_ms,median_gpu_ms,"
        "worst_gpu_ms,median_update_ms,median_visit_ms,median_batching_ms,changes,median_shown_after_ms,"
        "worst_shown_after_ms,median_change_longest_ms,worst_change_longest_ms,median_thread_cpu_ms,"
        "worst_thread_cpu_ms,median_gl_ms,worst_gl_ms\n";
    for (const std::string& scene : _order) {
        const Figures f = figures(_rows.at(scene));
        out += scene + "," + std::to_string(f.frames);
        // The order of the values here and in the second list must match the header.
        for (double v : {f.wallMedian, f.wallWorst, f.cpuMedian, f.cpuWorst, f.gpuMedian, f.gpuWorst,
                         f.updateMedian, f.visitMedian, f.batchingMedian})
            out += "," + format("%.3f", v);
        out += "," + std::to_string(f.changes);
        // The thread's CPU time and the GL time appear here but not in table().
        for (double v : {f.shownMedian, f.shownWorst, f.longestMedian, f.longestWorst, f.threadCpuMedian,
                         f.threadCpuWorst, f.glMedian, f.glWorst})
            out += "," + format("%.3f", v);
        out += "\n";
    }
    return out;
}

std::string TourFrames::slowCsv() const {
    std::string out =
        "scene,in_change,frame,wall_ms,cpu_ms,input_ms,update_ms,visit_ms,batching_ms,other_ms,gpu_ms,"
        "thread_cpu_ms,gl_ms,gl_input_ms,gl_update_ms,gl_visit_ms,gl_draw_ms,finish_ms,last_input\n";
    for (const Slow& s : _slow) {
        // A frame whose change never ended still has no scene and shows as "?".
        out += (s.scene.empty() ? std::string("?") : s.scene) + (s.inChange ? ",1," : ",0,") +
               std::to_string(s.index);
        const Frame& x = s.frame;
        for (double v : {x.wallMs(), x.cpuMs(), x.inputCpuMs(), x.updateCpuMs(), x.visitCpuMs(),
                         x.batchingMs(), x.otherMs, x.gpuMs(), x.threadCpuMs, x.glMs(), x.glInputMs,
                         x.glUpdateMs, x.glVisitMs, x.glDrawMs, x.finishMs})
            out += "," + format("%.3f", v);
        out += "," + s.input + "\n";
    }
    return out;
}

// The folder is joined to the file names as it is, so it must end in a separator. One failed file
// does not keep the others from being written.
bool TourFrames::write(const std::string& dir) const {
    bool ok = true;
    for (const auto& [file, text] : {std::make_pair(kTableFile, table()), std::make_pair(kCsvFile, csv()),
                                     std::make_pair(kSlowFile, slowCsv())}) {
        const std::string path = dir + file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffered text, so a write that fails only at that point is still
        // caught by the check below.
        out.close();
        if (!out) {
            engine::Log::print("tour", "could not write %s", path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace host
