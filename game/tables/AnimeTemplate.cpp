/*
 * Turns a fixed list of two-language rows into the keyed table of intro exchanges for the current
 * language. Cells that depend on the language hold a pair of values, and InitData picks one side
 * of every pair while it copies a row, so the finished records carry no trace of the other
 * language. A change of language therefore reaches the table only through another InitData, and
 * records copied earlier keep their old lines.
 */
#include "game/tables/AnimeTemplate.h"

namespace {

// A cell that differs between the Chinese variant and the other one.
template <typename V>
struct Both {
    // The Chinese value comes first in every pair: {2.0f, 3.0f} is 2 seconds for Chinese and 3
    // seconds otherwise.
    V chinese;
    V other;
    // Left implicit on purpose of the rows: a one-value cell such as {"talk"} or {3.0f} would not
    // compile with an explicit constructor. There is no default constructor either, so a row that
    // leaves out a pair is a compile error instead of an empty line.
    Both(V both) : chinese(both), other(both) {}  // one value for both variants
    Both(V zh, V en) : chinese(zh), other(en) {}
    V pick(bool isChinese) const { return isChinese ? chinese : other; }
};

// Filled by position, so the order of the fields is the order of the columns in kRows; moving or
// inserting a field means changing every row. The two texts stand last, away from their sound
// keys. Row "P002:1" reads: guest model 5 speaks first for 3 seconds, then the heroine answers for
// 2 seconds in Chinese or 3 in the other variant.
struct Row {
    const char* key;
    // The heroine's columns come before the guest's whatever this says; only the flag gives the
    // speaking order. In "P003:2" it is true and she has recording 003 before the guest's 004,
    // while in "P003:1" it is false and the guest has 001 before her 002.
    bool princessFirst;
    // May name a recording of another room: "P004:2" and "P006:3" both reuse "P002:006". The key
    // is the same for both languages, so the choice of the spoken language is not made here.
    const char* princessSoundKey;
    const char* princessAnimation;
    // The label can differ by language even though the animation does not: "P002:2" uses "talk_02"
    // for Chinese and "talk" otherwise.
    Both<const char*> princessLabel;
    // Set per row and not per recording: "P002:006" lasts 2.2, 2.0 or 1.7 seconds in Chinese,
    // depending on the row that plays it. A new recording therefore means checking each row that
    // names it.
    Both<float> princessSeconds;
    // Runs from 2 to 6 in these rows and is the same for both languages.
    int guestModel;
    const char* guestSoundKey;
    const char* guestAnimation;
    Both<const char*> guestLabel;
    Both<float> guestSeconds;
    // The two variants can disagree on whether there is a further model at all: "P010:1" gives 0,
    // so none, for Chinese but 7 for the other. The "P005" rows hold a single number and name a
    // model in both.
    Both<int> healthModelIndex;
    // Must not be null, like the other text cells, because InitData assigns it to a std::string.
    Both<const char*> princessText;
    Both<const char*> guestText;
};

// Lines the heroine says in more than one room; the rows share the recording as well.
const Both<const char*> kShowHowToMakeOne{"我来教你怎么做吧！", "Let me show you how to make one!"};
// Spoken in "P007:2" and "P008:1", both with recording "P007:004"; a change of wording here alters
// both rooms.
const Both<const char*> kThankYou{"谢谢你！", "Thank you!"};

// "anildle3" (a lower-case l) is the animation's name in the heroine's skeleton.
const Row kRows[] = {
    {"P002:1", false, "P002:002", "aniCoversmile", {"talk"}, {2.0f, 3.0f}, 5, "P002:001", "aniIdle02",
     {"talk", "talk_02"}, {3.0f}, {-1},
     {"那今晚一定会做个甜甜的梦！", "Then tonight's dream will be sweet!"},
     {"捕梦网能把噩梦挡在外面。", "A dream catcher keeps bad dreams away."}},
    {"P002:2", false, "P002:004", "aniCure", {"talk_02", "talk"}, {2.7f, 3.5f}, 2, "P002:003", "aniNod",
     {"talk", "talk_02"}, {4.3f, 4.0f}, {-1},
     {"太奇妙了！我也想要一个。", "How wonderful! I want one too."},
     {"美梦会穿过捕梦网，飘到睡觉的人身边。", "Good dreams slip through the dream catcher to the sleeper."}},
    {"P002:3", false, "P002:006", "aniLookdown2", {"talk"}, {2.2f, 2.5f}, 4, "P002:005", "aniSmile",
     {"talk"}, {2.7f, 2.0f}, {-1},
     kShowHowToMakeOne,
     {"好漂亮的捕梦网呀！", "What a lovely dream catcher!"}},
    {"P003:1", false, "P003:002", "aniWow", {"talk"}, {1.0f, 1.8f}, 6, "P003:001", "aniShoke",
     {"talk"}, {1.7f, 1.0f}, {-1},
     {"我们来堆雪人吧！", "Let's build a snowman!"},
     {"快看，下雪啦！", "Look, it's snowing!"}},
    {"P003:2", true, "P003:003", "aniLookup", {"talk"}, {4.0f}, 5, "P003:004", "aniNod",
     {"talk"}, {2.5f, 1.8f}, {-1},
     {"好多雪呀！你想堆雪人吗？", "So much snow! Do you want to build a snowman?"},
     {"想！我最喜欢雪人了！", "Yes! I love snowmen!"}},
    {"P003:3", true, "P003:005", "aniNod", {"talk"}, {3.0f, 2.0f}, 3, "P003:006", "aniSalute",
     {"talk"}, {1.5f, 2.0f}, {-1},
     {"你的雪人真棒！", "Your snowman is great!"},
     {"谢谢你，奈尔薇！你也来堆一个吧！", "Thanks, Nelvi! Now you make one too!"}},
    {"P004:1", false, "P004:002", "aniWave", {"talk"}, {1.0f, 1.8f}, 4, "P004:001", "aniSmile",
     {"talk"}, {1.5f, 1.3f}, {-1},
     {"我可以教你做一个！", "I can show you how to make one!"},
     {"这个沙画瓶真好看！", "What a pretty sand art bottle!"}},
    {"P004:2", false, "P002:006", "aniLookup", {"talk"}, {2.0f, 2.5f}, 5, "P004:003", "aniShoke",
     {"talk"}, {2.7f, 2.0f}, {-1},
     kShowHowToMakeOne,
     {"沙画瓶是怎么做的呀？", "How do you make a sand art bottle?"}},
    {"P004:3", false, "P004:006", "aniCoversmile", {"talk"}, {2.5f, 2.3f}, 2, "P004:005", "aniSmile",
     {"talk"}, {3.0f, 4.0f}, {-1},
     {"这是一个魔法沙画瓶哦！", "It's a magic sand art bottle!"},
     {"瓶子里的小人活过来了！", "The little figure in the bottle came to life!"}},
    {"P005:1", true, "P005:001", "aniShoke", {"talk"}, {2.3f, 2.0f}, 4, "P005:002", "aniNod",
     {"talk"}, {3.0f, 1.7f}, {7},
     {"你想怎么布置舞厅呢？", "How would you like to decorate the ballroom?"},
     {"我要挂上我做的捕梦网。", "I'll hang up the dream catcher I made."}},
    {"P005:2", false, "P005:004", "aniSmile", {"talk"}, {1.5f, 1.0f}, 6, "P005:003", "aniShoke",
     {"talk"}, {2.0f, 1.5f}, {1},
     {"当然可以！", "Of course you may!"},
     {"我可以把我的雪人放在这里吗？", "May I put my snowman here?"}},
    {"P005:3", false, "P005:006", "aniWave", {"talk"}, {3.5f, 3.0f}, 2, "P005:005", "aniHappy",
     {"talk", "talk_02"}, {3.0f, 2.5f}, {8},
     {"我们再装饰一下吧。", "Let's decorate it a little more."},
     {"奈尔薇，舞厅真漂亮！", "Nelvi, the ballroom looks beautiful!"}},
    {"P006:1", false, "P006:002", "aniWow", {"talk"}, {2.5f, 1.8f}, 5, "P006:001", "aniNod",
     {"talk"}, {2.0f, 3.0f}, {-1},
     {"是我自己做的哦。", "I made them myself."},
     {"这些花环真可爱！", "What lovely garlands!"}},
    {"P006:2", true, "P006:003", "aniHappy", {"talk"}, {2.7f, 2.1f}, 3, "P006:004", "aniSmile",
     {"talk"}, {2.5f, 2.0f}, {-1},
     {"我给你做一个花环吧！", "I'll make a garland for you!"},
     {"哇，太让人期待了！", "Oh, how exciting!"}},
    {"P006:3", false, "P002:006", "aniCoversmile", {"talk"}, {1.7f, 2.5f}, 4, "P006:005", "aniSalute",
     {"talk"}, {2.3f, 3.0f}, {-1},
     kShowHowToMakeOne,
     {"我也想做一个这样的花环。", "I want to make a garland like this one."}},
    {"P007:1", false, "P007:002", "aniCure", {"talk"}, {2.7f, 2.5f}, 6, "P007:001", "aniWave",
     {"talk", "talk_02"}, {4.0f, 2.5f}, {0, -1},
     {"好呀，现在就开始吧！", "Okay, let's start now!"},
     {"奈尔薇，我来给你化妆吧！", "Nelvi, let me do your make-up!"}},
    {"P007:2", false, "P007:004", "aniHappy", {"talk"}, {1.5f, 2.0f}, 3, "P007:003", "aniNod",
     {"talk", "talk_02"}, {3.0f}, {0, -1},
     kThankYou,
     {"奈尔薇，化上新妆你一定美极了！", "Nelvi, new make-up will make you look stunning!"}},
    {"P007:3", true, "P007:005", "anildle3", {"talk"}, {4.0f}, 4, "P007:006", "aniSmile",
     {"talk"}, {2.0f, 1.5f}, {0, -1},
     {"舞会马上开始了，我要化上最美的妆！", "The party is about to start. I'll put on my finest make-up!"},
     {"我等不及想看啦！", "I can't wait to see it!"}},
    {"P008:1", false, "P007:004", "aniHappy", {"talk"}, {1.5f, 2.0f}, 5, "P008:001", "aniIdle02",
     {"talk"}, {2.5f}, {0, -1},
     kThankYou,
     {"你的指甲真漂亮！", "Your nails look so pretty!"}},
    {"P008:2", false, "P008:004", "aniHappy", {"talk"}, {2.0f, 0.8f}, 2, "P008:003", "aniShoke",
     {"talk"}, {3.0f}, {0, -1},
     {"你也想试试吗？", "Do you want to try one?"},
     {"姑娘们的美甲真好看！", "You girls have such lovely nail designs!"}},
    {"P008:3", false, "P008:006", "aniNod", {"talk"}, {0.7f, 1.8f}, 6, "P008:005", "aniIdle01",
     {"talk"}, {3.0f, 2.0f}, {0, -1},
     {"试试吧，一定很可爱！", "Go on, it will look lovely!"},
     {"我要不要也试试美甲呢？", "Should I try a nail design?"}},
    {"P009:1", false, "P009:002", "aniWow", {"talk"}, {3.2f, 1.7f}, 6, "P009:001", "aniHappy",
     {"talk"}, {4.0f, 3.7f}, {0, -1},
     {"真美呀！", "It's so beautiful!"},
     {"快看这满天的星星！", "Look at the starry night sky!"}},
    {"P009:2", false, "P009:004", "aniShoke", {"talk"}, {1.7f}, 3, "P009:003", "aniNod",
     {"talk"}, {3.0f, 2.7f}, {0, -1},
     {"哇，你真厉害！", "Wow, you really know the stars!"},
     {"奈尔薇，我认识那个星座！", "Nelvi, I know that constellation!"}},
    {"P009:3", false, "P009:006", "aniSalute", {"talk"}, {2.0f, 2.6f}, 4, "P009:005", "aniSalute",
     {"talk"}, {3.3f, 2.0f}, {0, -1},
     {"会发生奇妙的事情哦！", "Something wonderful will happen!"},
     {"把星星连起来会怎么样呢？", "What happens if we link the stars together?"}},
    {"P010:1", false, "P010:002", "aniNod", {"talk"}, {3.5f, 2.5f}, 5, "P010:001", "aniIdle01",
     {"talk"}, {3.0f, 2.0f}, {0, 7},
     {"我要做好多好多邀请卡！", "I'll make lots of invitation cards!"},
     {"能和大家在一起真开心！", "I'm so happy to be here with everyone!"}},
    {"P010:2", true, "P010:003", "aniSmile", {"talk"}, {4.0f, 3.0f}, 2, "P010:004", "aniNod",
     {"talk"}, {1.7f, 1.5f}, {0, 1},
     {"我要把自己的照片贴在邀请卡上。", "I'll put my own picture on the invitation card."},
     {"太棒了！", "That's amazing!"}},
    {"P010:3", true, "P010:005", "aniSpeak", {"talk"}, {2.0f}, 4, "P010:006", "aniIdle02",
     {"talk", "talk_02"}, {3.0f, 2.5f}, {0, 8},
     {"你喜欢什么样的邀请卡？", "What kind of invitation card do you like?"},
     {"我喜欢有可爱蝴蝶结的！", "I like cards with a cute bow!"}},
    {"P011:1", false, "P011:002", "aniLookdown2", {"talk"}, {1.5f, 2.0f}, 3, "P011:001", "aniSad",
     {"talk"}, {3.0f, 4.0f}, {0, -1},
     {"别担心，交给我吧！", "Don't worry, I'll do it!"},
     {"奈尔薇，还有好多画没有涂颜色呢！", "Nelvi, so many paintings still need colouring!"}},
    {"P011:2", false, "P011:004", "aniSalute", {"talk"}, {2.0f, 1.5f}, 2, "P011:003", "aniSalute",
     {"talk"}, {2.0f}, {0, -1},
     {"喜欢，我画得可好啦！", "Yes, I'm a good painter!"},
     {"奈尔薇，你喜欢画画吗？", "Nelvi, do you like painting?"}},
    {"P011:3", false, "P011:006", "aniWave", {"talk"}, {3.5f, 2.5f}, 4, "P011:005", "aniShoke",
     {"talk"}, {1.5f, 2.0f}, {0, -1},
     {"我们来给它们涂上颜色吧！", "Let's colour them in!"},
     {"这些画真了不起！", "These paintings are amazing!"}},
    {"P012:1", false, "P012:002", "aniHappy", {"talk"}, {2.5f, 1.5f}, 6, "P012:001", "aniSmile",
     {"talk"}, {3.7f, 1.5f}, {0, -1},
     {"看起来好好吃！", "They look delicious!"},
     {"我想吃棒棒糖蛋糕！", "I want some cake pops!"}},
    {"P012:2", false, "P012:004", "aniWow", {"talk"}, {2.5f, 1.3f}, 5, "P012:003", "aniShoke",
     {"talk"}, {3.7f, 3.0f}, {0, -1},
     {"我也等不及啦！", "I can't wait either!"},
     {"我想做一个可爱的棒棒糖蛋糕！", "I want to make a cute cake pop!"}},
    {"P012:3", false, "P012:006", "aniNod", {"talk"}, {2.0f, 2.5f}, 4, "P012:005", "aniWave",
     {"talk_02", "talk"}, {5.0f, 3.4f}, {0, -1},
     {"我们有好多好多呢！", "There are plenty of them!"},
     {"奈尔薇，舞会怎么能少了棒棒糖蛋糕！", "Nelvi, a party needs cake pops!"}},
};

}  // namespace

// Safe to call before every lookup in the sense that a call with nothing to build returns at once
// and leaves the rows as they are.
void AnimeTemplate::InitData() {
    using Table = ConfigDataTemplate<AnimeTemplate>;
    if (!Table::beginBuild()) return;
    // An exact, case-sensitive match, made once so that all rows of a build use the same variant.
    // An empty or unknown name falls to the English side.
    const bool chinese = Table::lastLoadLanguage == "Chinese";
    for (const Row& in : kRows) {
        // A new record for each row, so no value can carry over from the row before.
        AnimeTemplate row;
        row.key = in.key;
        row.princessFirst = in.princessFirst;
        row.princessSoundKey = in.princessSoundKey;
        // The text and, below, the label and the seconds are picked with the same flag, which
        // keeps a line together with its own timing. For "P003:1" Chinese gets 1.0 second and the
        // other variant 1.8.
        row.princessText = in.princessText.pick(chinese);
        row.princessAnimation = in.princessAnimation;
        row.princessLabel = in.princessLabel.pick(chinese);
        row.princessSeconds = in.princessSeconds.pick(chinese);
        // Only the number is stored; the name of the model row, such as "model5" for 5, is left to
        // the reader.
        row.guestModel = in.guestModel;
        row.guestSoundKey = in.guestSoundKey;
        row.guestText = in.guestText.pick(chinese);
        row.guestAnimation = in.guestAnimation;
        row.guestLabel = in.guestLabel.pick(chinese);
        row.guestSeconds = in.guestSeconds.pick(chinese);
        // Copied as it stands: -1 and 0 are not merged, so a reader has to treat both as none.
        row.healthModelIndex = in.healthModelIndex.pick(chinese);
        // Added only when every field is set, in the order of kRows.
        Table::add(row);
    }
}
