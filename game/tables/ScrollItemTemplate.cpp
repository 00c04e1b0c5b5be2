/*
 * Builds the rows of the item lists shown in the game's rooms. Each family of rows is described by
 * one chained statement: the Family constructor makes the rows with shared values, the chained
 * calls change ranges of them, and the destructor appends them to the result at the end of the
 * statement. Later calls overwrite earlier ones, so their order matters where they touch the same
 * field. InitData() then copies the finished rows into the keyed table, but only when a build is
 * due.
 */
#include "game/tables/ScrollItemTemplate.h"

#include <cassert>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// Starts in neither of the exempt folders, so rows store it as
// "game/03_minigame/common/ui/cancel.png".
const char* const kCancel = "common/ui/cancel.png";

// Picture paths in the family list are relative to the mini-game folder unless they already
// start in the skeleton or base folder; rows store full paths.
std::string fullPath(const std::string& path) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. An empty
    // path stays empty instead of turning into the bare folder name.
    if (path.empty() || path.rfind("game/skeleton/", 0) == 0 || path.rfind("base/", 0) == 0) {
        return path;
    }
    return "game/03_minigame/" + path;
}

// Expands the one "{N}" of a pattern for the step-th row of a range (step 0 is the first):
// the digits give the first number and the width, so "{001}" -> 001, 002, ... and "{2}" -> 2, 3, ...
std::string numbered(const std::string& pattern, int step) {
    const size_t open = pattern.find('{');
    // A pattern without a brace comes back unchanged for each step, which lets one file serve a
    // whole range, as "p005/icon/diy.png" does for rows 003 to 008.
    if (open == std::string::npos) return pattern;
    const size_t close = pattern.find('}', open);
    assert(close != std::string::npos && "a numbered picture pattern needs a closing brace");
    const std::string digits = pattern.substr(open + 1, close - open - 1);
    char number[16];
    // The digit count is the minimum width: "{001}" at step 11 gives "012", "{2}" at step 5 gives
    // "7". stoi reads base 10, so leading zeros do not change the value.
    std::snprintf(number, sizeof number, "%0*d", static_cast<int>(digits.size()), std::stoi(digits) + step);
    return pattern.substr(0, open) + number + pattern.substr(close + 1);
}

// The rows of one family, made with the values every row shares and then changed range by
// range, in the words of the family list. Row numbers are the key numbers (001 = 1).
class Family {
  public:
    // Makes the rows for both ends inclusive, so 1 and 16 give sixteen keys ending in 001 to 016.
    // Pictures, drag-out type and scale-to are not set here and have to come from the chain.
    Family(std::vector<ScrollItemTemplate>& out, const char* prefix, int first, int last)
        : _out(out), _first(first), _last(last) {
        for (int n = first; n <= last; ++n) {
            ScrollItemTemplate row;
            char number[8];
            std::snprintf(number, sizeof number, "%03d", n);
            row.key = std::string(prefix) + number;
            row.itemBgScale = 1.0f;
            row.itemSpacing = -8.0f;
            row.itemIconScale = 1.0f;
            row.markFlag = false;
            row.cancelItem = false;
            row.itemMoveAble = true;
            row.itemRotateTo = 0.0f;
            // The shared drag-out offset; it stays unless offset0() or menu() clears it.
            row.offsetWhenDragOut = engine::Vec2(-10.0f, 10.0f);
            _rows.push_back(row);
        }
    }
    // This is what delivers the rows. Each family is a temporary that dies at the end of its
    // statement, after the last chained call. A named Family would append only when its scope
    // ends, and a copied one would append its rows a second time.
    ~Family() { _out.insert(_out.end(), _rows.begin(), _rows.end()); }

    // Pictures: one pattern for every row of the range ("{N}" counts up), or one name per row.
    Family& icon(const char* pattern) { return icon(_first, _last, pattern); }
    // Goes through the range form with a single row, so the step is 0 and a "{N}" would expand to
    // its first number.
    Family& icon(int n, const char* path) { return icon(n, n, path); }
    Family& icon(int from, int to, const char* pattern) {
        // The step counts from the start of the range, not of the family: for rows 2 to 16 "{001}"
        // gives row 2 picture 001 and row 16 picture 015. This is how lists with a cancel cell
        // keep pictures numbered from 001.
        for (int n = from; n <= to; ++n) at(n).itemIconFile = fullPath(numbered(pattern, n - from));
        return *this;
    }
    // Names are taken literally, with no "{N}" expansion. The folder is simply put in front, so it
    // may also end in the first part of a file name, as the pendant colours do.
    Family& icons(const char* folder, std::initializer_list<const char*> names) {
        assert(static_cast<int>(names.size()) == _last - _first + 1 && "one icon name per row");
        int n = _first;
        for (const char* name : names) at(n++).itemIconFile = fullPath(std::string(folder) + name);
        return *this;
    }
    Family& item(const char* pattern) { return item(_first, _last, pattern); }
    Family& item(int n, const char* path) { return item(n, n, path); }
    Family& item(int from, int to, const char* pattern) {
        // Follows the same counting as icon(), so equal ranges and patterns keep a row's icon and
        // its object on the same number.
        for (int n = from; n <= to; ++n) at(n).itemFilePath = fullPath(numbered(pattern, n - from));
        return *this;
    }
    Family& items(const char* folder, std::initializer_list<const char*> names) {
        assert(static_cast<int>(names.size()) == _last - _first + 1 && "one item name per row");
        int n = _first;
        for (const char* name : names) at(n++).itemFilePath = fullPath(std::string(folder) + name);
        return *this;
    }
    // Copies the icon paths as they are at this moment, so it must come after the icon calls. The
    // paths are already full and are not expanded again.
    Family& itemSameAsIcon() {
        for (auto& row : _rows) row.itemFilePath = row.itemIconFile;
        return *this;
    }

    Family& type(int t) { return type(_first, _last, t); }
    // Both ends are inclusive; a single row is written with the same number twice, as in type(1,
    // 1, 2).
    Family& type(int from, int to, int t) {
        for (int n = from; n <= to; ++n) at(n).dragOutType = t;
        return *this;
    }
    Family& scaleTo(float s) { return scaleTo(_first, _last, s); }
    Family& scaleTo(int from, int to, float s) {
        for (int n = from; n <= to; ++n) at(n).itemScaleTo = s;
        return *this;
    }

    // Row 001 is the list's cancel cell; nothing can be dragged out of it unless told otherwise.
    Family& cancelCell(bool staysMoveAble = false) {
        // Needs a family that starts at 001, since at() checks the number. It leaves pictures,
        // type, scale and offset alone; the chain sets those separately where the cancel cell
        // differs.
        at(1).cancelItem = true;
        at(1).itemMoveAble = staysMoveAble;
        return *this;
    }
    // A menu column of a two-level panel: no object to drag.
    Family& menu() {
        // Resets only the dragging fields. Icon, icon scale and spacing survive, so those calls
        // may stand before or after it, while item(), type() or scaleTo() placed after it would
        // give the cells an object again.
        for (auto& row : _rows) {
            row.itemFilePath.clear();
            row.dragOutType = 0;
            row.itemScaleTo = 0.0f;
            row.itemMoveAble = false;
            row.offsetWhenDragOut = engine::Vec2(0.0f, 0.0f);
        }
        return *this;
    }
    Family& offset0() { return offset0(_first, _last); }
    Family& offset0(int from, int to) {
        for (int n = from; n <= to; ++n) at(n).offsetWhenDragOut = engine::Vec2(0.0f, 0.0f);
        return *this;
    }
    Family& notMoveAble() { return notMoveAble(_first, _last); }
    Family& notMoveAble(int from, int to) {
        for (int n = from; n <= to; ++n) at(n).itemMoveAble = false;
        return *this;
    }
    Family& flag() { return flag(_first, _last); }
    Family& flag(int from, int to) {
        // Flags are only ever switched on, so several flag calls on one family add up.
        for (int n = from; n <= to; ++n) at(n).markFlag = true;
        return *this;
    }
    // Takes row numbers, not positions: flagIn({1, 16}) marks the rows ending in 001 and 016 and
    // leaves those between untouched.
    Family& flagIn(std::initializer_list<int> numbers) {
        for (int n : numbers) at(n).markFlag = true;
        return *this;
    }
    Family& iconScale(float s) { return iconScale(_first, _last, s); }
    Family& iconScale(int from, int to, float s) {
        for (int n = from; n <= to; ++n) at(n).itemIconScale = s;
        return *this;
    }
    Family& rotateTo(float degrees) {
        for (auto& row : _rows) row.itemRotateTo = degrees;
        return *this;
    }
    Family& spacing(float s) {
        for (auto& row : _rows) row.itemSpacing = s;
        return *this;
    }

  private:
    // Turns a key number into an index. In a family that starts at 002, number 2 is index 0 and
    // number 6 is index 4; number 1 would fail the check.
    ScrollItemTemplate& at(int n) {
        assert(n >= _first && n <= _last && "row number outside its family");
        return _rows[static_cast<size_t>(n - _first)];
    }

    // Refers to the caller's list, which must outlive this object because the destructor writes to
    // it.
    std::vector<ScrollItemTemplate>& _out;
    std::vector<ScrollItemTemplate> _rows;
    int _first;
    int _last;
};

std::vector<ScrollItemTemplate> itemRows() {
    std::vector<ScrollItemTemplate> r;
    // Equals the number of rows the families below produce, so appending does not reallocate.
    // Extra rows would still fit, as the vector grows when needed.
    r.reserve(580);
    using F = Family;

    // Dress-up room. Row 001 of the glove, cape and crown lists is their cancel cell; only that
    // cell has a zero drag-out offset there, the others keep the shared one (unlike the accessories).
    F(r, "P001_acc_", 1, 16)
        .icon(1, kCancel)
        .icon(2, 16, "p001/ui/icon/acc/{001}.png")
        .item(1, kCancel)
        .item(2, 16, "p001/clothes/acc/cloth{001}_acc.png")
        .type(1, 1, 2)
        .type(2, 16, 0)
        .scaleTo(1, 1, 1.0f)
        .scaleTo(2, 16, 0.5f)
        .cancelCell()
        .offset0()
        .flagIn({1, 16});
    // Only the cancel cell gets an object picture. Rows 002 to 007 are given none here, and the
    // same holds for the glove rows; the dress and hair families set no object at all.
    F(r, "P001_cappa_", 1, 7)
        .icon(1, kCancel)
        .icon(2, 7, "p001/ui/icon/cappa/{001}.png")
        .item(1, kCancel)
        .type(1, 1, 2)
        .type(2, 7, 0)
        .scaleTo(1, 1, 1.0f)
        .scaleTo(2, 7, 2.0f)
        .cancelCell()
        .offset0(1, 1)
        .flagIn({1, 7});
    // Row 002 gets cloth001_crown.png, the same file CrownTemplate puts in the first slot of
    // "P001_crown_002"; both tables count pictures one behind the cell.
    F(r, "P001_crown_", 1, 13)
        .icon(1, kCancel)
        .icon(2, 13, "p001/ui/icon/crown/{001}.png")
        .item(1, kCancel)
        .item(2, 13, "p001/clothes/crown/cloth{001}_crown.png")
        .type(1, 1, 2)
        .type(2, 13, 0)
        .scaleTo(1, 1, 1.0f)
        .scaleTo(2, 13, 0.5f)
        .cancelCell()
        .offset0(1, 1)
        .flagIn({1, 13});
    // No cancel cell here, so row and picture numbers are equal: row 001 shows picture 001.
    F(r, "P001_dress_", 1, 11).icon("p001/ui/icon/dress/{001}.png").type(0).scaleTo(2.0f).flagIn({11});
    F(r, "P001_glove_", 1, 7)
        .icon(1, kCancel)
        .icon(2, 7, "p001/ui/icon/glove/{001}.png")
        .item(1, kCancel)
        .type(1, 1, 2)
        .type(2, 7, 0)
        .scaleTo(1, 1, 1.0f)
        .scaleTo(2, 7, 2.0f)
        .cancelCell()
        .offset0(1, 1)
        .flagIn({1, 7});
    F(r, "P001_hair_", 1, 10).icon("p001/ui/icon/hair/{001}.png").type(0).scaleTo(2.0f).flagIn({10});
    // The icon order must follow the keys of ScrollDoubleTemplate: the third icon is the crown
    // because "P001_left_003" opens the crown list. This is the one family that replaces the
    // shared spacing of -8.
    F(r, "P001_left_", 1, 6)
        .icons("p001/ui/",
               {"b_acc.png", "b_cappa.png", "b_crown.png", "b_dress.png", "b_glove.png", "b_hair.png"})
        .menu()
        .spacing(8.0f);

    // Pendant room. Colour family k (k = 0 for "P002_color_") shows picture k + 1 in three
    // shades and drops the skeletons 3k + 1 ... 3k + 3.
    F(r, "P002_circle_", 1, 8)
        .icon("p002/ui/circle/{001}.png")
        .items("game/skeleton/p002/drop/", {"001", "004", "007", "010", "013", "016", "019", "022"})
        .type(1)
        .scaleTo(1.0f);
    // For k = 2 the prefix is "P002_color2_", the icons are 003_a, 003_b and 003_c, and the
    // skeletons are 007, 008 and 009. The circle rows above list every third skeleton, the first
    // of each colour family, by name because "{N}" can only count up by one.
    for (int k = 0; k <= 7; ++k) {
        char prefix[24], picture[40], skeleton[40];
        if (k == 0) {
            std::snprintf(prefix, sizeof prefix, "P002_color_");
        } else {
            std::snprintf(prefix, sizeof prefix, "P002_color%d_", k);
        }
        std::snprintf(picture, sizeof picture, "p002/ui/color/%03d", k + 1);
        // The braces printed around the number are meant for numbered(), which counts on from
        // there for the three rows. The buffers need to last only for the statement below, since
        // the rows store their own strings.
        std::snprintf(skeleton, sizeof skeleton, "game/skeleton/p002/drop/{%03d}", 3 * k + 1);
        F(r, prefix, 1, 3)
            .icons(picture, {"_a.png", "_b.png", "_c.png"})
            .item(skeleton)
            .type(1)
            .scaleTo(1.0f);
    }
    // The cancel cell is given no object picture, and it keeps the shared drag-out offset, unlike
    // the one of the accessories.
    F(r, "P002_deco_", 1, 13)
        .icon(1, kCancel)
        .icon(2, 13, "p002/ui/deco/{001}.png")
        .item(2, 13, "p002/deco/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    // Skeleton paths carry no file extension, and their "game/skeleton/" start keeps fullPath()
    // from adding the mini-game folder.
    F(r, "P002_drop_", 1, 26)
        .icon("p002/ui/drop/{001}.png")
        .item("game/skeleton/p002/pendant/{001}")
        .type(1)
        .scaleTo(1.0f);

    // Snow-friend room.
    F(r, "P003_cloth_", 1, 9)
        .icon(1, kCancel)
        .icon(2, 9, "p003/icon/cloth/{001}.png")
        .item(2, 9, "p003/cloth/cloth{001}_cloth.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    // The first skeleton has no number, so row 002 is set by itself. The range after it starts at
    // 2: row 003 gets "eyes2" and row 008 gets "eyes7". The mouth family is built the same way.
    F(r, "P003_eyes_", 1, 8)
        .icon(1, kCancel)
        .icon(2, 8, "p003/icon/face/eye/{001}.png")
        .item(2, "game/skeleton/p003/eyes/eyes")
        .item(3, 8, "game/skeleton/p003/eyes/eyes{2}")
        .type(1, 1, 0)
        .type(2, 8, 1)
        .scaleTo(1.0f)
        .cancelCell();
    // Rows 002 to 006 name the same files as those rows of "P003_hand_", so a number stands for
    // the same hand picture in both families. With no row 001, cancelCell() cannot be used here.
    F(r, "P003_handL_", 2, 6)  // numbered from 002: there is no row 001
        .icon("p003/icon/hand/{001}.png")
        .item("p003/handzuo/cloth{001}_handzuo.png")
        .type(0)
        .scaleTo(1.0f);
    F(r, "P003_hand_", 1, 6)
        .icon(1, kCancel)
        .icon(2, 6, "p003/icon/hand/{001}.png")
        .item(2, 6, "p003/handzuo/cloth{001}_handzuo.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    F(r, "P003_hat_", 1, 7)
        .icon(1, kCancel)
        .icon(2, 7, "p003/icon/hat/{001}.png")
        .item(2, 7, "p003/hat/cloth{001}_hat.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    // The eight icons follow the "P003_left_" keys of ScrollDoubleTemplate, from eyes to wand;
    // reordering one side alone would put an icon on the wrong list.
    F(r, "P003_left_", 1, 8)
        .icons("p003/icon/", {"eye.png", "nose.png", "mouth.png", "hand.png", "coat.png", "hat.png",
                              "scarf.png", "wand.png"})
        .menu();
    F(r, "P003_mouth_", 1, 8)
        .icon(1, kCancel)
        .icon(2, 8, "p003/icon/face/mouth/{001}.png")
        .item(2, "game/skeleton/p003/mouth/mouth")
        .item(3, 8, "game/skeleton/p003/mouth/mouth{2}")
        .type(1, 1, 0)
        .type(2, 8, 1)
        .scaleTo(1.0f)
        .cancelCell();
    F(r, "P003_nose_", 1, 8)
        .icon(1, kCancel)
        .icon(2, 8, "p003/icon/face/nose/{001}.png")
        .item(2, 8, "p003/nose/cloth{001}_nose.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    // The pictures begin at 002, so row 001 shows 002.png and row 007 shows 008.png.
    // "P005_people_" repeats these values under its own keys.
    F(r, "P003_people_", 1, 7).icon("p005/icon/character/{002}.png").itemSameAsIcon().type(0).scaleTo(0.6f);
    F(r, "P003_scarf_", 1, 6)
        .icon(1, kCancel)
        .icon(2, 6, "p003/icon/scarf/{001}.png")
        .item(2, 6, "p003/scarf/cloth{001}_scarf.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell();
    // The cancel cell keeps scale 1 while the wands are reduced to 0.7.
    F(r, "P003_wand_", 1, 6)
        .icon(1, kCancel)
        .icon(2, 6, "p003/icon/wand/{001}.png")
        .item(2, 6, "p003/wand/{001}.png")
        .type(0)
        .scaleTo(1, 1, 1.0f)
        .scaleTo(2, 6, 0.7f)
        .cancelCell();

    // Decoration room.
    F(r, "P004_deco_", 1, 12)
        .icon(1, kCancel)
        .icon(2, 12, "p004/icon/deco/{001}.png")
        .item(1, kCancel)
        .item(2, 12, "p004/deco/{001}.png")
        .type(2)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();
    // Sets no object picture, and none of the four rows can be dragged.
    F(r, "P004_particle_", 1, 4).icon("p004/{001}.png").type(0).scaleTo(2.0f).notMoveAble().flagIn({4});

    // Party room. Rows 002 ... 008 of the saved-craft columns are placeholders the room replaces
    // by the player's crafts; their row 001 shows the cancel picture but is no cancel cell.
    F(r, "P005_bottle_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/bottle/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/bottle/001.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(1, 1)
        .iconScale(0.8f);
    // Row 002 has its own icon and rows 003 to 008 share one, while rows 002 to 008 share a single
    // object picture. Row 001 is made immovable by notMoveAble() because cancelCell() would also
    // set the cancel flag.
    F(r, "P005_catcher_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/dreamcatcher/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/dreamcatcher/001.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(1, 1);
    F(r, "P005_color_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/tuse/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/tuse/001.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(1, 1);
    F(r, "P005_floor_", 1, 5)
        .icon("p005/icon/floor/{001}.png")
        .item("p005/floor/{001}.png")
        .type(0)
        .scaleTo(0.3f);
    F(r, "P005_garland_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/garland/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/garland/001.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(1, 1);
    // The file numbers do not rise with the rows (row 001 uses 03.png, row 005 uses 010.png), so
    // the names are listed one by one in menu order.
    F(r, "P005_left_", 1, 10)
        .icons("p005/icon/ui01/", {"03.png", "02.png", "01.png", "07.png", "010.png", "06.png", "09.png",
                                   "05.png", "04.png", "08.png"})
        .menu();
    F(r, "P005_people_", 1, 7).icon("p005/icon/character/{002}.png").itemSameAsIcon().type(0).scaleTo(0.6f);
    // The scale-to of 0.65 is also the one ScrollDoubleTemplate gives saved snowmen dragged out of
    // this list.
    F(r, "P005_snowman_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/snowman/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/snowman/001.png")
        .type(0)
        .scaleTo(0.65f)
        .notMoveAble(1, 1);
    F(r, "P005_sugar_", 1, 8)
        .icon(1, kCancel)
        .icon(2, "p005/icon/cakepop/001.png")
        .icon(3, 8, "p005/icon/diy.png")
        .item(1, "base/none.png")
        .item(2, 8, "p005/cakepop/001.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(1, 1);
    F(r, "P005_table_", 1, 9)
        .icon("p005/icon/table/{001}.png")
        .item("p005/table/{001}.png")
        .type(0)
        .scaleTo(1.0f);
    F(r, "P005_wallpaper_", 1, 5)
        .icon("p005/icon/wallpaper/{001}.png")
        .item("p005/wallpaper/{001}.png")
        .type(0)
        .scaleTo(0.3f);

    // Flower room.
    F(r, "P006_deco_", 1, 12)
        .icon(1, kCancel)
        .icon(2, 12, "p006/icon/deco/{001}.png")
        .item(2, 12, "p006/deco/{001}.png")
        .type(2)
        .scaleTo(1, 1, 0.5f)
        .scaleTo(2, 12, 1.0f)
        .cancelCell();
    // Two digits in the braces give two-digit names, "flower01" to "flower08".
    F(r, "P006_flower_", 1, 8)
        .icon("p006/icon/flower/{001}.png")
        .item("game/skeleton/p006/flower{01}")
        .type(1)
        .scaleTo(1.0f);

    // Make-up room. Its cancel cells name the "default" picture, which the list never shows.
    F(r, "P007_carmera_", 1, 6)
        .icon("p007/icon/frame/{001}.png")
        .itemSameAsIcon()
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    // Text after the brace is kept, so row 001 has 001_a.png as its icon and 001_b.png as its
    // object.
    F(r, "P007_cheek_", 1, 6)
        .icon("p007/icon/cheek/{001}_a.png")
        .item("p007/icon/cheek/{001}_b.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    F(r, "P007_eyebrow_", 1, 7)
        .icon(1, "p007/icon/default.png")
        .icon(2, 7, "p007/icon/eyebrow/{001}_a.png")
        .item(1, "p007/icon/default.png")
        .item(2, 7, "p007/icon/eyebrow/{001}_b.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();
    F(r, "P007_eyeshadow_", 1, 8)
        .icon("p007/icon/eyeshadow/{001}_a.png")
        .item("p007/icon/eyeshadow/{001}_b.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    F(r, "P007_left_", 1, 5)
        .icons("p007/icon/", {"eyebrow.png", "eyeshadow.png", "cheek.png", "rouge.png", "paster.png"})
        .menu();
    F(r, "P007_mouth_", 1, 9)
        .icon(1, "p007/icon/default.png")
        .icon(2, 9, "p007/icon/mouth/{001}.png")
        .item(1, "p007/icon/default.png")
        .item(2, 9, "p007/icon/mouth/{001}_b.png")
        .type(0)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();
    // Row 001 takes the cancel picture as its object too, since itemSameAsIcon() copies the whole
    // family.
    F(r, "P007_paster_", 1, 15)
        .icon(1, kCancel)
        .icon(2, 15, "p007/icon/paster/{001}.png")
        .itemSameAsIcon()
        .type(2)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();

    // Nail room.
    F(r, "P008_bracelet_", 1, 11)
        .icon(1, kCancel)
        .icon(2, 11, "p008/icon/bracelet/{001}.png")
        .item(2, 11, "p008/bracelet/{001}.png")
        .type(0)
        .scaleTo(1, 1, 0.0f)
        .scaleTo(2, 11, 0.5f)
        .cancelCell();
    // Each row is given a turn of 17 degrees, while only rows 010 to 016 are flagged.
    F(r, "P008_color_", 1, 16)
        .icon("p008/icon/nailcolor/{001}.png")
        .item("p008/nailcolorbrush/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .rotateTo(17.0f)
        .flag(10, 16);
    F(r, "P008_decor_", 1, 16)
        .icon(1, kCancel)
        .icon(2, 16, "p008/icon/deco/{001}.png")
        .item(2, 16, "p008/deco/{001}.png")
        .type(2)
        .scaleTo(1.0f)
        .cancelCell();
    F(r, "P008_left_", 1, 3).icon("p008/icon/{001}.png").menu();
    F(r, "P008_patter_", 1, 14)
        .icon(1, kCancel)
        .icon(2, 14, "p008/icon/pattern/{001}.png")
        .item(2, 14, "p008/pattern/{001}.png")
        .type(0)
        .scaleTo(1, 1, 0.5f)
        .scaleTo(2, 14, 0.8f)
        .cancelCell();
    // These cells keep an object picture and a scale although dragging is switched off for the
    // whole family.
    F(r, "P008_style_", 1, 6)
        .icon("p008/icon/style/{001}.png")
        .item("p008/style/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble()
        .flagIn({6});

    // Invitation-card room: "inside" and "cover" pages.
    F(r, "P010_basic_", 1, 6)
        .icon("p010/inside/icon/basic/{001}.png")
        .item("p010/inside/basic/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    F(r, "P010_bigdeco_", 1, 11)
        .icon(1, kCancel)
        .icon(2, 11, "p010/cover/icon/bigdeco/{001}.png")
        .item(1, kCancel)
        .item(2, 11, "p010/cover/bigdeco/{001}.png")
        .type(2)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();
    F(r, "P010_coverlacework_", 1, 3)
        .icon("p010/cover/icon/lacework/{001}.png")
        .item("p010/cover/lacework/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    F(r, "P010_lacework_", 1, 8)
        .icon("p010/inside/icon/lacework/{001}.png")
        .item("p010/inside/lacework/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    // The digit in the prefix keeps the cover page's menu apart from the inside page's
    // "P010_left_" rows; both start at 001.
    F(r, "P010_left2_", 1, 3).icons("p010/cover/icon/", {"lacework.png", "bigdeco.png", "shoot.png"}).menu();
    // The larger scale applies to the fourth icon only, the signature, and holds because menu()
    // does not touch icon scales.
    F(r, "P010_left_", 1, 5)
        .icons("p010/inside/icon/",
               {"basic.png", "lacework.png", "postmark.png", "Signature.png", "littledeco.png"})
        .menu()
        .iconScale(4, 4, 1.1f);
    F(r, "P010_littledeco_", 1, 13)
        .icon(1, kCancel)
        .icon(2, 13, "p010/inside/icon/littledeco/{001}.png")
        .item(1, kCancel)
        .item(2, 13, "p010/inside/littledeco/{001}.png")
        .type(2)
        .scaleTo(1.0f)
        .cancelCell()
        .offset0()
        .flag();
    F(r, "P010_postmark_", 1, 6)
        .icon("p010/inside/icon/postmark/{001}.png")
        .item("p010/inside/postmark/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .offset0()
        .flag();
    // Only the third row is fixed in place; the first two can still be dragged.
    F(r, "P010_shoot_", 1, 3)
        .icon("p010/cover/icon/shoot/{001}.png")
        .item("p010/cover/shoot/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .notMoveAble(3, 3)
        .offset0()
        .flag();

    // Gift-box room. The "nomal" folder of the plain drawings is spelt so in the package.
    F(r, "P011_box_", 1, 6)
        .icon("p011/icon/box/{001}.png")
        .item("game/skeleton/p011/box")
        .type(1)
        .scaleTo(1.0f);
    // Each range starts counting afresh, so row 006 is plain drawing 006 and row 007 is gradual
    // drawing 001.
    F(r, "P011_draw_", 1, 12)
        .icon(1, 6, "p011/icon/normal/{001}.png")
        .icon(7, 12, "p011/icon/gradual/{001}.png")
        .item(1, 6, "p011/nomal/{001}.png")
        .item(7, 12, "p011/gradual/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .rotateTo(-15.0f);

    // Cake-pop room. Its decoration cancel cell keeps the move-able flag.
    F(r, "P012_ball_", 1, 14)
        .icon("p012/icon/ball/{001}.png")
        .item("p012/ball/{001}.png")
        .type(0)
        .scaleTo(1.0f)
        .flag(12, 14);
    // The cancel cell has its own scale of 0.5 and, as in the pendant list, no object picture.
    F(r, "P012_decor_", 1, 13)
        .icon(1, kCancel)
        .icon(2, 13, "p012/icon/deco/{001}.png")
        .item(2, 13, "p012/deco/{001}.png")
        .type(2)
        .scaleTo(1, 1, 0.5f)
        .scaleTo(2, 13, 1.0f)
        .cancelCell(true)
        .flagIn({13});
    F(r, "P012_left_", 1, 3).icon("p012/icon/ui01/{001}.png").menu();
    F(r, "P012_stick_", 1, 7)
        .icon("p012/icon/stick/{001}.png")
        .item("p012/stick/{001}.png")
        .type(0)
        .scaleTo(1.0f);
    // Unlike the balls and sticks of this room, these objects are scaled to half size.
    F(r, "P012_under_", 1, 6)
        .icon("p012/icon/under/{001}.png")
        .item("p012/under/{001}.png")
        .type(0)
        .scaleTo(0.5f)
        .flagIn({6});

    return r;
}

}  // namespace

void ScrollItemTemplate::InitData() {
    using Table = ConfigDataTemplate<ScrollItemTemplate>;
    // The check stands before itemRows(), so an ordinary lookup does not make the 580 rows.
    if (!Table::beginBuild()) return;
    // The temporary list lasts until the loop ends, and add() copies each row, so nothing in the
    // table points into it.
    for (const ScrollItemTemplate& row : itemRows()) Table::add(row);
}
