// The tour's figures: each frame split into the CPU side (its phases less their GL calls) and the
// GPU side (the GL calls and the finish), and the goals judged on them.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TourFrames.h"

using host::TourFrames;

namespace {

using Row = std::map<std::string, std::string>;

// The rows of a CSV with a header line; the last column takes the rest of the line (the slow
// frames' last input holds commas).
std::vector<Row> parseCsv(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::stringstream header(line);
    for (std::string name; std::getline(header, name, ',');) names.push_back(name);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        Row row;
        size_t at = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            const size_t comma = i + 1 < names.size() ? line.find(',', at) : std::string::npos;
            row[names[i]] = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? line.size() : comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

double number(const Row& row, const std::string& column) {
    const auto found = row.find(column);
    EXPECT_NE(found, row.end()) << column;
    return found == row.end() ? -1 : std::stod(found->second);
}

// The goals missed of each scene, from the table's last column.
std::map<std::string, std::string> goalsMissed(const std::string& table) {
    std::map<std::string, std::string> out;
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        const size_t nameEnd = line.find(" |", 2);
        const size_t lastStart = line.rfind("| ", line.size() - 3);
        out[line.substr(2, nameEnd - 2)] = line.substr(lastStart + 2, line.size() - lastStart - 4);
    }
    return out;
}

TourFrames::Frame frame(double input, double glInput, double update, double glUpdate, double visit,
                        double glVisit, double draw, double glDraw, double finish) {
    TourFrames::Frame f;
    f.inputMs = input;
    f.glInputMs = glInput;
    f.updateMs = update;
    f.glUpdateMs = glUpdate;
    f.visitMs = visit;
    f.glVisitMs = glVisit;
    f.drawMs = draw;
    f.glDrawMs = glDraw;
    f.otherMs = 0.05;
    f.finishMs = finish;
    f.threadCpuMs = 0.9;
    return f;
}

TEST(TourFramesTest, SplitsEachFrameIntoItsOwnWorkAndTheGLCallsAndJudgesGoalsOnThat) {
    struct Case {
        const char* scene;
        TourFrames::Frame frame;
        double cpu, gpu, gl, batching;
        const char* missed;
    };
    const Case cases[] = {
        // A draw that is mostly the rasteriser's set-up: over 1 ms of wall, well under as CPU side.
        {"drawn", frame(0, 0, 0.2, 0, 0.3, 0.25, 3.0, 2.6, 1.0), 0.70, 3.85, 2.85, 0.40, "–"},
        // The game's own update work stays CPU.
        {"updating", frame(0, 0, 1.5, 0.1, 0.1, 0.05, 0.3, 0.2, 1.0), 1.60, 1.35, 0.35, 0.10, "CPU > 1 ms"},
        // A stroke drawn into a render texture while the touch is handled.
        {"stroke", frame(2.0, 1.8, 0.1, 0, 0.1, 0.05, 0.3, 0.2, 1.0), 0.50, 3.05, 2.05, 0.10, "–"},
        // Over the frame goal on the GPU side alone.
        {"fill", frame(0, 0, 0.1, 0, 0.1, 0.05, 0.3, 0.2, 17.0), 0.30, 17.25, 0.25, 0.10, "frame > 16.7 ms"},
    };
    TourFrames frames;
    for (const Case& c : cases) frames.sceneFrame(c.scene, c.frame, "began 10,20 +1");

    const std::vector<Row> rows = parseCsv(frames.csv());
    const std::map<std::string, std::string> missed = goalsMissed(frames.table());
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(rows[i].at("scene"), c.scene);
        EXPECT_NEAR(number(rows[i], "median_cpu_ms"), c.cpu, 1e-3);
        EXPECT_NEAR(number(rows[i], "median_gpu_ms"), c.gpu, 1e-3);
        EXPECT_NEAR(number(rows[i], "median_gl_ms"), c.gl, 1e-3);
        EXPECT_NEAR(number(rows[i], "median_batching_ms"), c.batching, 1e-3);
        // The parts add up to the frame's wall time, as measured.
        const TourFrames::Frame& f = c.frame;
        EXPECT_NEAR(number(rows[i], "median_frame_ms"),
                    f.inputMs + f.updateMs + f.visitMs + f.drawMs + f.otherMs + f.finishMs, 1e-3);
        EXPECT_NEAR(number(rows[i], "median_thread_cpu_ms"), 0.9, 1e-3);
        EXPECT_EQ(missed.at(c.scene), c.missed);
    }

    // Only the frames over a goal are listed, with their CPU side's parts and their GL time.
    const std::vector<Row> slow = parseCsv(frames.slowCsv());
    ASSERT_EQ(slow.size(), 2u);
    EXPECT_EQ(slow[0].at("scene"), "updating");
    EXPECT_NEAR(number(slow[0], "cpu_ms"), 1.60, 1e-3);
    EXPECT_NEAR(number(slow[0], "update_ms"), 1.40, 1e-3);
    EXPECT_NEAR(number(slow[0], "gl_ms"), 0.35, 1e-3);
    EXPECT_NEAR(number(slow[0], "gl_update_ms"), 0.10, 1e-3);
    EXPECT_NEAR(number(slow[0], "gpu_ms"), 1.35, 1e-3);
    EXPECT_NEAR(number(slow[0], "finish_ms"), 1.0, 1e-3);
    EXPECT_NEAR(number(slow[0], "thread_cpu_ms"), 0.9, 1e-3);
    EXPECT_EQ(slow[0].at("last_input"), "began 10,20 +1");
    EXPECT_EQ(slow[1].at("scene"), "fill");
}

TEST(TourFramesTest, ChangeIsFiledUnderItsSceneWithItsLongestFrameAndWhenItShowed) {
    TourFrames frames;
    frames.sceneFrame("hub", frame(0, 0, 0.1, 0, 0.1, 0.05, 0.3, 0.2, 1.0));
    // The new scene's pictures uploaded behind the curtain: 12 ms of update, 11.5 of it GL.
    frames.changeFrame(frame(0, 0, 12.0, 11.5, 0.1, 0.05, 0.3, 0.2, 1.0));
    // Building the scene's nodes is the game's own work.
    frames.changeFrame(frame(0, 0, 6.0, 0.5, 0.1, 0.05, 0.3, 0.2, 12.0));
    EXPECT_EQ(frames.changeFrames(), 2u);
    frames.changeShown(1040);
    frames.changeEnded("room");
    EXPECT_EQ(frames.changeFrames(), 0u);
    frames.sceneFrame("room", frame(0, 0, 0.1, 0, 0.1, 0.05, 0.3, 0.2, 1.0));

    const std::vector<Row> rows = parseCsv(frames.csv());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at("scene"), "room");
    EXPECT_EQ(number(rows[1], "changes"), 1);
    EXPECT_NEAR(number(rows[1], "worst_shown_after_ms"), 1040, 1e-3);
    EXPECT_NEAR(number(rows[1], "worst_change_longest_ms"), 18.45, 1e-3);
    EXPECT_EQ(goalsMissed(frames.table()).at("room"), "frame > 16.7 ms, load past the floor");

    // Only the build frame is over a goal (the upload frame's CPU side is 0.7 ms), filed under the
    // scene the change led into.
    const std::vector<Row> slow = parseCsv(frames.slowCsv());
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_EQ(slow[0].at("scene"), "room");
    EXPECT_EQ(slow[0].at("in_change"), "1");
    EXPECT_EQ(slow[0].at("frame"), "1");
    EXPECT_NEAR(number(slow[0], "cpu_ms"), 5.70, 1e-3);
    EXPECT_NEAR(number(slow[0], "gl_update_ms"), 0.5, 1e-3);
}

}  // namespace
