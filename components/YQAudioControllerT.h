#pragma once
// The sound controller over a sound table: every sound is played by a row key, and the row says
// which of its files to choose ("Order", "NoRepetitionRandom", else random), how long to play,
// after what delay, whether to loop, at what volume and which keys must not be sounding.
//
// The table is reached through YQAudioTable<T>, which the table's owner specialises:
//
//     template <> struct YQAudioTable<SoundTemplate> {
//         static const SoundTemplate* find(const std::string& key);               // null: not a row
//         static std::vector<std::string> groupKeys(const std::string& group);   // "group:" rows, key order
//     };
//
// T has the fields files (paths joined by ':'), playMode, duration and delay (seconds), loop,
// blockers (keys joined by ','), volume. Row pointers are used within one call only.
// Main thread only.

#include <string>
#include <vector>

#include "components/YQAudioController.h"
#include "engine/base/Log.h"
#include "framework/utils/QZUtils.h"

template <typename T>
struct YQAudioTable;

template <typename T>
class YQAudioControllerT : public YQAudioController {
  public:
    using Table = YQAudioTable<T>;

    // Whether the key is a row of the table (the table is built when due; nothing is added).
    static bool hasKey(const std::string& key) { return Table::find(key) != nullptr; }

    // Plays the key with its row's own values; -1 (logged) for a key that is not a row.
    int play(const std::string& key) {
        const T* row = Table::find(key);
        if (!row) {
            engine::Log::print("YQAudioController", "play: no sound row \"%s\"", key.c_str());
            return -1;
        }
        return play(key, row->duration, row->delay, row->loop, row, row->volume);
    }

    // Plays the key with the given values; a null row is looked up by key. Returns the started
    // effect's id; for a delayed start the key's previous id (-1 if it never played); -1 when the
    // key is not a row or a blocker of the row is sounding (nothing changes then). A new play
    // replaces the key's countdown and does not stop an effect the key started before.
    int play(const std::string& key, float duration, float delay, bool loop, const T* row, float volume) {
        ensureTick();
        if (!row) row = Table::find(key);
        if (!row) {
            engine::Log::print("YQAudioController", "play: no sound row \"%s\"", key.c_str());
            return -1;
        }
        if (isBlocked(row->blockers)) return -1;
        preloadRow(key, row);
        const std::string file = getSoundFilePath(key, row);
        return startPlay(key, file, duration, delay, loop, volume);
    }

    // Loops a file of the key's row as the background music at `volume` (negative: the row's
    // volume); the music already playing that file keeps playing. An unknown key does nothing.
    void playBackgroundMusic(const std::string& key, float volume = -1) {
        const T* row = Table::find(key);
        if (!row) {
            engine::Log::print("YQAudioController", "playBackgroundMusic: no sound row \"%s\"", key.c_str());
            return;
        }
        const std::string file = getSoundFilePath(key, row);
        QZUtils::playBackgroundMusic(file.c_str(), volume < 0 ? row->volume : volume);
    }

    // preloadOne for every row of the group ("P001" or "P001:").
    void preload(const std::string& group) {
        for (const std::string& key : Table::groupKeys(group)) preloadOne(key);
    }

    // Registers the files of the key's row once per file and gives the key its state; a key that
    // has a state is preloaded already. A key that is not a row is logged and skipped.
    void preloadOne(const std::string& key) {
        const T* row = Table::find(key);
        if (!row) {
            engine::Log::print("YQAudioController", "preloadOne: no sound row \"%s\"", key.c_str());
            return;
        }
        preloadRow(key, row);
    }

    // The file chosen by the row's mode (a null row is looked up by key); "" for an unknown key.
    std::string getSoundFilePath(const std::string& key, const T* row) {
        if (!row) row = Table::find(key);
        if (!row) return std::string();
        std::vector<std::string> files;
        split(row->files, ":", files);
        return files[chooseFileIndex(key, modeFromName(row->playMode), static_cast<int>(files.size()))];
    }

  private:
    void preloadRow(const std::string& key, const T* row) {
        if (findConParam(key)) return;
        std::vector<std::string> files;
        split(row->files, ":", files);
        registerFiles(key, files);
    }
};
